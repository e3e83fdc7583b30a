// Windows-only entry points for the tests: native handles and failure injection.
#pragma once

#include "vcl/widgetset.h"

#include <windows.h>

namespace vcl::win32 {

HWND handleOf(const NativeControl* control);
// The message loop's keyboard handling (Tab order, Enter, mnemonics); true when it took the key.
bool handleDialogKey(const MSG& msg);
// The next `count` bitmap allocations fail as if the system had no memory left.
void failBitmapAllocations(int count);
// Whether runMessageLoop is running (a WM_QUIT taken elsewhere must be handed on to it).
bool messageLoopRunning();
// How many "intl" setting changes the program has received.
unsigned intlChangeCount();

}  // namespace vcl::win32
