// Child process of the crash tests: starts the program's window on the
// library home it inherits (QIRSYST_HOME) and runs one backup of the books
// (backup-pupils: of the pupils) or one restore from the given descriptor,
// answering its dialogs, killing itself (SIGKILL, no clean-up of any kind)
// right after the given step.
//   zivudo_crash_helper backup|backup-pupils|restore DESCRIPTOR STEP [no-locks|wait]
// With STEP -1 it runs to the end and says the text of its last message box.
// With no-locks the system refuses every record lock (F_OFD_SETLK fails with
// ENOLCK), as a file system without them does. With wait it stops after the
// step instead, says "stopped" and goes on once its input is closed.
#include "Application.h"
#include "Dialogs.h"
#include "OperationSteps.h"
#include "TableReplace.h"
#include "Unit1.h"

#include <QApplication>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool RefuseRecordLocks()
{
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    const bool wait = argc == 5 && std::strcmp(argv[4], "wait") == 0;
    if (argc != 4 && !(argc == 5 && (wait || std::strcmp(argv[4], "no-locks") == 0)))
        return 2;
    if (argc == 5 && !wait && !RefuseRecordLocks()) {
        std::printf("skip: %s\n", std::strerror(errno));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[1];
    // "e<N>": step N of the table engine's replacement; else a step of the program's own.
    const bool engineStep = argv[3][0] == 'e';
    const int step = std::atoi(argv[3] + (engineStep ? 1 : 0));
    TDialogScript script;
    SetDialogScript(&script);
    Application->SetTitle("Didevar");
    CreateForm1();
    dbase::SetReplaceFaultHook([step, engineStep](dbase::ReplaceStep s) {
        if (engineStep && static_cast<int>(s) == step)
            ::kill(::getpid(), SIGKILL);
    });
    backupset::SetFaultHook([step, wait, engineStep](backupset::TStep s) {
        if (engineStep || static_cast<int>(s) != step)
            return;
        if (!wait)
            ::kill(::getpid(), SIGKILL);
        std::printf("stopped\n");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {
        }
    });
    script.FileNames = {argv[2]};
    script.Buttons = {mrYes};
    if (mode == "backup" || mode == "backup-pupils") {
        (mode == "backup" ? Form1->ledlivre : Form1->ledeleve)->SetChecked(true);
        Form1->sauvegarde->Click();
    } else {
        Form1->recuperation->Click();
    }
    const std::string done = mode == "restore" ? "RECUPERATION DES FICHIERS" : "SAUVEGARDE DES FICHIERS";
    const bool succeeded = !script.Boxes.empty() && script.Boxes.back().Text.rfind(done, 0) == 0;
    if (step < 0 || wait)
        std::printf("%s\n", script.Boxes.empty() ? "" : script.Boxes.back().Text.c_str());
    delete Form1;
    return succeeded || step < 0 || wait ? 0 : 1;
}
