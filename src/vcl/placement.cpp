#include "vcl/placement.h"

#include <algorithm>

namespace vcl {

TPoint CentredIn(const TRect& workArea, int outerWidth, int outerHeight)
{
    const int width = workArea.Right - workArea.Left, height = workArea.Bottom - workArea.Top;
    return TPoint{std::max(workArea.Left + (width - outerWidth) / 2, workArea.Left),
                  std::max(workArea.Top + (height - outerHeight) / 2, workArea.Top)};
}

TPoint MovedToMonitor(TPoint outerTopLeft, const TRect& fromMonitor, const TRect& toMonitor, int outerWidth,
                      int outerHeight)
{
    const int left = toMonitor.Left + (outerTopLeft.X - fromMonitor.Left);
    const int top = toMonitor.Top + (outerTopLeft.Y - fromMonitor.Top);
    return TPoint{std::min(left, toMonitor.Right - outerWidth), std::min(top, toMonitor.Bottom - outerHeight)};
}

namespace {

bool isEmpty(const TRect& r)
{
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

bool operator==(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

std::optional<TPoint> PlaceOnShowing(const FormShowing& form)
{
    if (form.first) {
        if (form.position != TPosition::poScreenCenter || isEmpty(form.activeWorkArea)) return std::nullopt;
        return CentredIn(form.activeWorkArea, form.outerWidth, form.outerHeight);
    }
    if (isEmpty(form.formMonitor) || isEmpty(form.activeMonitor) || form.formMonitor == form.activeMonitor)
        return std::nullopt;
    return MovedToMonitor(form.outerTopLeft, form.formMonitor, form.activeMonitor, form.outerWidth, form.outerHeight);
}

}  // namespace vcl
