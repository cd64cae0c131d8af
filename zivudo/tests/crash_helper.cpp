// Child process of the crash tests: starts the program's window on the
// library home it inherits (QIRSYST_HOME) and runs one backup of the books
// or one restore from the given descriptor, answering its dialogs, killing
// itself (SIGKILL, no clean-up of any kind) right after the given step.
//   zivudo_crash_helper backup|restore DESCRIPTOR STEP
#include "Application.h"
#include "Dialogs.h"
#include "OperationSteps.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[1];
    const int step = std::atoi(argv[3]);
    TDialogScript script;
    SetDialogScript(&script);
    Application->SetTitle("Didevar");
    CreateForm1();
    backupset::SetFaultHook([step](backupset::TStep s) {
        if (static_cast<int>(s) == step)
            ::kill(::getpid(), SIGKILL);
    });
    script.FileNames = {argv[2]};
    script.Buttons = {mrYes};
    if (mode == "backup") {
        Form1->ledlivre->SetChecked(true);
        Form1->sauvegarde->Click();
    } else {
        Form1->recuperation->Click();
    }
    const std::string done = mode == "backup" ? "SAUVEGARDE DES FICHIERS" : "RECUPERATION DES FICHIERS";
    const bool succeeded = !script.Boxes.empty() && script.Boxes.back().Text.rfind(done, 0) == 0;
    delete Form1;
    return succeeded ? 0 : 1;
}
