// Pure computations of the overlay scene: line angles, the ends of the eight
// half-lines, the image centre and the angle label texts. No state, no window
// code, standard library only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace geometry {

// A pixel position: origin at the top left, Y grows downwards.
struct TPoint {
    int32_t X;
    int32_t Y;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// What is added to the argument of an end: none for the first end of a line,
// a half turn for its opposite end, a quarter and a three-quarter turn for the
// two ends of the perpendicular line.
enum class Turn { None, Half, Quarter, ThreeQuarter };

// Extended-precision (80-bit on x86-64 Linux and mingw) constants, each the
// value nearest to the quantity named.
inline constexpr long double kDegreeFactor = 0.017453292519943295769L;  // pi/180
inline constexpr long double kHalfTurn = 3.1415926535897932385L;         // pi
inline constexpr long double kQuarterTurn = 1.5707963267948966193L;      // pi/2
inline constexpr long double kThreeQuarterTurn = 4.712388980384689858L;  // 3pi/2

// The extended constant for a turn (0 for Turn::None).
long double turnAngle(Turn turn);

// Nearest integer, ties to the even one (152.5 -> 152, -2.5 -> -2, 3.5 -> 4),
// whatever the current floating-point rounding mode is. Values beyond the
// int32 range saturate; NaN gives 0.
int32_t roundHalfEven(long double value);

// Angle in degrees of a scroll position: position / (maximum / 360).
// A maximum of 0 gives 0.0.
double angleFromPosition(int32_t position, int32_t maximum);

// Arithmetic mean of two angles (not a mean of directions: 10 and 350 give 180).
double middleAngle(double a1, double a2);

// End of the half-line of length `radius` from `centre` at `angle` degrees
// plus `turn`. Angle 0 points right and angles grow clockwise on the screen.
TPoint halfLineEnd(TPoint centre, double angle, Turn turn, int32_t radius);

struct TLineScene {
    double anglepositionScrollBar1;  // line 1, degrees
    double anglepositionScrollBar2;  // line 2, degrees
    double anglepositionMiddle;      // middle angle, degrees
    int32_t x1, y1;                  // line 1 at its angle
    int32_t x2, y2;                  // line 1 at its angle plus a half turn
    int32_t c1, v1;                  // line 2 at its angle
    int32_t c2, v2;                  // line 2 at its angle plus a half turn
    int32_t midlex1, midley1;        // middle line at the middle angle
    int32_t midlex2, midley2;        // middle line plus a half turn
    int32_t midlec1, midlev1;        // perpendicular line: middle plus a quarter turn
    int32_t midlec2, midlev2;        // perpendicular line: middle plus three quarters

    friend bool operator==(const TLineScene&, const TLineScene&) = default;
};

// Angles and all eight ends for the two scroll positions.
TLineScene lineScene(int32_t pos1, int32_t max1, int32_t pos2, int32_t max2,
                     int32_t radius, TPoint centre);

// Centre of an image: half of each size, ties to even (305 x 246 -> (152, 123)).
TPoint imageCenter(int32_t width, int32_t height);

// Label text: prefix, position / 10 written as "0.0" with the given decimal
// separator, and the degree sign. Text is UTF-8 throughout the program and is
// converted only at the native edge; the separator may be any code point and
// is UTF-8 encoded (an invalid code point becomes U+FFFD).
std::string angleLabel(std::string_view prefix, int32_t position, char32_t decimalSeparator);

}  // namespace geometry
