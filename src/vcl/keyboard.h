// What keys do on a form, decided once for every platform: a widgetset says what was pressed and
// what has the focus, and carries the answer out with its own calls.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// The mnemonic of a caption: the character after the first single '&' ("&Exit" gives 'E'; "&&"
// is an ampersand), a letter a-z upper-cased; 0 when there is none.
char32_t MnemonicOf(const std::string& caption);
// The caption as a control shows it, without the mnemonic marks: "&Exit" shows "Exit".
std::string WithoutMnemonicMarks(const std::string& caption);

// The focused control, as far as keys are concerned. Buttons and the check box take no typed
// text, so a bare letter on them works as Alt+letter.
enum class FocusKind { Other, PushButton, CheckBox };

struct KeyPress {
    enum class Key { Enter, Character, Other };
    Key key = Key::Other;
    char32_t character = 0;  // Key::Character: the letter or digit of the key
    bool alt = false;
    bool ctrl = false;
};

struct KeyDecision {
    enum class Action {
        Native,         // the control's or the platform's own handling (Tab, Space, arrows, text)
        ClickFocused,   // Enter on a push button clicks it
        ClickMnemonic,  // click the enabled, visible button or check box whose MnemonicOf is `mnemonic`
    };
    Action action = Action::Native;
    char32_t mnemonic = 0;
};

KeyDecision DecideKey(const KeyPress& press, FocusKind focus);

// The control that takes the focus when its form becomes active, as an index into the keyboard
// order: `previous` (the one that had it when the form was left, or -1) while it can still take
// it, else the first that can; -1 when none can.
int FocusOnActivation(int previous, const std::vector<bool>& canTakeFocus);

}  // namespace vcl
