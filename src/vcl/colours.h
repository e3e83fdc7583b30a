// Colour arithmetic that every widgetset follows for the colours it chooses itself: how well a
// text reads on its background (relative luminance and contrast ratio, as the accessibility
// guidelines define them), and a caption bar that reads well and never turns see-through.
#pragma once

#include "vcl/types.h"

namespace vcl {

// 0 for black to 1 for white, from the linear light of the sRGB channels.
double RelativeLuminance(TColor c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(TColor a, TColor b);

// The contrast that text needs on its background to read well.
inline constexpr double ReadableContrast = 4.5;
// The contrast that a mark other than text (a focus outline) needs on its background to be seen.
inline constexpr double MarkContrast = 3.0;

struct TCaptionColours {
    TColor caption;
    TColor text;  // the title and the close box
    constexpr bool operator==(const TCaptionColours&) const = default;
};

// A caption bar in `caption` with its title and close box in `text`, changed as little as it
// takes for the text to reach `ratio` against the bar: first the text moves towards black or
// white (whichever lies away from the bar), then, when even that is not enough, the bar moves the
// other way. The bar never ends on `key`, the colour that the window shows see-through.
TCaptionColours ReadableCaption(TColor caption, TColor text, TColor key, double ratio = ReadableContrast);

// `ink` changed as little as it takes to reach `ratio` on `background`: towards black or white,
// whichever lies away from the background.
TColor ReadableOn(TColor background, TColor ink, double ratio);

// `colour`, or a neighbour of it when it is `key`: one step lighter (darker for white).
TColor OffKey(TColor colour, TColor key);

}  // namespace vcl
