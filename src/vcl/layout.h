// Builds a form from its stored window description (JSON): the window, its components with
// their properties, the fields that receive them and the event bindings by handler name.
// Anything the reader does not understand is an error, never a silently half-built window.
#pragma once

#include <string>

namespace vcl {

class TForm;

class LayoutReader {
public:
    explicit LayoutReader(TForm& form) : form_(form) {}
    // Throws ELayoutError naming the form class and what is wrong.
    void Apply(const std::string& formClass, const std::string& text);

private:
    TForm& form_;
};

}  // namespace vcl
