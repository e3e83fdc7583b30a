// Internals of the Qt widgetset, shared by its sources and by the Qt test driver. Nothing above
// src/vcl/qt includes this.
#pragma once

#include "vcl/components.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vcl::qt {

QColor toQColor(TColor c);
QString toQString(const std::string& utf8);
// The layouts' font; `shrink` pixels smaller when a window needs it so that its texts fit.
// "Tahoma" is the nearest installed sans when the system has no Tahoma (loadLayoutFont).
QFont toQFont(const TFont& font, int shrink = 0);
// Makes the layouts' Tahoma available: the system's own, else the metric twin from Wine's fonts
// package (fonts-wine), else the nearest installed sans stands in for it.
void loadLayoutFont();

// The desktop's colours (qt_palette.cpp).
// Sets the application's palette from the desktop's colour scheme, and again at each change.
void followDesktopColours();
// The raised bevel of a panel.
struct PanelBevel {
    QColor light, shadow;
};
PanelBevel panelBevel();
// The own frame of a window: the border, its outline, the caption bar with its title and close
// box, and the close box's face and cross under the pointer and pressed (readable, and never the
// window's see-through `key`).
struct FrameColours {
    QColor border, outline, caption, text;
    QColor hotBox, hotCross, pressedBox, pressedCross;
};
FrameColours frameColours(bool active, QRgb key);
// The outline that marks a focused control which the style leaves unmarked, seen on `face`.
QColor focusMark(const QColor& face);

// Every native object made by this widgetset can hand out its QWidget.
class QtHandle {
public:
    virtual ~QtHandle() = default;
    virtual QWidget* widget() const = 0;
};

// The QWidget behind a native control or form made by this widgetset (nullptr for others).
QWidget* widgetOf(const NativeControl* native);

// The application object: runs deferred work (window shapes) once the outermost event has been
// handled, and follows locale changes.
class QtApplication final : public QApplication {
public:
    QtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `flush` once the event being handled has returned to the event loop (or soon, when
    // no event is being handled).
    void deferFlush();

private:
    void flushNow();
    int depth_ = 0;
    bool queued_ = false;
};

// Runs of pixels row by row from `top`: row top + i holds the runs [begin, end) from
// rowStart[i] to rowStart[i + 1] of `runs`, left to right and apart (never touching).
struct RowRuns {
    int top = 0;
    std::vector<int> rowStart;
    std::vector<std::pair<int, int>> runs;
    int rowCount() const { return rowStart.empty() ? 0 : int(rowStart.size()) - 1; }
    void start(int firstRow)
    {
        top = firstRow;
        rowStart.assign(1, 0);
        runs.clear();
    }
    void endRow() { rowStart.push_back(int(runs.size())); }
};

// The runs of the pixels in `rect` of `image` whose colour is not `key`, every pixel read.
void nonKeyRuns(const QImage& image, const QRect& rect, QRgb key, RowRuns& out);
// Their region, in image coordinates.
QRegion nonKeyRegion(const QImage& image, const QRect& rect, QRgb key);

// Runs placed in a window: moved by `offset`.
struct PlacedRuns {
    const RowRuns* runs;
    QPoint offset;
};
// The union of rectangles and of placed runs, cut to `clip`, built row by row (far less work
// than uniting regions of hundreds of rectangles): rectangles in bands from top to bottom, as
// QRegion keeps them.
std::vector<QRect> unitedRects(const std::vector<QRect>& rects, const std::vector<PlacedRuns>& placed,
                               const QRect& clip);
QRegion regionOf(const std::vector<QRect>& rects);

// X11 helpers; each does nothing (or answers nothing) when the platform is not xcb.
namespace x11 {
// Learns what the helpers need of the X server (the atoms, the input extension) in one round
// trip; once, after the application object is made.
void initialize();
bool available();
// Whether the program runs in a Wayland session, through Xwayland.
bool throughXwayland();
// Whether the window manager that runs keeps a window above the others when asked (it lists
// "above" among the states it supports).
bool windowManagerKeepsAbove();
// The version that mutter (GNOME Shell's window manager) announces, "43.8" say; empty under
// another window manager, none while no window manager runs.
std::optional<std::string> mutterVersion();
// The window's X input shape made the same as its bounding shape (Qt sets only the bounding
// one), or with `shaped` false, both back to the whole window. After each change of the shape.
void inputShapeAsBounding(QWidget* window, bool shaped);
// The window's state as the window manager keeps it: out of the taskbar and pager (an owned
// window), and in the topmost band or not. Written into the window before it is mapped, asked
// for once it is. Qt's own stay-on-top flag is not used: changing it makes Qt replace the X
// window at the next showing.
void writeStateBeforeMap(QWidget* window, bool skipTaskbar, bool above);
void requestState(QWidget* window, bool skipTaskbar, bool above);
// A position on the screen in Qt's (possibly scaled) coordinates, in the screen's own pixels.
QPoint toScreenPixels(const QWidget* window, QPointF global);
// The sizes of the window manager's frame around the window, in screen pixels, as the window
// manager announces them. Empty when unknown.
std::optional<QMargins> frameExtents(QWidget* window);
// Asks the window manager for the frame that it will add, before the window is mapped, without
// waiting: the answer is a property of the window (frameExtents).
void requestFrameExtents(QWidget* window);
// The top left corner of the window's client area on the screen, and a move of it there, in
// screen pixels.
std::optional<QPoint> clientPosition(const QWidget* window);
bool moveClient(QWidget* window, QPoint screenPos);
// The frame's buttons and functions of a window that the window manager frames: it cannot be
// sized by its border and keeps minimise and maximise.
void frameFunctions(QWidget* window);
// What the window manager is told of a window with a frame of its own, before it is mapped: a
// normal window (kept shown while another program is active) without decoration and without
// maximise.
void ownFrameHints(QWidget* window);
// Brings a window that the window manager keeps iconic back to the screen and activates it.
void deiconify(QWidget* window);
// Whether a native event says that the window manager changed the frame extents of `id`.
bool isFrameExtentsChange(const QByteArray& type, void* message, WId id);
// Whether a native event says that the window manager changed the states of `id`.
bool isStateChange(const QByteArray& type, void* message, WId id);
// Asks the window manager to take the window out of the maximised and full-screen states, should
// it have put it there (some window managers offer them whatever the window's hints say).
void leaveMaximised(QWidget* window);
// Whether a native event is the MapNotify of the X window `id`.
bool isMapNotify(const QByteArray& type, void* message, WId id);
// Whether a native event is a press of the left button in the X window `id` (a core or an input
// extension event); `root` gets where, in screen pixels.
bool isLeftPress(const QByteArray& type, void* message, WId id, QPoint& root);
// Directions of the window manager's interactive move and resize (as the window manager
// protocol numbers them).
enum class MoveResize { TopLeft = 0, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, Move };
// Hands the pointer to the window manager's interactive move or resize of `window`, anchored at
// `root`, where the left button went down. False when there is no X11 window manager to ask.
bool startMoveResize(QWidget* window, QPoint root, MoveResize direction);
}  // namespace x11

// Test hooks (used by the behaviour tests' driver only).
namespace testing {
// The next `count` bitmaps made or resized fail as if the system had run out of memory.
void failBitmapAllocations(int count);
// loadLayoutFont acts as on a system without Tahoma and without Wine's fonts package: the nearest
// installed sans stands in, or `family` when given. Before the widgetset is initialised.
void withoutTahoma(const QString& family = QString());
}  // namespace testing

}  // namespace vcl::qt
