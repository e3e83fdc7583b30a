// The floating-point environment of the whole run, the same on every platform.
#pragma once

namespace vcl {

// x87 control word: 64-bit significand, round to nearest even, invalid operation, division by
// zero and overflow raise; denormal, underflow and precision are masked.
constexpr unsigned short kFpuControlWord = 0x1332;

// Loads kFpuControlWord on this thread. Done at start-up, and again by a widgetset after calls
// into the system that may change it (window creation, dialogs). Throws when the unit rejects it.
// Does nothing on processors without an x87 unit.
void LoadFpuControlWord();
// The control word now in force on this thread (0 without an x87 unit).
unsigned short FpuControlWord();

}  // namespace vcl
