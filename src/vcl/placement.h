// Where a form goes when it is shown: the rules, as pure functions of rectangles. A widgetset
// reports the work area, the monitors and the outer size, and moves the window where these say.
#pragma once

#include "vcl/types.h"

namespace vcl {

// The outer top left corner that centres a window of the given outer size in the work area; a
// window larger than the area keeps its top left corner inside it.
TPoint CentredIn(const TRect& workArea, int outerWidth, int outerHeight);

// A window shown again while another monitor is active follows it: the same offset from the
// monitor's corner, pulled back so that its right and bottom edges stay on the monitor.
TPoint MovedToMonitor(TPoint outerTopLeft, const TRect& fromMonitor, const TRect& toMonitor, int outerWidth,
                      int outerHeight);

}  // namespace vcl
