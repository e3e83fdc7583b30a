// Where a form goes when it is shown: the rules, as pure functions of rectangles. A widgetset
// reports the work area, the monitors and the outer size, and moves the window where these say.
#pragma once

#include "vcl/types.h"

#include <optional>
#include <vector>

namespace vcl {

// What a widgetset reports of a hidden form that it is about to show. A monitor it cannot tell
// stays an empty rectangle.
struct FormShowing {
    bool first = false;  // the form has never been shown
    TPosition position = TPosition::poDesigned;
    TPoint outerTopLeft{};
    int outerWidth = 0, outerHeight = 0;
    // The monitor of the active window (else of the main window, else the primary one), and its
    // work area (without the desktop's panels).
    TRect activeMonitor{}, activeWorkArea{};
    // The monitor that the form is on now.
    TRect formMonitor{};
    // The height of the caption bar: the top strip of the outer rectangle that a person drags
    // the window by, the frame's top border included. On X11 the window manager's frame above
    // the client area (_NET_FRAME_EXTENTS top), or a window's own border and caption where it
    // draws its frame itself; on Windows the non-client area above the client area.
    int captionHeight = 0;
    // The work areas of all monitors.
    std::vector<TRect> workAreas;
};

// Where the form goes as it is shown, or nothing when it stays where it is: the first showing of a
// form placed at the screen centre centres it in the active monitor's work area; a later showing
// while another monitor is active takes it there (MovedToMonitor); and wherever it would be, a
// caption bar out of reach brings it back (BackOnScreen).
std::optional<TPoint> PlaceOnShowing(const FormShowing& form);

// A person can drag a window back by its caption bar while enough of the bar lies on the work
// areas (the screen less the desktop's panels, on any monitor): the whole bar, or a piece of it
// as tall as the bar and CaptionGrip caption heights wide inside one work area. A window partly
// outside but reachable so stays where the person put it. Otherwise the shortest move that puts
// the caption bar wholly inside one work area; nothing when the bar is reachable where it is. A
// window wider than a work area keeps its left end in it; a window without a caption its top row.
inline constexpr int CaptionGrip = 3;
std::optional<TPoint> BackOnScreen(TPoint outerTopLeft, int outerWidth, int captionHeight,
                                   const std::vector<TRect>& workAreas);

// The outer top left corner that centres a window of the given outer size in the work area; a
// window larger than the area keeps its top left corner inside it.
TPoint CentredIn(const TRect& workArea, int outerWidth, int outerHeight);

// A window shown again while another monitor is active follows it: the same offset from the
// monitor's corner, pulled back so that its right and bottom edges stay on the monitor.
TPoint MovedToMonitor(TPoint outerTopLeft, const TRect& fromMonitor, const TRect& toMonitor, int outerWidth,
                      int outerHeight);

}  // namespace vcl
