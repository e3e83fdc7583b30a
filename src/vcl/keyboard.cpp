/*
 * Turns captions and key presses into plain answers without calling the platform. MnemonicOf and
 * DecideKey both upper-case a-z, so their results can be compared directly: the caption "&exit"
 * and Alt+e both give 'E'. The functions keep no state, so they can be called in any order.
 */
#include "vcl/keyboard.h"

namespace vcl {

namespace {

bool isAsciiLetterOrDigit(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

char32_t upper(char32_t c)
{
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

// The code point that starts at text[i] (UTF-8; a broken sequence gives its first byte).
char32_t codePointAt(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (length == 1 || i + std::size_t(length) > text.size()) return lead;
    // 0x7F >> length keeps the payload bits of the lead byte. For the bytes C3 A9, 0xC3 & 0x1F is
    // 3, and 3 << 6 | 0x29 is 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = (c << 6) | (byte(i + std::size_t(k)) & 0x3F);
    return c;
}

}  // namespace

char32_t MnemonicOf(const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // Skips both characters of "&&", so the second cannot start a mark: "A&&&B" gives 'B'.
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return upper(codePointAt(caption, i + 1));
    }
    return 0;
}

std::string WithoutMnemonicMarks(const std::string& caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Drops the '&' and keeps what follows, so "&&" shows "&"; a lone '&' at the end stays.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

KeyDecision DecideKey(const KeyPress& press, FocusKind focus)
{
    using Action = KeyDecision::Action;
    // Tested first, so Ctrl+Alt combinations stay native even where Alt alone would click.
    if (press.ctrl) return {};
    if (press.key == KeyPress::Key::Enter && !press.alt && focus == FocusKind::PushButton)
        return {Action::ClickFocused, 0};
    if (press.key == KeyPress::Key::Character && isAsciiLetterOrDigit(press.character) &&
        (press.alt || focus != FocusKind::Other))
        return {Action::ClickMnemonic, upper(press.character)};
    return {};
}

int FocusOnActivation(int previous, const std::vector<bool>& canTakeFocus)
{
    if (previous >= 0 && previous < int(canTakeFocus.size()) && canTakeFocus[std::size_t(previous)]) return previous;
    for (std::size_t i = 0; i < canTakeFocus.size(); ++i)
        if (canTakeFocus[i]) return int(i);
    return -1;
}

}  // namespace vcl
