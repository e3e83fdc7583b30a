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

}  // namespace vcl
