// Queues work for the running message loop, as if a message had arrived: lets a test act from
// inside the program's own loop (Application->Run) rather than being the loop itself.
#pragma once

#include <functional>

namespace soak {

void postToLoop(std::function<void()> work);

}  // namespace soak
