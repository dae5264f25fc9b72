#include "app/application.h"
#include "app/version.h"
#include "forms/Unit1.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(QStringLiteral(PELMORO_TITLE));
    TForm1 *Form1 = nullptr;
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
