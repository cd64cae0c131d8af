// make_demo_base DIR: writes the demo base of the library product into DIR,
// created first when missing (books, documents, pupils and readers, each
// with its production index),
// French data in Windows-1252, with the duplicates the duplicate remover
// must find planted among the books and the documents.
#include "CodePage.h"
#include "DbError.h"
#include "TableCreator.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using dbase::FieldDef;
using dbase::TableCreator;

namespace {

// Goes into each table this tool creates as its code page mark. Cp must encode to that same page:
// if one of the two changes alone, a reader of the tables decodes the accented letters wrongly.
constexpr std::uint8_t kWindows1252 = 0x03;

// A fixed pseudo-random sequence: the same base on every run.
struct Random {
    // One state serves every draw, because main hands the same Random by reference to the four
    // table makers in turn. An extra draw anywhere therefore changes all the generated data that
    // follows it.
    std::uint32_t state = 20261226;
    // A linear congruential step that relies on unsigned 32-bit wrap-around. The low 8 bits, whose
    // pattern repeats soonest with a power-of-two modulus, are dropped, so results lie between 0
    // and 16777215.
    std::uint32_t Next()
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFFF;
    }
    // N is deduced from the array, so a list can grow without a count to maintain, but a new
    // length also changes which entry the same draw selects.
    template <std::size_t N>
    const char* Pick(const char* const (&list)[N]) { return list[Next() % N]; }
};

// Literals here are UTF-8, while field widths count bytes of the stored text: "Lefèvre" takes 8
// bytes in UTF-8 and 7 once encoded.
std::string Cp(const std::string& utf8)
{
    return dbase::EncodeText(dbase::CodePage::cp1252, utf8);
}

const char* const kNoms[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy",
                             "Moreau", "Simon", "Laurent", "Lefèvre", "Michel", "Garcia", "David", "Bertrand", "Roux",
                             "Vincent", "Fournier", "Morel", "Girard", "André", "Lefèbvre", "Mercier", "Dupont",
                             "Lambert", "Bonnet", "François", "Martínez", "Légaré", "Chénier", "Côté", "Gérard"};
const char* const kPrenoms[] = {"Léa", "Chloé", "Emma", "Inès", "Zoé", "Hélène", "Noémie", "Théo", "Lucas", "Hugo",
                                "Raphaël", "Jérôme", "Mathéo", "Gaël", "Anaïs", "Maël", "Benoît", "Cécile", "Aurélien",
                                "Loïc", "Élodie", "Séverine", "Joël", "Françoise"};
const char* const kClasses[] = {"6e A", "6e B", "5e A", "5e B", "4e A", "4e B", "3e A", "3e B", "CM1", "CM2"};
// Twelve openings times twelve endings (kFins) give 144 titles for 320 generated books, so many
// titles recur. Only title, author and publisher together tell books apart.
const char* const kDebuts[] = {"Le voyage", "La légende", "Les mystères", "L'été", "Le château", "La forêt",
                               "Les enfants", "Le secret", "La révolte", "Les aventures", "Le prince", "L'île"};
const char* const kFins[] = {"de la mer", "du désert", "des étoiles", "d'Émilie", "de l'hiver", "du père Noël",
                             "des océans", "au Pôle Nord", "de Saint-Étienne", "des élèves", "du dragon", "de Noé"};
const char* const kAuteurs[] = {"Victor Hugo", "Jules Verne", "Émile Zola", "Alexandre Dumas", "George Sand",
                                "Honoré de Balzac", "Albert Camus", "Marguerite Duras", "Antoine de Saint-Exupéry",
                                "Marcel Pagnol", "René Goscinny", "Jean de La Fontaine", "Molière", "Colette"};
const char* const kEditeurs[] = {"Gallimard", "Hachette", "Flammarion", "Nathan", "Bayard", "L'École des loisirs",
                                 "Éditions du Seuil", "Albin Michel", "Casterman", "Bordas", "Larousse"};
const char* const kSujets[] = {"Géographie de la France", "Les volcans", "Histoire du Moyen Âge", "Le système solaire",
                               "La Révolution française", "Les mammifères marins", "Écologie et forêts",
                               "Les fêtes de Noël", "Mathématiques en 6e", "Le corps humain", "Météo et climat",
                               "Les châteaux de la Loire", "Énergies renouvelables", "L'Égypte ancienne"};
// The DOCUMENT field is 5 characters wide, and each entry fits it.
const char* const kDocs[] = {"DVD", "CD", "Carte", "Revue", "Photo", "Atlas", "Fiche"};
const char* const kRues[] = {"rue de la Paix", "avenue Jean-Jaurès", "place de l'Église", "chemin des Écoliers",
                             "boulevard Pasteur", "allée des Châtaigniers", "rue Émile-Zola"};

std::vector<FieldDef> Fields(std::initializer_list<FieldDef> f)
{
    return std::vector<FieldDef>(f);
}

void MakeBooks(const std::string& dir, Random& r)
{
    // Each index pair is a tag name and its key expression. The NUMERO tag gives the reading
    // order, independent of where a record stands in the file.
    TableCreator t(dir + "/livres.dbf",
                   Fields({{"TITRE", 'C', 100, 0}, {"AUTEUR", 'C', 30, 0}, {"EDITEUR", 'C', 30, 0}, {"NUMERO", 'N', 10, 0}}),
                   kWindows1252, {{"NUMERO", "NUMERO"}, {"TITRE", "UPPER(TITRE)"}});
    // Books are read in NUMERO order: record order and number order differ.
    struct Book {
        std::string titre, auteur, editeur;
        int numero;
        bool deleted;
    };
    // The position in this vector becomes the record order in the file.
    std::vector<Book> books;
    for (int i = 0; i < 320; ++i)
        books.push_back({std::string(r.Pick(kDebuts)) + " " + r.Pick(kFins), r.Pick(kAuteurs), r.Pick(kEditeurs),
                         0, false});
    // Three equal in a row (numbers 101, 102, 103).
    const Book triple{"Vingt mille lieues sous les mers", "Jules Verne", "Hachette", 0, false};
    // Equal but apart (numbers 20 and 250); equal but for letter case; blank keys.
    const Book apart{"Les Misérables", "Victor Hugo", "Gallimard", 0, false};
    const Book lower{"les misérables", "victor hugo", "gallimard", 0, false};
    const Book blank{"", "", "", 0, false};
    const Book sameTwo{"Germinal", "Émile Zola", "Flammarion", 0, false};
    const Book otherPublisher{"Germinal", "Émile Zola", "Nathan", 0, false};
    int numero = 1;
    std::vector<Book> planted;
    for (Book& b : books) {
        // Numbers rise by 1 to 3 per book, so the 320th gets at most 1 + 319 * 3 = 958. The
        // planted numbers start at 1500 and can neither collide with these nor fall among them.
        b.numero = numero;
        numero += 1 + static_cast<int>(r.Next() % 3);
    }
    // Inserts a copy before index at and moves all later books down, so the order of the calls
    // decides the final positions: the first triple goes in at 10 and ends at 11 after the
    // insertion at 5. This must run after the numbering loop, which would overwrite the planted
    // numbers.
    auto put = [&](std::size_t at, Book b, int number) {
        b.numero = number;
        books.insert(books.begin() + static_cast<std::ptrdiff_t>(at), b);
    };
    // The triple gets 2001, 2002 and 2003: scattered in the file, but neighbours when read by
    // number.
    put(10, triple, 2001);
    put(200, triple, 2002);
    put(60, triple, 2003);
    // By number this pair encloses the triple (1500, then 2001 to 2003, then 2500), and the
    // lower-case variant follows directly at 2510.
    put(5, apart, 1500);
    put(300, apart, 2500);
    put(150, lower, 2510);
    put(90, blank, 3000);
    put(250, blank, 3005);
    // These two differ in the publisher alone, so a comparison of all three texts must keep both.
    put(30, sameTwo, 2700);
    put(31, otherPublisher, 2701);
    // A few books already deleted, still in the file until a pack.
    books[40].deleted = books[41].deleted = books[270].deleted = true;
    // Indexes 40, 41 and 270, marked deleted above, hold generated books; no planted one ends
    // there.
    for (const Book& b : books)
        t.Append({Cp(b.titre), Cp(b.auteur), Cp(b.editeur), std::to_string(b.numero)}, b.deleted);
    t.Finish();
}

void MakeDocuments(const std::string& dir, Random& r)
{
    TableCreator t(dir + "/document.dbf", Fields({{"SUJET", 'C', 50, 0}, {"DOCUMENT", 'C', 5, 0}, {"NUMERO", 'C', 10, 0}}),
                   kWindows1252, {{"SUJET", "UPPER(SUJET)"}, {"NUMERO", "NUMERO"}});
    int n = 0;
    // The number skips Cp because its codes are plain ASCII.
    auto add = [&](const std::string& sujet, const std::string& doc, const std::string& numero) {
        t.Append({Cp(sujet), Cp(doc), numero});
        ++n;
    };
    // Here the record position i places the duplicates, and a planted row uses up no random draw.
    // Generated rows are numbered D-1000 to D-1239, each once, so no equal records arise by
    // chance.
    for (int i = 0; i < 240; ++i) {
        if (i == 12 || i == 13 || i == 14)
            add("Les volcans d'Auvergne", "DVD", "D-0042"); // three equal in a row
        else if (i == 30 || i == 190)
            add("Les châteaux de la Loire", "Carte", "C-0100"); // equal but apart
        else if (i == 120)
            add("LES CHÂTEAUX DE LA LOIRE", "Carte", "C-0100"); // equal but for letter case
        else if (i == 70 || i == 71 || i == 200)
            add("", "", ""); // blank keys
        else
            add(r.Pick(kSujets), r.Pick(kDocs), "D-" + std::to_string(1000 + i));
    }
    t.Finish();
}

void MakePupils(const std::string& dir, Random& r)
{
    // The NOM key joins two 30-character fields, which sorts by surname and then by first name.
    TableCreator t(dir + "/eleves.dbf", Fields({{"NOM", 'C', 30, 0}, {"PRENOM", 'C', 30, 0}, {"CLASSE", 'C', 10, 0}}),
                   kWindows1252, {{"NOM", "UPPER(NOM)+UPPER(PRENOM)"}, {"CLASSE", "CLASSE"}});
    // A braced list is evaluated left to right, so surname, first name and class are drawn in that
    // order.
    for (int i = 0; i < 260; ++i)
        t.Append({Cp(r.Pick(kNoms)), Cp(r.Pick(kPrenoms)), Cp(r.Pick(kClasses))});
    // An equal pair that does not depend on the draws, in the last two records.
    t.Append({Cp("Dupont"), Cp("Léa"), Cp("6e A")});
    t.Append({Cp("Dupont"), Cp("Léa"), Cp("6e A")});
    t.Finish();
}

void MakeReaders(const std::string& dir, Random& r)
{
    TableCreator t(dir + "/lecteurs.dbf",
                   Fields({{"NOM", 'C', 30, 0}, {"PRENOM", 'C', 30, 0}, {"ADRESSE", 'C', 50, 0}, {"VILLE", 'C', 30, 0},
                           {"NUMERO", 'N', 6, 0}}),
                   kWindows1252, {{"NUMERO", "NUMERO"}, {"NOM", "UPPER(NOM)+UPPER(PRENOM)"}});
    const char* const villes[] = {"Besançon", "Nîmes", "Orléans", "Saint-Étienne", "Sète", "Périgueux", "Angoulême"};
    // Reader numbers run from 500 to 649 without repeats, and house numbers from 1 to 120.
    for (int i = 0; i < 150; ++i)
        t.Append({Cp(r.Pick(kNoms)), Cp(r.Pick(kPrenoms)),
                  Cp(std::to_string(1 + r.Next() % 120) + " " + r.Pick(kRues)), Cp(r.Pick(villes)),
                  std::to_string(500 + i)});
    t.Finish();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_base DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    // A directory that exists already is no error, and missing parents are created too. With ec
    // passed, a failure is reported there instead of thrown.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_demo_base: Cannot create directory: %s (%s)\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // Tables finished before a failure are not removed, so exit code 1 can leave a partial base in
    // DIR. Wrong usage returns 2 instead.
    try {
        Random r;
        MakeBooks(dir, r);
        MakeDocuments(dir, r);
        MakePupils(dir, r);
        MakeReaders(dir, r);
    } catch (const dbase::DbError& e) {
        std::fprintf(stderr, "make_demo_base: %s\n", e.what());
        return 1;
    }
    std::printf("demo base written to %s: livres.dbf, document.dbf, eleves.dbf, lecteurs.dbf and their .mdx files\n",
                dir.c_str());
    return 0;
}
