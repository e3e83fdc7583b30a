#include "geometry.h"

#include <cmath>
#include <limits>

namespace geometry {

namespace {

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t saturate(int64_t value)
{
    if (value < kInt32Min) return kInt32Min;
    if (value > kInt32Max) return kInt32Max;
    return static_cast<int32_t>(value);
}

// Integer addition that cannot overflow: an end far outside the image stays
// far outside on the same side instead of wrapping round.
int32_t addSaturated(int32_t a, int32_t b)
{
    return saturate(static_cast<int64_t>(a) + static_cast<int64_t>(b));
}

}  // namespace

long double turnAngle(Turn turn)
{
    switch (turn) {
    case Turn::None: return 0.0L;
    case Turn::Half: return kHalfTurn;
    case Turn::Quarter: return kQuarterTurn;
    case Turn::ThreeQuarter: return kThreeQuarterTurn;
    }
    return 0.0L;
}

int32_t roundHalfEven(long double value)
{
    // Only exact operations (floor, adding 0.5 to a small integer,
    // comparisons), so the result does not depend on the rounding mode that
    // other code may have set; lrint/nearbyint would follow that mode.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.5L) return kInt32Max;
    if (value <= -2147483648.5L) return kInt32Min;
    const long double lower = std::floor(value);
    const long double half = lower + 0.5L;
    auto result = static_cast<int64_t>(lower);
    if (value > half || (value == half && (result & 1) != 0)) ++result;
    return saturate(result);
}

double angleFromPosition(int32_t position, int32_t maximum)
{
    // The program runs with x87 division-by-zero traps unmasked, so a zero
    // maximum must never reach the division.
    if (maximum == 0) return 0.0;
    const long double q = static_cast<long double>(maximum) / 360.0L;
    return static_cast<double>(static_cast<long double>(position) / q);
}

double middleAngle(double a1, double a2)
{
    const long double s = static_cast<long double>(a1) + static_cast<long double>(a2);
    return static_cast<double>(std::fabs(s / 2.0L));
}

TPoint halfLineEnd(TPoint centre, double angle, Turn turn, int32_t radius)
{
    long double a = static_cast<long double>(angle) * kDegreeFactor;
    // The opposite end comes from turning the argument, not from negating the
    // offsets of the first end: the two can round differently.
    if (turn != Turn::None) a = a + turnAngle(turn);
    const long double r = radius;
    const int32_t dx = roundHalfEven(std::cos(a) * r);
    const int32_t dy = roundHalfEven(std::sin(a) * r);
    return {addSaturated(centre.X, dx), addSaturated(centre.Y, dy)};
}

TLineScene lineScene(int32_t pos1, int32_t max1, int32_t pos2, int32_t max2,
                     int32_t radius, TPoint centre)
{
    TLineScene s{};
    auto set = [&](int32_t& x, int32_t& y, double angle, Turn turn) {
        const TPoint p = halfLineEnd(centre, angle, turn, radius);
        x = p.X;
        y = p.Y;
    };

    s.anglepositionScrollBar1 = angleFromPosition(pos1, max1);
    set(s.x1, s.y1, s.anglepositionScrollBar1, Turn::None);
    set(s.x2, s.y2, s.anglepositionScrollBar1, Turn::Half);

    s.anglepositionScrollBar2 = angleFromPosition(pos2, max2);
    set(s.c1, s.v1, s.anglepositionScrollBar2, Turn::None);
    set(s.c2, s.v2, s.anglepositionScrollBar2, Turn::Half);

    s.anglepositionMiddle = middleAngle(s.anglepositionScrollBar1, s.anglepositionScrollBar2);
    set(s.midlex1, s.midley1, s.anglepositionMiddle, Turn::None);
    set(s.midlex2, s.midley2, s.anglepositionMiddle, Turn::Half);
    set(s.midlec1, s.midlev1, s.anglepositionMiddle, Turn::Quarter);
    set(s.midlec2, s.midlev2, s.anglepositionMiddle, Turn::ThreeQuarter);
    return s;
}

TPoint imageCenter(int32_t width, int32_t height)
{
    return {roundHalfEven(static_cast<long double>(width) / 2.0L),
            roundHalfEven(static_cast<long double>(height) / 2.0L)};
}

namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string angleLabel(std::string_view prefix, int32_t position, char32_t decimalSeparator)
{
    // Integer digits, so no locale and no floating point. int64 keeps the
    // magnitude of INT32_MIN representable.
    const int64_t p = position;
    const int64_t magnitude = p < 0 ? -p : p;
    std::string text(prefix);
    if (p < 0) text += '-';
    text += std::to_string(magnitude / 10);
    appendUtf8(text, decimalSeparator);
    text += static_cast<char>('0' + magnitude % 10);
    text += "\xC2\xB0";  // U+00B0 DEGREE SIGN
    return text;
}

}  // namespace geometry
