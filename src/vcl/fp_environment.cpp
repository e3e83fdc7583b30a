/*
 * Sets the x87 control word on x86 processors and reads it back to check it; elsewhere loading
 * does nothing and reading gives 0.
 */
#include "vcl/fp_environment.h"

#include <stdexcept>

namespace vcl {

void LoadFpuControlWord()
{
#if defined(__i386__) || defined(__x86_64__)
    const unsigned short want = kFpuControlWord;
    // fninit also clears pending exceptions, which fldcw could otherwise unmask.
    asm volatile("fninit\n\tfldcw %0" : : "m"(want));
    // Bit 6 always reads as one.
    if ((FpuControlWord() & 0x1F3F) != (want & 0x1F3F))
        throw std::runtime_error("The floating-point unit rejected its control word");
#endif
}

unsigned short FpuControlWord()
{
    unsigned short word = 0;
#if defined(__i386__) || defined(__x86_64__)
    asm volatile("fnstcw %0" : "=m"(word));
#endif
    return word;
}

}  // namespace vcl
