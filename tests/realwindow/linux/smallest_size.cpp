// Prints the overlay's smallest outer size, "WIDTH HEIGHT", for a caption CAPTION pixels high
// inside a border BORDER pixels wide: the real-window scripts take the figures from the same rule
// as the program.
#include "vcl/smallest_size.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: smallest_size CAPTION BORDER\n");
        return 2;
    }
    const vcl::TSize least = vcl::SmallestToolWindow(std::atoi(argv[1]), std::atoi(argv[2]));
    std::printf("%d %d\n", least.Width, least.Height);
    return 0;
}
