#include "vcl/colours.h"

#include <cmath>

namespace vcl {

namespace {

double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// `from` moved `step` of `steps` of the way to `to`.
TColor mixed(TColor from, TColor to, int step, int steps)
{
    auto channel = [&](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(a + (int(b) - int(a)) * step / steps);
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

constexpr int Steps = 64;

}  // namespace

double RelativeLuminance(TColor c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

TCaptionColours ReadableCaption(TColor caption, TColor text, TColor key, double ratio)
{
    const double bar = RelativeLuminance(caption), ink = RelativeLuminance(text);
    // Light text on a dark bar goes to white, dark text on a light bar to black.
    const bool lightText = ink > bar || (ink == bar && bar < 0.18);
    const TColor textEnd = lightText ? clWhite : clBlack, barEnd = lightText ? clBlack : clWhite;
    TCaptionColours out{OffKey(caption, key), text};
    for (int step = 0; step <= Steps && ContrastRatio(out.caption, out.text) < ratio; ++step)
        out.text = mixed(text, textEnd, step, Steps);
    for (int step = 1; step <= Steps && (ContrastRatio(out.caption, out.text) < ratio || out.caption == key); ++step)
        out.caption = mixed(caption, barEnd, step, Steps);
    return out;
}

TColor OffKey(TColor colour, TColor key)
{
    if (colour != key) return colour;
    auto step = [](std::uint8_t c) { return std::uint8_t(c == 255 ? 254 : c + 1); };
    return {step(colour.r), step(colour.g), step(colour.b)};
}

}  // namespace vcl
