// table_bench DIR N: writes an N-record books table with its index into
// DIR, then times a full scan in index order, deleting every tenth record
// and the pack through TTablePack, then the key check of the packed table
// against its index. One line per step; the packed table and index stay in
// DIR.
#include "DbfTable.h"
#include "Field.h"
#include "IndexCheck.h"
#include "TablPack.h"
#include "TableCreator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double FileMB(const std::string& path)
{
    struct stat st{};
    stat(path.c_str(), &st);
    return static_cast<double>(st.st_size) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: table_bench DIR N\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long n = std::atol(argv[2]);
    const std::string path = dir + "/livres.dbf";
    try {
        auto t0 = std::chrono::steady_clock::now();
        {
            dbase::TableCreator c(path,
                                  {{"TITRE", 'C', 100, 0}, {"AUTEUR", 'C', 30, 0}, {"EDITEUR", 'C', 30, 0},
                                   {"NUMERO", 'N', 10, 0}},
                                  0x03, {{"NUMERO", "NUMERO"}});
            std::uint32_t x = 12345;
            for (long i = 0; i < n; ++i) {
                x = x * 1103515245u + 12345u;
                // Numbers in shuffled order, so index order is not record order.
                const long numero = (i * 7919L) % n + 1;
                c.Append({"Titre du livre " + std::to_string(x % 100000), "Auteur " + std::to_string(x % 997),
                          "Editeur " + std::to_string(x % 61), std::to_string(numero)});
            }
            c.Finish();
        }
        std::printf("write %ld records %.3f seconds (table %.1f MB, index %.1f MB)\n", n, Seconds(t0), FileMB(path),
                    FileMB(dir + "/livres.mdx"));

        // Opening: the lock, a look for what an interrupted replacement left,
        // the header and the index's tags.
        t0 = std::chrono::steady_clock::now();
        constexpr int kOpens = 50;
        for (int i = 0; i < kOpens; ++i)
            dbase::DbfTable::Open(path, true).reset();
        std::printf("open %.6f seconds each (mean of %d)\n", Seconds(t0) / kOpens, kOpens);

        TTablePack table;
        table.SetTableName(path);
        table.SetTableType(ttDBase);
        table.SetExclusive(true);
        table.SetIndexFieldNames("NUMERO");
        TStringField titre;
        titre.SetFieldName("TITRE");
        titre.SetSize(100);
        titre.SetDataSet(&table);

        t0 = std::chrono::steady_clock::now();
        table.Open();
        long seen = 0;
        std::size_t chars = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            chars += titre.AsString().size();
            ++seen;
        }
        std::printf("scan %ld records in index order %.3f seconds\n", seen, Seconds(t0));

        t0 = std::chrono::steady_clock::now();
        long deleted = 0, pos = 0;
        for (table.First(); !table.Eof(); ++pos) {
            if (pos % 10 == 0) {
                table.Delete(); // the following record becomes current
                ++deleted;
            } else {
                table.Next();
            }
        }
        std::printf("delete %ld records %.3f seconds\n", deleted, Seconds(t0));

        std::printf("table file %.1f MB before the pack\n", FileMB(path));
        t0 = std::chrono::steady_clock::now();
        table.Pack();
        const double packSeconds = Seconds(t0);
        table.Close();
        std::printf("pack %ld records %.3f seconds %.1f MB peak\n", n, packSeconds, PeakMB());

        t0 = std::chrono::steady_clock::now();
        {
            const auto packed = dbase::DbfTable::Open(path, false);
            dbase::CheckIndexKeys(*packed);
            std::printf("check keys of %u records %.3f seconds\n", packed->RecordCount(), Seconds(t0));
        }
        (void)chars;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "table_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
