// The application object: creates the forms, runs the message loop and reports errors that
// escape an event handler.
#pragma once

#include "vcl/components.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TApplication : public TObject {
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}
    // From then on the main form carries the taskbar button and owns every later form.
    void SetMainFormOnTaskBar(bool value) { mainFormOnTaskBar_ = value; }
    bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }

    // Creates a form of class T from its stored layout. The first form becomes the main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>();
        // Every later window is owned by the main window, which then carries the taskbar button.
        form->LoadLayout(T::ClassName, mainFormOnTaskBar_ ? MainForm() : nullptr);
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    // Shows the main form and runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Destroys the forms, the last created first.
    void DestroyForms();

    std::string Title() const;
    // The default error box for an error that escaped an event handler.
    void ShowException(const std::string& message);

private:
    bool mainFormOnTaskBar_ = false;
    bool terminated_ = false;
    std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication* Application;

// Runs `action` as an event handler runs: an error that escapes it goes to the default error box.
template <class F>
void RunHandler(F&& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        Application->ShowException(e.what());
    } catch (...) {
        Application->ShowException("Unknown error");
    }
}

// The decimal separator of the user's current regional settings (one character).
char32_t DecimalSeparator();

// Before any window: the floating-point environment, then the widgetset (locale, the native
// application object). StartProgram does it; test programs that make forms call it themselves.
void InitializeWidgetset(int& argc, char** argv);

// The program's start: sets up the widgetset (InitializeWidgetset), makes the
// application object and runs `program`. An error before the message loop runs is reported and
// gives exit code 1; a normal end gives 0.
int StartProgram(int& argc, char** argv, void (*program)());

}  // namespace vcl
