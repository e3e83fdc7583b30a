/*
 * Starts the program and ends it in order. StartProgram sets up the widgetset, publishes its
 * application object through the global, and lets the program's function create forms and run the
 * loop. Terminate sets a flag that Run checks and also asks the native loop to quit.
 */
#include "vcl/application.h"

#include "vcl/fp_environment.h"
#include "vcl/widgetset.h"

#include <cstdio>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    DestroyForms();
}

void TApplication::Run()
{
    if (TForm* main = MainForm()) main->Show();
    // Terminate may already have been called while the program started or the main form was shown;
    // then the loop is not entered.
    if (!terminated_) widgetset().runMessageLoop();
}

void TApplication::Terminate()
{
    terminated_ = true;
    widgetset().quit();
}

void TApplication::DestroyForms()
{
    while (!forms_.empty()) forms_.pop_back();
}

std::string TApplication::Title() const
{
    return widgetset().applicationTitle();
}

void TApplication::ShowException(const std::string& message)
{
    widgetset().releaseCapture();
    widgetset().showErrorBox(Title(), message);
}

char32_t DecimalSeparator()
{
    return widgetset().decimalSeparator();
}

void InitializeWidgetset(int& argc, char** argv)
{
    LoadFpuControlWord();
    widgetset().initialize(argc, argv);
}

int StartProgram(int& argc, char** argv, void (*program)())
{
    Widgetset& ws = widgetset();
    InitializeWidgetset(argc, argv);
    TApplication application;
    Application = &application;
    int exitCode = 0;
    try {
        program();
    } catch (const std::exception& e) {
        // Start-up failed (a window or its layout could not be made): report and give up.
        std::fprintf(stderr, "%s: %s\n", application.Title().c_str(), e.what());
        ws.showErrorBox(application.Title(), e.what());
        exitCode = 1;
    }
    // The forms go while Application is still set, because RunHandler and TForm::Close use it.
    application.DestroyForms();
    Application = nullptr;
    return exitCode;
}

}  // namespace vcl
