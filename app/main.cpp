#include "app/application.h"
#include "app/version.h"
#include "core/fpuguard.h"
#include "forms/Unit1.h"

int main(int argc, char *argv[])
{
    // Before anything else computes: 64-bit significand, round to nearest, every trap masked.
    // Overflow is found by the calculation's own flag checks, never by a trap, which would kill
    // the process inside the toolkit.
    pelmoro::setCalculationMode();

    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(QStringLiteral(PELMORO_TITLE));
    TForm1 *Form1 = nullptr;
    Application->CreateForm(Form1);
    return Application->Run();
}
