// scan_bench: for books tables of 25,000, 50,000 and 100,000 records with
// about 1 % duplicates (some in runs of three or more, some far apart), times
// a plain walk through TTable in index order reading the three key fields
// (the floor), then one "Supprimer" in automatic mode through the real
// window offscreen, and checks that exactly the first record of each group
// of equal keys stayed. One line per size, then the largest ratio; a wrong
// result prints MISMATCH and exits 1.
#include "Dialogs.h"
#include "Doubles.h"
#include "Field.h"
#include "Table.h"
#include "TableCreator.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using dbase::TableCreator;

namespace {

constexpr std::uint8_t kWindows1252 = 0x03;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Row {
    std::string titre, auteur, editeur;
};

// The books in NUMERO order (NUMERO = place + 1), and the numbers that a
// run must keep: the first of each key.
struct Books {
    std::vector<Row> rows;
    std::vector<long> keep;
};

Books MakeRows(long n)
{
    Books b;
    std::uint32_t x = 20240611;
    auto next = [&] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    std::set<std::string> seen;
    for (long p = 0; p < n; ++p) {
        Row r;
        const std::uint32_t roll = next() % 1000;
        if (p % 5000 >= 1 && p % 5000 <= 3) {
            r = b.rows.back(); // four equal books one after the other
        } else if (p > 0 && roll < 6) {
            r = b.rows.back(); // a copy entered right after: runs grow from here
        } else if (p > 0 && roll < 10) {
            r = b.rows[next() % static_cast<std::uint32_t>(p)]; // a copy far apart
        } else {
            r = {"Titre du livre " + std::to_string(p), "Auteur " + std::to_string(next() % 997),
                 "Editeur " + std::to_string(next() % 61)};
            if (roll < 12 && p > 0) {
                // Differs from an earlier book in letter case only: both stay.
                r = b.rows[next() % static_cast<std::uint32_t>(p)];
                for (char& c : r.titre)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        if (seen.insert(r.titre + '\n' + r.auteur + '\n' + r.editeur).second)
            b.keep.push_back(p + 1);
        b.rows.push_back(std::move(r));
    }
    return b;
}

// Record order differs from NUMERO order: record i holds place (i * 7919) % n.
void WriteBooks(const fs::path& dir, const Books& b)
{
    const long n = static_cast<long>(b.rows.size());
    TableCreator t((dir / "livres.dbf").string(),
                   {{"TITRE", 'C', 100, 0}, {"AUTEUR", 'C', 30, 0}, {"EDITEUR", 'C', 30, 0}, {"NUMERO", 'N', 10, 0}},
                   kWindows1252, {{"NUMERO", "NUMERO"}});
    for (long i = 0; i < n; ++i) {
        const long p = (i * 7919L) % n;
        const Row& r = b.rows[static_cast<std::size_t>(p)];
        t.Append({r.titre, r.auteur, r.editeur, std::to_string(p + 1)});
    }
    t.Finish();
}

void WriteSmallTables(const fs::path& dir)
{
    TableCreator d((dir / "document.dbf").string(),
                   {{"SUJET", 'C', 50, 0}, {"DOCUMENT", 'C', 5, 0}, {"NUMERO", 'C', 10, 0}}, kWindows1252, {});
    d.Append({"Les volcans", "DVD", "1"});
    d.Finish();
    TableCreator e((dir / "eleves.dbf").string(),
                   {{"NOM", 'C', 30, 0}, {"PRENOM", 'C', 30, 0}, {"CLASSE", 'C', 10, 0}}, kWindows1252, {});
    e.Append({"Martin", "Léa", "6e A"});
    e.Finish();
}

struct BooksTable {
    TComponent owner;
    TTable* table = new TTable(&owner);
    TStringField* keys[3] = {new TStringField(&owner), new TStringField(&owner), new TStringField(&owner)};
    TField* numero = new TField(&owner);
    explicit BooksTable(const fs::path& path)
    {
        table->SetTableName(path.string());
        table->SetTableType(ttDBase);
        table->SetExclusive(true);
        table->SetIndexFieldNames("NUMERO");
        const char* names[3] = {"TITRE", "AUTEUR", "EDITEUR"};
        for (int i = 0; i < 3; ++i) {
            keys[i]->SetFieldName(names[i]);
            keys[i]->SetDataSet(table);
        }
        numero->SetFieldName("NUMERO");
        numero->SetDataSet(table);
        table->Open();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    char tmpl[] = "/tmp/scan_bench.XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::perror("scan_bench: mkdtemp");
        return 1;
    }
    const fs::path home = tmpl, base = home / "demo";
    fs::create_directories(base);
    ::setenv("QIRSYST_HOME", home.c_str(), 1);
    // An unexpected box must not wait for a user: it is recorded instead.
    TDialogScript script;
    SetDialogScript(&script);
    double worst = 0;
    int rc = 0;
    try {
        for (long n : {25000L, 50000L, 100000L}) {
            const Books books = MakeRows(n);
            WriteBooks(base, books);
            WriteSmallTables(base);

            double scan;
            {
                BooksTable t(base / "livres.dbf");
                std::size_t chars = 0;
                const auto t0 = std::chrono::steady_clock::now();
                for (t.table->First(); !t.table->Eof(); t.table->Next())
                    chars += t.keys[0]->AsString().size() + t.keys[1]->AsString().size() +
                             t.keys[2]->AsString().size();
                scan = Seconds(t0);
                if (chars == 0)
                    std::printf("(empty keys)\n");
            }

            CreateDouble();
            double_->Notebook->SetPageIndex(1);
            double_->show();
            QCoreApplication::processEvents();
            const auto t0 = std::chrono::steady_clock::now();
            double_->Btnsupprim->Click();
            const double remove = Seconds(t0);
            delete double_;
            double_ = nullptr;

            std::vector<long> kept;
            {
                BooksTable t(base / "livres.dbf");
                for (t.table->First(); !t.table->Eof(); t.table->Next())
                    kept.push_back(std::atol(t.numero->AsString().c_str()));
            }
            const double ratio = remove / scan;
            worst = std::max(worst, ratio);
            std::printf("%ld records scan %.3f s remove %.3f s ratio %.2f\n", n, scan, remove, ratio);
            std::fflush(stdout);
            if (kept != books.keep || !script.Boxes.empty()) {
                std::printf("MISMATCH: %zu records kept, %zu expected, %zu boxes shown%s%s\n", kept.size(),
                            books.keep.size(), script.Boxes.size(), script.Boxes.empty() ? "" : ": ",
                            script.Boxes.empty() ? "" : script.Boxes[0].Text.c_str());
                rc = 1;
                break;
            }
        }
        if (rc == 0)
            std::printf("ratio %.2f\n", worst);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scan_bench: %s\n", e.what());
        rc = 1;
    }
    SetDialogScript(nullptr);
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
