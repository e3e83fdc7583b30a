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

// Light ink on a dark background goes to white, dark ink on a light one to black.
bool lightInk(double background, double ink) { return ink > background || (ink == background && background < 0.18); }

// `ink` moved towards black or white, as little as it takes to reach `ratio` on `background`.
TColor towardsContrast(TColor ink, bool light, TColor background, double ratio)
{
    TColor out = ink;
    for (int step = 0; step <= Steps && ContrastRatio(background, out) < ratio; ++step)
        out = mixed(ink, light ? clWhite : clBlack, step, Steps);
    return out;
}

}  // namespace

double RelativeLuminance(TColor c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

TCaptionColours ReadableCaption(TColor caption, TColor text, TColor key, double ratio)
{
    const bool lightText = lightInk(RelativeLuminance(caption), RelativeLuminance(text));
    const TColor barEnd = lightText ? clBlack : clWhite;
    TCaptionColours out{OffKey(caption, key), text};
    out.text = towardsContrast(text, lightText, out.caption, ratio);
    for (int step = 1; step <= Steps && (ContrastRatio(out.caption, out.text) < ratio || out.caption == key); ++step)
        out.caption = mixed(caption, barEnd, step, Steps);
    return out;
}

TColor ReadableOn(TColor background, TColor ink, double ratio)
{
    return towardsContrast(ink, lightInk(RelativeLuminance(background), RelativeLuminance(ink)), background, ratio);
}

TColor OffKey(TColor colour, TColor key)
{
    if (colour != key) return colour;
    auto step = [](std::uint8_t c) { return std::uint8_t(c == 255 ? 254 : c + 1); };
    return {step(colour.r), step(colour.g), step(colour.b)};
}

}  // namespace vcl
