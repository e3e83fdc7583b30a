// Linked into test builds of the program only: answers its error boxes with OK and copies them
// to stderr, so that a headless run that fails ends instead of waiting for a person.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void answerErrorBoxes()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        std::fprintf(stderr, "error box \"%s\": %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
        std::fflush(stderr);
        box->button(QMessageBox::Ok)->click();
    });
    timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(answerErrorBoxes)
