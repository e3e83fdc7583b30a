// The Qt side of the in-process benchmarks (run with QT_QPA_PLATFORM=offscreen).
#include "platform.h"

#include "forms/Unit1.h"
#include "vcl/qt/qt_widgets.h"

#include <QCoreApplication>
#include <QWindow>

namespace benchplatform {

const char* name() { return "linux"; }

void prepare()
{
    // Offscreen has no window shapes and warns at every setMask; the warning is not Trevasc's cost.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void colourKeyUpdate() { vcl::qt::flushPendingShapes(); }

void paintNow() { settle(); }

void resizeOverlayClient(int width, int height)
{
    // At the screen window, as the window manager's sizing does; the overlay's own caption and
    // border lie around the client.
    auto* form = static_cast<vcl::qt::FormWidget*>(vcl::qt::widgetOf(FrmView->Native()));
    const QSize frame = form->size() - form->clientArea()->size();
    form->windowHandle()->resize(width + frame.width(), height + frame.height());
    settle();
}

std::size_t bitmapRowBytes(int width) { return std::size_t(width) * 4; }

}  // namespace benchplatform
