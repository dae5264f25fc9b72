/*
 * Constructs the application, which sets the global Application, then initializes Qt, sets the
 * caption, creates the form and runs the event loop.
 */
#include "forms/Unit1.h"
#include "identity/version.h"
#include "shell/application.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(QStringLiteral(PELMORO_TITLE));
    TForm1 *Form1 = nullptr;
    Application->CreateForm(Form1);
    return Application->Run();
}
