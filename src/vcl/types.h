// Basic vocabulary of the component library: colours, enums, events.
// Text is UTF-8 in std::string everywhere above the widgetsets; each widgetset converts at the
// native edge (QString::fromUtf8 on Linux, UTF-16 for the W functions on Windows).
#pragma once

#include "geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vcl {

using geometry::TPoint;

struct TColor {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const TColor&) const = default;
};

constexpr TColor clBlack{0, 0, 0};
constexpr TColor clWhite{255, 255, 255};
constexpr TColor clRed{255, 0, 0};
constexpr TColor clBlue{0, 0, 255};
constexpr TColor clGray{128, 128, 128};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

enum class TCursor { crDefault, crHandPoint };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TBorderStyle { bsSingle, bsSizeToolWin };
enum class TPosition { poDesigned, poScreenCenter };
enum class TAlign { alNone, alClient };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keyboard and mouse-button state at the time of a mouse event (a bit set).
enum TShiftFlag : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = unsigned;

// A font as the layouts give it: with UseSystemColor the system's window-text colour, else Color.
struct TFont {
    std::string Name = "Tahoma";
    int Height = -11;  // negative: character height in pixels at 96 dpi
    bool UseSystemColor = true;
    TColor Color{};
};

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// A native resource (window, bitmap) that could not be made. Escapes to the default error box.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A window description that cannot be applied. Ends start-up with an error report.
class ELayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vcl
