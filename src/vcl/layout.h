// Builds a form from its stored window description (JSON): the window, its components with
// their properties, the fields that receive them and the event bindings by handler name.
// Anything the reader does not understand is an error, never a silently half-built window.
#pragma once

#include <string>

namespace vcl {

class TForm;
class NativeForm;

class LayoutReader {
public:
    // `owner`: the window that owns the new one, or nullptr.
    LayoutReader(TForm& form, NativeForm* owner) : form_(form), owner_(owner) {}
    // Throws ELayoutError naming the form class and what is wrong.
    void Apply(const std::string& formClass, const std::string& text);

private:
    TForm& form_;
    NativeForm* owner_;
};

}  // namespace vcl
