// Child process of the temporary-output tests: decompresses IN into OUT and
// kills itself (SIGKILL, no clean-up of any kind) the first time the
// operation lets window messages run, with its temporary output open.
//   unpack_kill_helper IN OUT
#include "lzrw1.h"

#include <QApplication>
#include <QMetaObject>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Tlzrw1 z;
    z.SetVisible(false);
    z.SetInputFile(argv[1]);
    z.SetOutputFile(argv[2]);
    QMetaObject::invokeMethod(&app, [] { ::kill(::getpid(), SIGKILL); }, Qt::QueuedConnection);
    try {
        z.Decompress();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
