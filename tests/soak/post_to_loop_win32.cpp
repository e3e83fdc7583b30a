#include "post_to_loop.h"

#include <windows.h>

#include <deque>
#include <utility>

namespace soak {

namespace {

std::deque<std::function<void()>>& queue()
{
    static std::deque<std::function<void()>> q;
    return q;
}

// A thread timer: its WM_TIMER reaches this procedure through the loop's DispatchMessage.
void CALLBACK runNext(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (queue().empty()) return;
    auto work = std::move(queue().front());
    queue().pop_front();
    work();
}

}  // namespace

void postToLoop(std::function<void()> work)
{
    queue().push_back(std::move(work));
    SetTimer(nullptr, 0, 0, runNext);
}

}  // namespace soak
