// The backup program: units start in order, then the title, the main
// window from its stored form, and the message loop until it closes.
#include "Application.h"
#include "Balloon.h"
#include "Icon.h"
#include "PaintUtil.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Application->Initialize();
    // The application object takes the program's icon as it starts.
    DrawMainIcon(Application->Icon());
    BindOptionalApis();
    InitializeBalloon();
    Application->SetTitle("Didevar");
    CreateForm1();
    Form1->show();
    const int rc = Application->Run();
    Application->Destroy(Form1);
    Form1 = nullptr;
    delete fond;
    fond = nullptr;
    return rc;
}
