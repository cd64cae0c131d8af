// Child process of the pack tests: opens a table and packs it, killing
// itself (SIGKILL, no clean-up of any kind) right after the given step.
//   pack_crash_helper TABLE STEP
// With STEP -1 it just holds the table open until its input closes.
#include "DbfTable.h"
#include "TablePack.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int step = std::atoi(argv[2]);
    try {
        auto table = dbase::DbfTable::Open(argv[1], true);
        if (step < 0) {
            std::puts("open");
            std::fflush(stdout);
            char c;
            while (::read(0, &c, 1) > 0) {
            }
            return 0;
        }
        dbase::SetPackFaultHook([step](dbase::PackStep s) {
            if (static_cast<int>(s) == step)
                ::kill(::getpid(), SIGKILL);
        });
        table->Pack();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
