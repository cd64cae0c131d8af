/*
 * Exercises the library's text, colour, choice and message functions against a scratch settings
 * directory. The fixture points QIRSYST_HOME at that directory and installs a dialog script, so
 * AFFCHOIX and AFFMESSA run without a user: the script supplies the choices and records the boxes.
 * State passes between calls through the settings files on disk, so a base set by one call is seen
 * by the next within a test, and SetUp wipes it before another test starts.
 */
#include "Qirsyst.h"

#include "Dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class QirsystTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart. Tests within one process reuse the same path,
    // hence the removal first, which also clears what an aborted run left behind.
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("qirsyst_test_" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "demo");
        setenv("QIRSYST_HOME", home.c_str(), 1);
        SetDialogScript(&script);
    }
    // The script is a member of the fixture, so its pointer is withdrawn here, before the fixture
    // is destroyed and the pointer would dangle.
    void TearDown() override
    {
        SetDialogScript(nullptr);
        unsetenv("QIRSYST_HOME");
        fs::remove_all(home);
    }
    static std::string Call(void (*f)(TQirText&))
    {
        TQirText area;
        // A dirty area shows that the function sets the length byte itself: if it wrote nothing,
        // the result would be 238 characters of 0xEE. Qir hands over a zeroed area and would hide
        // that.
        std::fill(std::begin(area), std::end(area), 0xEE);
        f(area);
        return FromQirText(area);
    }
    void MakeBase(const std::string& leaf)
    {
        fs::create_directories(home / leaf);
        std::ofstream(home / leaf / "livres.dbf") << "x";
    }
    std::string H() const { return home.string() + "/"; }

    fs::path home;
    TDialogScript script;
};

TEST_F(QirsystTest, TextsOfTheDemoBaseWhenNothingIsSet)
{
    struct Case {
        // A null expected text means the result is a path, built from the settings directory and
        // the suffix.
        void (*f)(TQirText&);
        std::string suffix; // after the settings directory; "" for the name
        const char* expected;
    };
    const Case cases[] = {
        {BASELIVR, "demo/livres.dbf", nullptr}, {BASEDOC, "demo/document.dbf", nullptr},
        {BASEELEV, "demo/eleves.dbf", nullptr}, {BASELECTEUR, "demo/lecteurs.dbf", nullptr},
        {QUELDIR, "", nullptr},                 {NOMBASE, "", "Base de démonstration"},
        {VERSIONETNOM, "", "QIR11"},
    };
    for (const Case& c : cases) {
        const std::string want = c.expected ? std::string(c.expected) : H() + c.suffix;
        EXPECT_EQ(Call(c.f), want);
        EXPECT_EQ(Qir(c.f), want);
    }
    EXPECT_EQ(Call(QUELDIR).back(), '/');
    EXPECT_FALSE(Call(VERSIONETNOM).empty());
}

TEST_F(QirsystTest, TextResultIsLengthPrefixedAndCutAt255)
{
    TQirText area;
    ToQirText(std::string(300, 'a'), area);
    EXPECT_EQ(area[0], 255);
    EXPECT_EQ(FromQirText(area), std::string(255, 'a'));
    ToQirText("abc", area);
    EXPECT_EQ(area[0], 3);
    EXPECT_EQ(area[1], 'a');
}

TEST_F(QirsystTest, APathTooLongForTheAreaIsEmptyNotCut)
{
    // The books table's path: 255 characters fit, 256 do not.
    const std::string leaf = "livres.dbf";
    // The directory is padded so that directory plus "livres.dbf" has exactly this length: the
    // filler gives up 10 characters for the leaf and 1 for the slash. The subtraction is unsigned,
    // so H() may have at most 244 characters.
    for (const std::size_t length : {255u, 256u}) {
        const std::string dir = H() + std::string(length - H().size() - leaf.size() - 1, 'b') + "/";
        qirsyst::SetCurrentBase(dir, "Longue");
        const std::string want = length <= 255 ? dir + leaf : "";
        EXPECT_EQ(Call(BASELIVR), want) << length;
        EXPECT_EQ(Call(NOMBASE), "Longue");
    }
    // The 256 case is still current here, with a directory of 246 characters. "eleves.dbf" brings
    // it to 256 and the two longer names to 258, so all three are over the limit.
    EXPECT_EQ(Call(BASEDOC), "");
    EXPECT_EQ(Call(BASEELEV), "");
    EXPECT_EQ(Call(BASELECTEUR), "");
}

TEST_F(QirsystTest, ColoursFromTheNamedSettingsFileOrDefaults)
{
    TQirText ini;
    ToQirText("QIR2.INI", ini);
    EXPECT_EQ(COULTEXTE(ini), clBlack);
    EXPECT_EQ(COULFOND(ini), 10930928);
    EXPECT_EQ(COULBOITE(ini), 15007485);
    EXPECT_EQ(COULGRILLE(ini), clGray);
    // The [Autre] section comes first to show that a key of another section is not taken, and one
    // line ends in CR LF to show that the CR does not spoil the number. COULBOITE reads couleur4
    // and COULGRILLE couleur3, so the expected values cross.
    std::ofstream(home / "QIR2.INI") << "[Autre]\ncouleur1=5\n[General]\ncouleur1=1\ncouleur2=2\r\ncouleur3=3\ncouleur4=4\n";
    EXPECT_EQ(COULTEXTE(ini), 1);
    EXPECT_EQ(COULFOND(ini), 2);
    EXPECT_EQ(COULBOITE(ini), 4);
    EXPECT_EQ(COULGRILLE(ini), 3);
    // Read through TIniFile, like KORVALEN's colours: the first of two
    // equal keys counts, and a value that is not wholly a number gives the
    // default.
    std::ofstream(home / "QIR2.INI") << "[General]\ncouleur1=12abc\ncouleur2=$FF\ncouleur3=7\ncouleur3=8\n";
    EXPECT_EQ(COULTEXTE(ini), clBlack);
    // The "$" prefix marks a hexadecimal number: $FF is 255.
    EXPECT_EQ(COULFOND(ini), 255);
    EXPECT_EQ(COULGRILLE(ini), 7);
}

TEST_F(QirsystTest, ChoiceChangesTheCurrentBaseAndCancelKeepsIt)
{
    MakeBase("demo");
    MakeBase("ecole");
    fs::create_directories(home / "vide"); // no books table: not a base
    script.Choices = {"ecole"};
    AFFCHOIX();
    EXPECT_EQ(Call(NOMBASE), "ecole");
    EXPECT_EQ(Call(BASELIVR), H() + "ecole/livres.dbf");

    // An empty choice stands for a cancelled dialog, after which AFFCHOIX writes nothing.
    script.Choices = {""};
    AFFCHOIX();
    EXPECT_EQ(Call(NOMBASE), "ecole");

    // The "demo" directory is offered under its display name, so the choice must use that name and
    // not the leaf.
    script.Choices = {"Base de démonstration"};
    AFFCHOIX();
    EXPECT_EQ(Call(BASEDOC), H() + "demo/document.dbf");

    // A directory whose name ends in a blank is another directory than the
    // one without it: the blank is kept.
    MakeBase("ecole ");
    script.Choices = {"ecole "};
    AFFCHOIX();
    EXPECT_EQ(Call(NOMBASE), "ecole ");
    EXPECT_EQ(Call(BASELIVR), H() + "ecole /livres.dbf");
    // Each scripted choice must have been used up by a dialog.
    EXPECT_TRUE(script.Choices.empty());
}

TEST_F(QirsystTest, SettingTheBaseKeepsOtherKeys)
{
    std::ofstream(home / "qirsyst.ini") << "[General]\ncouleur1=7\n";
    qirsyst::SetCurrentBase(H() + "x", "X");
    // The second call must replace both keys in place: a leftover "base" line for x would make the
    // comparison below fail.
    qirsyst::SetCurrentBase(H() + "y", "Y");
    std::ifstream in(home / "qirsyst.ini");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "[General]\ncouleur1=7\nbase=" + H() + "y\nnom=Y\n");
    EXPECT_EQ(Call(BASEELEV), H() + "y/eleves.dbf");
}

TEST_F(QirsystTest, MessageShowsHeadingAndTwoLines)
{
    TQirText a, b, c;
    ToQirText("Titre", a);
    ToQirText("un", b);
    ToQirText("deux", c);
    AFFMESSA(a, b, c);
    // An ASSERT, because the next line indexes the first box and must not run on an empty list.
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "Titre\nun\ndeux");
}

} // namespace
