// The duplicate remover: units start in order, then the title, the main
// window from its stored form, and the message loop until it closes.
#include "Application.h"
#include "Balloon.h"
#include "Doubles.h"
#include "Icon.h"
#include "PaintUtil.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Application->Initialize();
    // The application object takes the program's icon as it starts.
    DrawMainIcon(Application->Icon());
    BindOptionalApis();
    InitializeBalloon();
    Application->SetTitle("Eliminer les doubles");
    CreateDouble();
    double_->show();
    const int rc = Application->Run();
    Application->Destroy(double_);
    double_ = nullptr;
    return rc;
}
