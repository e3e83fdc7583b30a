/*
 * Defers work through a zero-delay Qt timer.
 */
#include "post_to_loop.h"

#include <QCoreApplication>
#include <QTimer>

namespace soak {

void postToLoop(std::function<void()> work)
{
    // Work is dropped if the application object dies first.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
}

}  // namespace soak
