// The program file: initialise, create the control panel (the main window) and then the
// hidden overlay, and run until the control panel closes.
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "vcl/application.h"

namespace {

void program()
{
    using vcl::Application;
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Frmmain);
    Application->CreateForm(FrmView);
    Application->Run();
}

}  // namespace

// Command-line arguments are ignored.
int main(int argc, char** argv)
{
    return vcl::StartProgram(argc, argv, program);
}
