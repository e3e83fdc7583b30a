#include "vcl/placement.h"

#include <algorithm>
#include <cstdint>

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

// Whether the areas together cover the strip: band by band between the areas' top and bottom
// edges, the areas that span a band must cover it from left to right without a gap.
bool covered(const TRect& strip, const std::vector<TRect>& areas)
{
    std::vector<int> edges{strip.Top, strip.Bottom};
    for (const TRect& a : areas) {
        if (a.Top > strip.Top && a.Top < strip.Bottom) edges.push_back(a.Top);
        if (a.Bottom > strip.Top && a.Bottom < strip.Bottom) edges.push_back(a.Bottom);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        if (edges[i] == edges[i + 1]) continue;
        spans.clear();
        for (const TRect& a : areas)
            if (!isEmpty(a) && a.Top <= edges[i] && a.Bottom >= edges[i + 1]) spans.emplace_back(a.Left, a.Right);
        std::sort(spans.begin(), spans.end());
        int reached = strip.Left;
        for (const auto& [left, right] : spans) {
            if (left > reached) break;
            reached = std::max(reached, right);
        }
        if (reached < strip.Right) return false;
    }
    return true;
}

// Whether one area holds a piece of the strip over its full height and at least `grip` wide.
bool grippable(const TRect& strip, int grip, const std::vector<TRect>& areas)
{
    for (const TRect& a : areas) {
        if (isEmpty(a) || a.Top > strip.Top || a.Bottom < strip.Bottom) continue;
        if (std::min(a.Right, strip.Right) - std::max(a.Left, strip.Left) >= grip) return true;
    }
    return false;
}

// The nearest place to `at` for a span of `length` inside [low, high): its low end inside when it
// is longer.
int clampedInto(int at, int length, int low, int high)
{
    return std::max(low, std::min(at, high - length));
}

}  // namespace

std::optional<TPoint> BackOnScreen(TPoint outerTopLeft, int outerWidth, int captionHeight,
                                   const std::vector<TRect>& workAreas)
{
    const int height = std::max(captionHeight, 1);
    const TRect caption{outerTopLeft.X, outerTopLeft.Y, outerTopLeft.X + outerWidth, outerTopLeft.Y + height};
    const int grip = std::min(outerWidth, CaptionGrip * height);
    if (covered(caption, workAreas) || grippable(caption, grip, workAreas)) return std::nullopt;
    std::optional<TPoint> best;
    std::int64_t bestDistance = 0;
    for (const TRect& area : workAreas) {
        if (isEmpty(area)) continue;
        const TPoint to{clampedInto(caption.Left, outerWidth, area.Left, area.Right),
                        clampedInto(caption.Top, height, area.Top, area.Bottom)};
        const std::int64_t dx = to.X - caption.Left, dy = to.Y - caption.Top;
        if (!best || dx * dx + dy * dy < bestDistance) {
            best = to;
            bestDistance = dx * dx + dy * dy;
        }
    }
    // Wider than every area and already at the left end of the nearest one: nowhere better.
    if (best && best->X == outerTopLeft.X && best->Y == outerTopLeft.Y) return std::nullopt;
    return best;
}

std::optional<TPoint> PlaceOnShowing(const FormShowing& form)
{
    std::optional<TPoint> to;
    if (form.first) {
        if (form.position == TPosition::poScreenCenter && !isEmpty(form.activeWorkArea))
            to = CentredIn(form.activeWorkArea, form.outerWidth, form.outerHeight);
    } else if (!isEmpty(form.formMonitor) && !isEmpty(form.activeMonitor) && !(form.formMonitor == form.activeMonitor)) {
        to = MovedToMonitor(form.outerTopLeft, form.formMonitor, form.activeMonitor, form.outerWidth,
                            form.outerHeight);
    }
    if (auto back = BackOnScreen(to.value_or(form.outerTopLeft), form.outerWidth, form.captionHeight, form.workAreas))
        to = back;
    return to;
}

}  // namespace vcl
