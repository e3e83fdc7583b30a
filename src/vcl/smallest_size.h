// The smallest size of the overlay, a sizeable tool window, as the person sizes it.
#pragma once

namespace vcl {

struct TSize {
    int Width = 0, Height = 0;
    constexpr bool operator==(const TSize&) const = default;
};

// The smallest outer size of a sizeable tool window whose caption bar is `captionHeight` pixels
// high inside a border `borderWidth` pixels wide: seven caption heights wide (the close box and
// some of the title), as high as the caption and the border (the client area may shrink to
// nothing). Measured from the Windows program, where the system keeps a sizeable tool window at
// its smallest tracking size: 112 x 27 pixels under Wine 8, with a caption 16 pixels high. A frame
// that the program draws itself takes the same rule.
constexpr TSize SmallestToolWindow(int captionHeight, int borderWidth)
{
    return {7 * captionHeight, captionHeight + 2 * borderWidth};
}

}  // namespace vcl
