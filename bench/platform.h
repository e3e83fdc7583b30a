// What the in-process benchmarks need from the native side, one source per widgetset.
#pragma once

#include <cstddef>

namespace benchplatform {

// "linux" or "windows": the suffix of every figure's name.
const char* name();
// Before any window: quiets messages that the headless platform repeats at every change.
void prepare();
// Handles everything pending, as the message loop does between two events.
void settle();
// What the widgetset does for the colour key after a redraw, before the next event.
void colourKeyUpdate();
// Puts the new pixels on the screen now, as the message loop does once the event has been handled.
void paintNow();
// As the user sizing the overlay by its border, to this client size.
void resizeOverlayClient(int width, int height);
// Bytes of one row of the overlay's bitmap at this width.
std::size_t bitmapRowBytes(int width);

}  // namespace benchplatform
