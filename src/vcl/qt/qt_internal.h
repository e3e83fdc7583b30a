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

namespace vcl::qt {

QColor toQColor(TColor c);
QString toQString(const std::string& utf8);
// The layouts' font; `shrink` pixels smaller when a window needs it so that its texts fit.
// "Tahoma" is the nearest installed sans when the system has no Tahoma (loadLayoutFont).
QFont toQFont(const TFont& font, int shrink = 0);
// Makes the layouts' Tahoma available: the system's own, else the metric twin from Wine's fonts
// package (fonts-wine), else the nearest installed sans stands in for it.
void loadLayoutFont();
// The system's button-face and window-text colours.
QColor buttonFace();
QColor windowText();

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
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `flush` once the event being handled has returned to the event loop (or soon, when
    // no event is being handled).
    void deferFlush();

private:
    void flushNow();
    int depth_ = 0;
    bool queued_ = false;
};

// The region of the pixels in `rect` of `image` whose colour is not `key`, in image coordinates.
QRegion nonKeyRegion(const QImage& image, const QRect& rect, QRgb key);

// Draws a solid, aliased line in copy mode; with a one-pixel pen the end point stays unpainted.
void drawLine(QImage& image, int x0, int y0, int x1, int y1, QColor color, int penWidth);

// X11 helpers; each does nothing when the platform is not xcb.
namespace x11 {
bool available();
// Tells the window manager to leave the window out of the taskbar and pager.
void skipTaskbar(QWidget* window);
// The frame's buttons and functions: a sizeable tool window has only the close box; any other
// window cannot be sized by its border and keeps minimise and maximise.
void frameFunctions(QWidget* window, bool toolWindow);
// Whether a native event is the MapNotify of the X window `id`.
bool isMapNotify(const QByteArray& type, void* message, WId id);
}  // namespace x11

// Test hooks (used by the behaviour tests' driver only).
namespace testing {
// The next bitmap resize or creation fails as if the system had run out of memory.
void failNextBitmapAllocation();
// loadLayoutFont acts as on a system without Tahoma and without Wine's fonts package: the nearest
// installed sans stands in, or `family` when given. Before the widgetset is initialised.
void withoutTahoma(const QString& family = QString());
}  // namespace testing

}  // namespace vcl::qt
