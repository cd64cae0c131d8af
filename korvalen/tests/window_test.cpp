// The duplicate remover's window on a small base of its own: start-up,
// colours, the duplicate scan in both modes, compaction and their boxes.
#include "Doubles.h"

#include "BalloonScene.h"

#include "Application.h"
#include "CodePage.h"
#include "Icon.h"
#include "Qirsyst.h"
#include "RenderTest.h"
#include "Screen.h"
#include "TableCreator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using dbase::TableCreator;

namespace {

// The mark in each table's header and the encoding Stored applies must name the same code page, or
// accented texts such as "Léa" would be read back wrong.
constexpr std::uint8_t kWindows1252 = 0x03;
// Expected wherever the settings file gives no colour. The "run_script" settings further down
// write the same number as couleur3.
constexpr TColor kDefault = static_cast<TColor>(15007485);

// One row for any of the three tables, whatever the member names say. MakeDocs puts the three
// strings into SUJET, DOCUMENT and NUMERO, and MakePupils puts them into NOM, PRENOM and CLASSE.
struct Book {
    std::string titre, auteur, editeur;
};

// The tables store Windows-1252 bytes; the cases are written in UTF-8.
std::string Stored(const std::string& text)
{
    return dbase::EncodeText(dbase::CodePage::cp1252, text);
}

// Cases that need other books call this again before Create, so that the window opens the new rows
// instead of those from SetUp.
void MakeBooks(const fs::path& dir, const std::vector<Book>& books)
{
    TableCreator t((dir / "livres.dbf").string(),
                   {{"TITRE", 'C', 100, 0}, {"AUTEUR", 'C', 30, 0}, {"EDITEUR", 'C', 30, 0}, {"NUMERO", 'N', 10, 0}},
                   kWindows1252, {{"NUMERO", "NUMERO"}});
    // NUMERO runs from 1 in the order given, so two books with equal texts still differ in it.
    // {"A","x","e"} given twice gets 1 and 2, and the scan is expected to delete the second all
    // the same.
    int n = 1;
    for (const Book& b : books)
        t.Append({Stored(b.titre), Stored(b.auteur), Stored(b.editeur), std::to_string(n++)});
    t.Finish();
}

// NUMERO is a character column here and comes from the caller, unlike the counter in MakeBooks, so
// two equal rows are equal in every column. DOCUMENT is only 5 characters wide.
void MakeDocs(const fs::path& dir, const std::vector<Book>& docs)
{
    TableCreator t((dir / "document.dbf").string(),
                   {{"SUJET", 'C', 50, 0}, {"DOCUMENT", 'C', 5, 0}, {"NUMERO", 'C', 10, 0}}, kWindows1252, {});
    for (const Book& d : docs)
        t.Append({Stored(d.titre), Stored(d.auteur), Stored(d.editeur)});
    t.Finish();
}

void MakePupils(const fs::path& dir, const std::vector<Book>& pupils)
{
    TableCreator t((dir / "eleves.dbf").string(),
                   {{"NOM", 'C', 30, 0}, {"PRENOM", 'C', 30, 0}, {"CLASSE", 'C', 10, 0}}, kWindows1252, {});
    for (const Book& p : pupils)
        t.Append({Stored(p.titre), Stored(p.auteur), Stored(p.editeur)});
    t.Finish();
}

// The first column of every record the table shows, in table order.
std::string Keys(TTable& t, TField& f)
{
    // Walking the table leaves it at its end, so a case that checks the current record must do so
    // before calling this. Values are joined by one space, and an empty value still counts: the
    // keys "" and "C" give " C", with a leading space.
    std::string out;
    bool first = true;
    t.First();
    while (!t.Eof()) {
        out += (first ? "" : " ") + f.AsString();
        first = false;
        t.Next();
    }
    return out;
}

// The record count stored in a dBase header (deleted records included).
std::uint32_t StoredCount(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // The zeroed buffer makes a file that can't be opened count as 0 records.
    unsigned char h[8] = {};
    in.read(reinterpret_cast<char*>(h), 8);
    // Bytes 4 to 7 hold the count with the lowest byte first: 03 00 00 00 is 3. The top byte is
    // cast before the shift because a value of 128 or more, shifted by 24 as an int, wouldn't fit.
    return h[4] | h[5] << 8 | h[6] << 16 | static_cast<std::uint32_t>(h[7]) << 24;
}

// Gives each case its own home directory, a small base and a script that stands in for the user.
// Cases change tables, settings and the current base first, then call Create, since the window
// reads them as it is created. Answers go into the script's Buttons, Choices or FileNames, and
// what was shown is read back from Boxes.
class DoubleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running side by side out of each other's files.
        // Removing the directory first clears what an aborted run with the same number may have
        // left.
        home = fs::temp_directory_path() / ("korvalen_test_" + std::to_string(::getpid()));
        fs::remove_all(home);
        base = home / "demo";
        fs::create_directories(base);
        // Everything the window looks up lies under this directory: "demo" is the base it opens
        // unless a case sets another, and QIR2.INI is read from here.
        setenv("QIRSYST_HOME", home.c_str(), 1);
        MakeBooks(base, {{"A", "x", "e"}, {"B", "y", "e"}});
        MakeDocs(base, {{"Volcans", "DVD", "1"}});
        MakePupils(base, {{"Martin", "Léa", "6e A"}});
        SetDialogScript(&script);
    }
    void TearDown() override
    {
        // The window goes first, while its files and the script still exist. double_ is a global
        // that outlives the fixture, so it must be cleared or the next case would delete the same
        // window again. A case that made no window deletes a null pointer, which does nothing.
        delete double_;
        double_ = nullptr;
        // The script is a member of this fixture, so the pointer to it must be withdrawn before
        // the fixture is destroyed.
        SetDialogScript(nullptr);
        unsetenv("QIRSYST_HOME");
        fs::remove_all(home);
    }
    // The window still belongs to the global double_, so callers must not delete the returned
    // pointer on its own. It is returned even when creation was cut short by an error, and one
    // case relies on that.
    Tdouble* Create()
    {
        CreateDouble();
        return double_;
    }
    fs::path home, base;
    TDialogScript script;
};

TEST_F(DoubleTest, ShownCentredOnTheScreenWithTheFocusOnTheFirstControl)
{
    Tdouble* f = Create();
    // Before the window is shown it still has its stored place; centring takes effect only with
    // show().
    EXPECT_EQ(f->Left(), 95);
    EXPECT_EQ(f->Top(), 102);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ASSERT_GT(Screen->Width(), 0);
    // Integer division drops the odd half pixel: a screen of 1024 x 768 gives Left 327 and Top
    // 210.
    EXPECT_EQ(f->Left(), (Screen->Width() - 369) / 2);
    EXPECT_EQ(f->Top(), (Screen->Height() - 348) / 2);
    EXPECT_EQ(f->Width(), 369);
    EXPECT_EQ(f->Height(), 348);
    EXPECT_EQ(QApplication::focusWidget(), f->automatic) << "the first tab stop in tab order";
    // The arrow key both moves the focus to the other radio button and checks it, which unchecks
    // the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(f->Manuel->Focused());
    EXPECT_TRUE(f->Manuel->Checked());
    EXPECT_FALSE(f->automatic->Checked());
}

TEST_F(DoubleTest, StartsOnTheCurrentBaseWithItsStoredLayout)
{
    Tdouble* f = Create();
    TQirText t{};
    VERSIONETNOM(t);
    EXPECT_EQ(f->Caption(), FromQirText(t));
    EXPECT_EQ(f->Caption(), "QIR11");
    // The same buffer is filled a second time, so the window's caption has to be compared before
    // this call.
    NOMBASE(t);
    EXPECT_EQ(f->baseencours->Caption(), FromQirText(t));
    // Errors during creation show up as boxes, so an empty list means that settings and tables
    // were read without complaint.
    EXPECT_TRUE(script.Boxes.empty());
    EXPECT_TRUE(f->Talivres->Active());
    EXPECT_TRUE(f->Tadoc->Active());
    EXPECT_TRUE(f->Taeleve->Active());
    EXPECT_EQ(f->Talivres->TableName(), (base / "livres.dbf").string());
    EXPECT_EQ(f->Notebook->PageIndex(), 0);
    EXPECT_EQ(f->Notebook->PageCount(), 3);
    EXPECT_EQ(f->Notebook->PageCaption(0), "Les élèves");
    EXPECT_EQ(f->Notebook->PageCaption(1), "Les livres");
    EXPECT_EQ(f->Notebook->PageCaption(2), "Les documents");
    EXPECT_EQ(f->Notebook->HelpContext(), 1005);
    EXPECT_EQ(f->Position(), poScreenCenter);
    EXPECT_EQ(f->Width(), 369);
    EXPECT_EQ(f->Height(), 348);
    EXPECT_EQ(f->Panel1->geometry(), QRect(0, 0, 361, 137));
    EXPECT_EQ(f->btnuneautre->Hint(), "Choisir une base\r\nquelconque\r\nau format livres");
    EXPECT_EQ(f->Btncompak->Hint(), "Supprimer définitivement\r\nles fiches en plusieurs\r\nexemplaires");
    EXPECT_EQ(f->Btnsupprim->Caption(), "Supprimer");
    EXPECT_EQ(f->OpenDialog->Filter(), "Les données|*.dbf|Tous|*.*");
    EXPECT_FALSE(f->motnoir->Visible());
    EXPECT_TRUE(f->automatic->Checked());
    EXPECT_FALSE(f->Manuel->Checked());
    // Checking either radio button from code must uncheck the other, just as the arrow key does.
    // The next lines restore the starting state.
    f->Manuel->SetChecked(true);
    EXPECT_FALSE(f->automatic->Checked());
    f->automatic->SetChecked(true);
    // No settings file: every colour is the default.
    EXPECT_EQ(f->Color(), kDefault);
    EXPECT_EQ(f->Panel1->Color(), kDefault);
    EXPECT_EQ(f->nomeleve->Font().Color(), kDefault);
    EXPECT_EQ(f->nomeleve->Color(), kDefault);
    EXPECT_EQ(f->automatic->LitColor(), kDefault);
    EXPECT_EQ(f->Btncompak->ShadowColor(), kDefault);
    EXPECT_EQ(f->nomeleve->FieldText(), "Martin");
    // The accent has made the whole trip: UTF-8 in SetUp, one Windows-1252 byte in the table,
    // UTF-8 again in the field's text.
    EXPECT_EQ(f->DBText5->FieldText(), "Léa");

    f->Notebook->SetPageIndex(1);
    f->show();
    QImage shot = f->grab().toImage();
    // The picture is saved for a person to look at, and only if the variable is set. No check
    // depends on it.
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) {
        fs::create_directories(dir);
        shot.save(QString::fromStdString(std::string(dir) + "/korvalen_window.png"));
    }
    EXPECT_TRUE(f->Notebook->Page(1)->isVisible());
    EXPECT_FALSE(f->Notebook->Page(0)->isVisible());
}

TEST_F(DoubleTest, TheNotebooksTabsAreDrawnInItsStoredTabFont)
{
    Tdouble* f = Create();
    TFont& tabs = f->Notebook->TabFont();
    EXPECT_EQ(tabs.Name(), "MS Sans Serif");
    EXPECT_EQ(tabs.Height(), -11);
    EXPECT_EQ(tabs.Color(), clBtnText) << "the settings colours leave the notebook alone";
    // QFontInfo reports the font Qt really picked, not the one asked for. The stored name resolves
    // to DejaVu Sans, and the negative height -11 means characters 11 pixels high.
    const QFontInfo shown(tabs.ToQFont());
    EXPECT_EQ(shown.family(), "DejaVu Sans");
    EXPECT_EQ(shown.pixelSize(), 11);
    // The captions take the tab font's colour.
    tabs.SetColor(clRed);
    f->show();
    const QImage shot = RenderWidget(*f->Notebook);
    SaveRendering(shot, "korvalen_notebook_tabs");
    for (int i = 0; i < f->Notebook->PageCount(); ++i) {
        // Right and Bottom lie just outside the tab. Each comparison adds 0 or 1, so red counts
        // the pixels in exactly the font's colour, and a tab without its caption would leave it at
        // 0.
        const TRect r = f->Notebook->TabRect(i);
        int red = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                red += PixelAt(shot, x, y) == clRed;
        EXPECT_GT(red, 0) << f->Notebook->PageCaption(i);
    }
}

TEST_F(DoubleTest, ColoursComeFromTheSettingsFile)
{
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written and closed before Create reads it. 255 is pure red, because a TColor keeps red in
    // its lowest byte.
    std::ofstream(home / "QIR2.INI") << "[General]\r\ncouleur1=255\r\n";
    Tdouble* f = Create();
    EXPECT_EQ(f->titrelivres->Font().Color(), 255);
    EXPECT_EQ(f->baseencours->Font().Color(), 255);
    EXPECT_EQ(f->Manuel->Font().Color(), 255);
    EXPECT_EQ(f->Btnsupprim->Font().Color(), 255);
    // Only couleur1 is in the file. It reaches the texts, while the backgrounds keep the default.
    EXPECT_EQ(f->titrelivres->Color(), kDefault);
    EXPECT_EQ(f->Color(), kDefault);

    f->Notebook->SetPageIndex(1);
    f->show();
    const QImage shot = f->grab().toImage();
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) {
        fs::create_directories(dir);
        shot.save(QString::fromStdString(std::string(dir) + "/korvalen_window_red.png"));
    }
    // The book's title is drawn in red on its page.
    const QPoint origin = f->titrelivres->mapTo(f, QPoint(0, 0));
    // The loops must stop at the first hit, because red is assigned anew for each pixel and the
    // next background pixel would set it back to false. The limits let softened letter edges count
    // too: 230, 40, 40 passes.
    bool red = false;
    for (int x = 0; x < f->titrelivres->Width() && !red; ++x)
        for (int y = 0; y < f->titrelivres->Height() && !red; ++y) {
            const QColor c = shot.pixelColor(origin + QPoint(x, y));
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
}

TEST_F(DoubleTest, AColourThatIsNoIntegerStopsCreationButTheWindowStays)
{
    std::ofstream(home / "QIR2.INI") << "[General]\r\ncouleur3=bleu\r\n";
    Tdouble* f = Create();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "'bleu' n'est pas une valeur entière correcte");
    EXPECT_NE(f->Caption(), "");
    // The bad colour ends creation before the tables are opened and before the base's name is
    // written, so the label still has its stored text.
    EXPECT_FALSE(f->Talivres->Active());
    EXPECT_EQ(f->baseencours->Caption(), "Base en cours");
    // Boxes keeps growing over a case, so it is emptied here to let the next check see only what
    // the click shows.
    script.Boxes.clear();
    script.Choices = {""};
    f->btnautrelivre->Click(); // the choice list is cancelled; the base opens anyway
    EXPECT_TRUE(script.Boxes.empty());
    EXPECT_TRUE(f->Talivres->Active());
}

TEST_F(DoubleTest, TheProgramsIconIsTheApplicationsAndTheWindows)
{
    DrawMainIcon(Application->Icon()); // as the program block does when it starts
    Tdouble* f = Create();
    const TIcon& icon = Application->Icon();
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    SaveRendering(icon.Image(), "korvalen_icon");
    SaveRendering(icon.Image().scaled(256, 256), "korvalen_icon_x8");
    for (const QIcon& shown : {f->windowIcon(), QGuiApplication::windowIcon()}) {
        EXPECT_TRUE(shown.availableSizes().contains(QSize(32, 32)));
        // Images in different pixel formats can compare unequal even if they look the same, hence
        // the conversion before the comparison.
        EXPECT_EQ(shown.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), icon.Image());
    }
    // 16 colours, the see-through key among none of them; the corners beside
    // the two cards stay see-through.
    for (TColor c : DrawnColours(icon.Image())) {
        EXPECT_TRUE(InClassicPalette(c)) << std::hex << c;
        EXPECT_NE(c, clFuchsia);
    }
    for (const QPoint& corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        EXPECT_FALSE(icon.Opaque(corner.x(), corner.y())) << corner.x() << "," << corner.y();
    EXPECT_TRUE(icon.Opaque(16, 20)) << "the card in front";
}

TEST_F(DoubleTest, TheFourButtonsCarryTheSameStoredFacePicture)
{
    Tdouble* f = Create();
    TBitmap face;
    DrawFacePicture(face);
    EXPECT_EQ(face.Width(), 80);
    EXPECT_EQ(face.Height(), 56);
    EXPECT_LE(DrawnColours(face.Image()).size(), 256u);
    // More than 16 and at most 256 colours: the picture needs a palette of its own but still fits
    // one with 8 bits per pixel.
    EXPECT_GT(DrawnColours(face.Image()).size(), 16u) << "more than the classic palette holds";
    SaveRendering(face.Image(), "korvalen_face_picture");
    for (TShadowButton* b : {f->btnautrelivre, f->btnuneautre, f->Btnsupprim, f->Btncompak}) {
        EXPECT_EQ(b->Bitmap().Image(), face.Image()) << b->Name();
        EXPECT_EQ(b->FaceColor(), clWhite) << "the face colour stays the button's own";
    }
}

// One state of the button to draw. The name becomes part of the test's name and of the saved
// picture's file name.
struct FaceLook {
    const char* name;
    bool pressed;
    bool focused;
};

class DoubleFaceTest : public DoubleTest, public ::testing::WithParamInterface<FaceLook> {};

// The 120 x 33 buttons with offset 4: the picture area is 114 x 27, so an
// 80 x 56 picture gives one full column, a second cut to 34 pixels, and one
// row cut to 27; the caption is drawn over the picture within its rectangle.
TEST_P(DoubleFaceTest, FacePictureIsTiledOverTheFaceAndCutAtItsEdges)
{
    const FaceLook& look = GetParam();
    Tdouble* f = Create();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    TShadowButton* b = f->Btnsupprim;
    (look.focused ? b : f->Btncompak)->SetFocus();
    // In the "released" look the focus was given to Btncompak, so this button is certain to be
    // drawn without its focus frame.
    ASSERT_EQ(b->Focused(), look.focused);
    if (look.pressed) {
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
        ASSERT_TRUE(b->Selected());
    }
    // The picture has to be taken between the press and the release, as the pressed look lasts
    // only while the mouse button is down.
    const QImage img = RenderWidget(*b);
    SaveRendering(img, std::string("korvalen_button_") + look.name);
    // Letting go over the button completes a click. The notebook is still on the pupils' page,
    // where this command does nothing, so no scan starts.
    if (look.pressed)
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 10));

    TBitmap& pic = b->Bitmap();
    // The rectangles are computed for the same state as the button drawn, and the checks below are
    // relative to them, so they hold wherever that state puts the picture.
    const TShadowButtonLayout l = ShadowButtonLayout(120, 33, 4, look.pressed, false, look.focused);
    const TRect p = l.Picture;
    ASSERT_EQ(p.Right - p.Left, 114);
    ASSERT_EQ(p.Bottom - p.Top, 27);
    // The picture's colour expected at a point of the face. Column offset 100 falls on column 20
    // of the second tile; rows don't wrap, because only 27 of the 56 are shown.
    auto tile = [&](int x, int y) { return pic.Canvas().Pixels((x - p.Left) % 80, (y - p.Top) % 56); };
    // The seam between the two tiles, the cut column and row, the border
    // beyond them; row 1 is above the focus frame and the caption.
    const int mid = p.Top + 1;
    EXPECT_EQ(PixelAt(img, p.Left, mid), pic.Canvas().Pixels(0, 1));
    EXPECT_EQ(PixelAt(img, p.Left + 79, mid), pic.Canvas().Pixels(79, 1));
    EXPECT_EQ(PixelAt(img, p.Left + 80, mid), pic.Canvas().Pixels(0, 1));
    // The last column has offset 113, which is column 113 - 80 = 33 of the second tile.
    EXPECT_EQ(PixelAt(img, p.Right - 1, mid), pic.Canvas().Pixels(33, 1));
    EXPECT_EQ(PixelAt(img, p.Right, mid), clBlack) << "border";
    // Bottom - 1 is offset 26, the last of the 27 rows; Bottom itself already belongs to the
    // border.
    EXPECT_EQ(PixelAt(img, p.Left + 2, p.Bottom - 1), pic.Canvas().Pixels(2, 26));
    EXPECT_EQ(PixelAt(img, p.Left + 2, p.Bottom), clBlack) << "border";
    EXPECT_EQ(PixelAt(img, p.Left - 1, mid), clBlack) << "border";

    // Nothing is drawn on this bitmap. It only lends a canvas with the button's font, so that the
    // caption can be measured as the button measures it.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().SetFont(b->Font());
    const TRect t = ShadowButtonCaptionRect(probe.Canvas(), b->Caption(), l.Caption, taCenter);
    // The frame is one pixel wide and lies on the rectangle's edge. Right and Bottom are outside
    // the rectangle, hence the - 1.
    auto onFocusFrame = [&](int x, int y) {
        return look.focused && PtInRect(l.Focus, Point(x, y)) &&
               (x == l.Focus.Left || x == l.Focus.Right - 1 || y == l.Focus.Top || y == l.Focus.Bottom - 1);
    };
    int textPixels = 0;
    for (int y = p.Top; y < p.Bottom; ++y)
        for (int x = p.Left; x < p.Right; ++x) {
            // Each pixel of the face must be the picture, the inverted picture on the focus frame,
            // or the caption. The frame is tested before the caption, as its pixels don't have the
            // font's colour.
            const TColor c = PixelAt(img, x, y), want = tile(x, y);
            if (c == want)
                continue;
            if (onFocusFrame(x, y)) {
                // The exclusive or flips every bit of the colour: 0x102030 becomes 0xEFDFCF.
                ASSERT_EQ(c, want ^ 0xFFFFFF) << "focus frame inverts the picture at " << x << "," << y;
            } else {
                ASSERT_TRUE(PtInRect(t, Point(x, y))) << "drawn over the picture outside the caption at " << x << "," << y;
                // The colour must match exactly, so a caption drawn with softened edges would fail
                // here.
                ASSERT_EQ(c, b->Font().Color()) << x << "," << y;
                ++textPixels;
            }
        }
    // A button without any caption would pass all the checks in the loop, so at least one text
    // pixel is required.
    EXPECT_GT(textPixels, 0);
}

// The last argument names each test after its look. GoogleTest accepts only letters, digits and
// underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Looks, DoubleFaceTest,
                         ::testing::Values(FaceLook{"released", false, false}, FaceLook{"focused", false, true},
                                           FaceLook{"pressed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaptionColours {
    const char* name;
    const char* settings; // nullptr: no settings file
};

class DoubleCaptionTest : public DoubleTest, public ::testing::WithParamInterface<CaptionColours> {};

TEST_P(DoubleCaptionTest, CaptionsStayReadableOverTheFacePicture)
{
    if (GetParam().settings)
        std::ofstream(home / "QIR2.INI") << GetParam().settings;
    Tdouble* f = Create();
    // A refused colour would show a box and cut creation short, and the contrast measured below
    // would then belong to the wrong colours.
    ASSERT_TRUE(script.Boxes.empty());
    f->show();
    SaveRendering(f->grab().toImage(), std::string("korvalen_window_") + GetParam().name);
    for (TShadowButton* b : {f->btnautrelivre, f->btnuneautre, f->Btnsupprim, f->Btncompak}) {
        const TColor text = b->Font().Color();
        // 21 is the highest possible contrast ratio, black on white, so it is a proper start for a
        // search for the minimum.
        double lowest = 21;
        // All 56 rows are measured, though a face shows only 27 of them. The result holds wherever
        // the caption lands on the picture.
        for (int y = 0; y < b->Bitmap().Height(); ++y)
            for (int x = 0; x < b->Bitmap().Width(); ++x)
                lowest = std::min(lowest, ContrastRatio(text, b->Bitmap().Canvas().Pixels(x, y)));
        EXPECT_GE(lowest, 3.5) << b->Name() << " caption colour " << std::hex << text;
    }
}

// The default colours, and those the run script writes for the demo base.
INSTANTIATE_TEST_SUITE_P(
    Settings, DoubleCaptionTest,
    ::testing::Values(CaptionColours{"defaults", nullptr},
                      CaptionColours{"run_script", "[General]\r\ncouleur1=0\r\ncouleur2=10930928\r\n"
                                                   "couleur3=15007485\r\ncouleur4=12632256\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hexadecimal needs a "$" or "0x" in front and at least one digit after it, so "$", "0x" and a
// bare "FF" are refused, as is a space inside the number.
TEST_F(DoubleTest, ColourSettingsInEveryIntegerForm)
{
    const struct {
        const char* value;
        int colour; // -1: refused
    } cases[] = {
        {"$000000FF", 255}, {"$ff", 255}, {"0x000000FF", 255}, {"+255", 255}, {"255", 255},
        {"$", -1},          {"0x", -1},   {"FF", -1},          {"25 5", -1},
    };
    for (const auto& c : cases) {
        // Settings are read when a window is created, so each value needs a new one. Opening the
        // stream below empties the old file, which leaves a single couleur1 line.
        delete double_;
        double_ = nullptr;
        script.Boxes.clear();
        std::ofstream(home / "QIR2.INI") << "[General]\r\ncouleur1=" << c.value << "\r\n";
        Tdouble* f = Create();
        if (c.colour < 0) {
            ASSERT_EQ(script.Boxes.size(), 1u) << c.value;
            EXPECT_EQ(script.Boxes[0].Text, std::string("'") + c.value + "' n'est pas une valeur entière correcte");
        } else {
            EXPECT_TRUE(script.Boxes.empty()) << c.value;
            EXPECT_EQ(f->titrelivres->Font().Color(), static_cast<TColor>(c.colour)) << c.value;
        }
    }
}

// The name starts after the last "\" or "/", but a separator at the very end of the path doesn't
// count as one. So "C:\QIR\BASE1\" gives "BASE1\" and a lone "\" comes back unchanged.
TEST(DoubleLenom, FileNamePart)
{
    Tdouble f;
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\QIR\\BASE1\\livres.dbf", "livres.dbf"},
        {"livres.dbf", "livres.dbf"},
        {"C:\\QIR\\BASE1\\", "BASE1\\"},
        {"", ""},
        {"\\", "\\"},
        {"/home/qir/base/document.dbf", "document.dbf"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(f.Lenom(path), name) << path;
}

// The books to start with, how often the button is pressed, and the titles left over in the form
// Keys returns them.
struct ScanCase {
    const char* name;
    std::vector<Book> books;
    int runs;
    const char* after;
};

// The first of several equal records stays and the later ones go. They needn't be neighbours: A B
// A becomes A B. All three texts must match exactly, so "A" and "a" both stay, as do two books
// that differ only in the publisher.
TEST_F(DoubleTest, AutomaticScanDeletesLaterEqualRecords)
{
    const ScanCase cases[] = {
        {"A1 A2 A3 B: A3, after a deleted record, goes too", {{"A", "x", "e"}, {"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}}, 1, "A B"},
        {"a second run finds nothing more", {{"A", "x", "e"}, {"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}}, 2, "A B"},
        {"two pairs in a row", {{"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}, {"B", "x", "e"}}, 1, "A B"},
        {"A1 B A2", {{"A", "x", "e"}, {"B", "x", "e"}, {"A", "x", "e"}}, 1, "A B"},
        {"empty keys are equal", {{"", "", ""}, {"C", "x", "e"}, {"", "", ""}}, 1, " C"},
        {"letter case counts", {{"A", "x", "e"}, {"a", "x", "e"}}, 1, "A a"},
        {"the third key counts", {{"A", "x", "e"}, {"A", "x", "f"}}, 1, "A A"},
        {"a last duplicate", {{"A", "x", "e"}, {"B", "x", "e"}, {"B", "x", "e"}}, 1, "A B"},
        {"A1 A2, A2 the last record", {{"A", "x", "e"}, {"A", "x", "e"}}, 1, "A"},
        {"an empty table", {}, 1, ""},
    };
    for (const ScanCase& c : cases) {
        // The old window is gone before MakeBooks writes livres.dbf again, so no open table still
        // refers to the file being replaced.
        delete double_;
        double_ = nullptr;
        MakeBooks(base, c.books);
        Tdouble* f = Create();
        f->Notebook->SetPageIndex(1);
        for (int i = 0; i < c.runs; ++i)
            f->Btnsupprim->Click();
        EXPECT_EQ(Keys(*f->Talivres, *f->TalivresTITRE), c.after) << c.name;
        EXPECT_TRUE(script.Boxes.empty()) << c.name;
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

TEST_F(DoubleTest, ManualScanAsksForEachEqualPair)
{
    MakeDocs(base, {{"Volcans", "DVD", "1"}, {"Volcans", "DVD", "1"}, {"Volcans", "DVD", "1"}});
    Tdouble* f = Create();
    f->Manuel->SetChecked(true);
    f->Notebook->SetPageIndex(2);
    // Three equal records make three pairs: 1-2, 1-3 and 2-3. As each answer is no, every pair is
    // asked about.
    script.Buttons = {mrNo, mrNo, mrNo};
    f->Btnsupprim->Click();
    ASSERT_EQ(script.Boxes.size(), 3u);
    for (const TShownBox& b : script.Boxes) {
        EXPECT_EQ(b.Title, "Information");
        EXPECT_EQ(b.Text, "Supprimer l'enregistrement?");
        EXPECT_EQ(b.Buttons, (std::vector<std::string>{"&Oui", "&Non"}));
    }
    EXPECT_EQ(Keys(*f->Tadoc, *f->TadocSUJET), "Volcans Volcans Volcans");
    script.Boxes.clear();
    // The no keeps record 2 and the yes deletes record 3. The pair 2-3 no longer exists after
    // that, which is why there are two questions and not three.
    script.Buttons = {mrNo, mrYes};
    f->Btnsupprim->Click();
    EXPECT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(Keys(*f->Tadoc, *f->TadocSUJET), "Volcans Volcans");
}

TEST_F(DoubleTest, EachQuestionShowsTheRecordInQuestion)
{
    MakeBooks(base, {{"A", "x", "e"}, {"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}});
    Tdouble* f = Create();
    f->Manuel->SetChecked(true);
    f->Notebook->SetPageIndex(1);
    script.Buttons = {mrNo, mrNo, mrNo};
    // The data texts hear of the table only when a question shows a record,
    // and once at the end.
    struct Shown {
        std::uint32_t recno;
        std::string titre;
        TCursor cursor;
        std::size_t boxesBefore;
    };
    std::vector<Shown> shown;
    f->Datalivres->OnDataChange = [&] {
        // boxesBefore tells whether the record was on screen before its question: the first entry
        // must have 0 boxes, the second 1.
        shown.push_back({f->Talivres->RecNo(), f->titrelivres->FieldText(), Screen->Cursor(), script.Boxes.size()});
        EXPECT_TRUE(f->Busy());
    };
    f->Btnsupprim->Click();
    // The handler refers to local variables of this case, while the window lives on until
    // TearDown, so it must be removed before the function ends.
    f->Datalivres->OnDataChange = nullptr;
    ASSERT_EQ(script.Boxes.size(), 3u);
    ASSERT_EQ(shown.size(), 4u);
    // Record 1 is compared with 2 and 3, then record 2 with 3. The final 4 is the notice at the
    // end of the scan, with the table left on B. The cursor is the normal one for the three
    // questions and the hourglass for that last notice.
    const std::uint32_t recnos[] = {2, 3, 3, 4};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].recno, recnos[i]) << i;
        EXPECT_EQ(shown[i].titre, i < 3 ? "A" : "B") << i;
        EXPECT_EQ(shown[i].boxesBefore, i) << i;
        EXPECT_EQ(shown[i].cursor, i < 3 ? crDefault : crHourGlass) << i;
    }
    EXPECT_TRUE(f->Talivres->Eof());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(f->Busy());
}

TEST_F(DoubleTest, PressesDuringAScanStartNothing)
{
    MakeDocs(base, {{"Volcans", "DVD", "1"}, {"Volcans", "DVD", "1"}, {"Volcans", "DVD", "1"}});
    Tdouble* f = Create();
    f->Manuel->SetChecked(true);
    f->Notebook->SetPageIndex(2);
    f->show();
    // Events left over from showing the window are handled now, so that they don't mix with those
    // posted for the scan.
    QCoreApplication::processEvents();
    script.Buttons = {mrNo, mrNo, mrNo};
    int queued = 0;
    // Every command pressed again while the scan runs: the calls reach the
    // window through the messages the command lets run.
    const auto pressAll = [&] {
        ++queued;
        EXPECT_TRUE(f->Busy());
        f->Btnsupprim->Click();
        f->Btncompak->Click();
        f->btnautrelivre->Click();
        f->btnuneautre->Click();
    };
    // A queued call runs only when messages are next processed. That happens inside the scan
    // started below, which is why pressAll can expect Busy to be true.
    QMetaObject::invokeMethod(QCoreApplication::instance(), pressAll, Qt::QueuedConnection);
    f->Datadoc->OnDataChange = [&] {
        // Exactly one box has been shown when the second question's record appears, and at no
        // other notice. The presses are therefore posted once, and queued ends at 2.
        if (script.Boxes.size() != 1)
            return;
        // The user clicks Supprimer and holds down the space bar on it.
        QWidget* b = f->Btnsupprim;
        const QPointF at(20, 10), global(b->mapToGlobal(QPoint(20, 10)));
        // Posted events belong to Qt, which deletes them after delivery, so they must be created
        // with new.
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
        // The first key press is a real one and the next two are marked as repeats, as when a key
        // is held down.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", i > 0));
        QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        QMetaObject::invokeMethod(QCoreApplication::instance(), pressAll, Qt::QueuedConnection);
    };
    f->Btnsupprim->Click();
    f->Datadoc->OnDataChange = nullptr;
    EXPECT_FALSE(f->Busy());
    // Anything still waiting is delivered now that the window is free again. A press that had
    // merely been put off would start a scan here and show up in the counts below.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(queued, 2);
    // One scan, three questions; nothing compacted, no base changed.
    EXPECT_EQ(script.Boxes.size(), 3u);
    EXPECT_TRUE(script.FileDialogs.empty());
    EXPECT_EQ(Keys(*f->Tadoc, *f->TadocSUJET), "Volcans Volcans Volcans");
    // Once the scan is over, a press works again.
    script.Buttons = {mrYes, mrYes};
    // Boxes wasn't cleared, so 3 + 2 gives 5. Records 2 and 3 are both deleted as copies of record
    // 1, and no pair is left to ask about.
    f->Btnsupprim->Click();
    EXPECT_EQ(script.Boxes.size(), 5u);
    EXPECT_EQ(Keys(*f->Tadoc, *f->TadocSUJET), "Volcans");
}

TEST_F(DoubleTest, ScanOfAClosedTableShowsTheErrorAndRestoresTheCursor)
{
    Tdouble* f = Create();
    f->Talivres->Close();
    f->Notebook->SetPageIndex(1);
    f->Btnsupprim->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_FALSE(script.Boxes[0].Text.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(DoubleTest, NothingHappensOnThePupilsPage)
{
    MakePupils(base, {{"Martin", "Léa", "6e A"}, {"Martin", "Léa", "6e A"}});
    Tdouble* f = Create();
    // The notebook starts on the pupils' page, so no page has to be chosen. Two equal pupils must
    // both survive.
    f->Btnsupprim->Click();
    EXPECT_EQ(Keys(*f->Taeleve, *f->TaeleveNOM), "Martin Martin");
    EXPECT_TRUE(script.Boxes.empty());
}

TEST_F(DoubleTest, CompactionRemovesDeletedRecordsFromTheFile)
{
    MakeBooks(base, {{"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}});
    Tdouble* f = Create();
    f->Notebook->SetPageIndex(1);
    f->Btnsupprim->Click();
    // The scan only marks records as deleted: the header still counts 3 while the table shows 2.
    // Compaction is what brings the stored count down.
    EXPECT_EQ(StoredCount(base / "livres.dbf"), 3u);
    f->Btncompak->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_TRUE(script.Boxes[0].Plain);
    EXPECT_EQ(script.Boxes[0].Text, "Compactage réussi");
    EXPECT_TRUE(f->Talivres->Active());
    EXPECT_EQ(StoredCount(base / "livres.dbf"), 2u);
    EXPECT_EQ(Keys(*f->Talivres, *f->TalivresTITRE), "A B");
}

TEST_F(DoubleTest, ABaseUnderALongPathOpensAndCompacts)
{
    // An ordinary directory of the user's, deep enough that the books
    // table's path is 130 characters long.
    fs::path longBase = home / "Documents";
    while ((longBase / "livres.dbf").string().size() < 130)
        longBase /= "Bibliotheque du college";
    // "/livres.dbf" has 11 characters, so the directory is cut to 119. The cut may fall inside a
    // name, which does no harm because the directories are created afterwards.
    longBase = longBase.string().substr(0, 130 - std::string("/livres.dbf").size());
    fs::create_directories(longBase);
    ASSERT_EQ((longBase / "livres.dbf").string().size(), 130u);
    MakeBooks(longBase, {{"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}});
    MakeDocs(longBase, {{"Volcans", "DVD", "1"}});
    MakePupils(longBase, {{"Martin", "Léa", "6e A"}});
    // Must come before Create, which opens the tables of the current base.
    qirsyst::SetCurrentBase(longBase.string(), "Base du collège");
    Tdouble* f = Create();
    // GoogleTest evaluates the text after << only if the check fails, so Boxes[0] isn't touched
    // while the list is empty.
    EXPECT_TRUE(script.Boxes.empty()) << script.Boxes[0].Text;
    EXPECT_EQ(f->Talivres->TableName(), (longBase / "livres.dbf").string());
    EXPECT_TRUE(f->Talivres->Active());
    EXPECT_TRUE(f->Tadoc->Active());
    EXPECT_TRUE(f->Taeleve->Active());
    f->Notebook->SetPageIndex(1);
    f->Btnsupprim->Click();
    f->Btncompak->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "Compactage réussi");
    EXPECT_EQ(StoredCount(longBase / "livres.dbf"), 2u);
    EXPECT_EQ(Keys(*f->Talivres, *f->TalivresTITRE), "A B");
}

TEST_F(DoubleTest, ABaseWhosePathsTheLibraryCannotGiveIsSaidSo)
{
    // Paths longer than the library's 255-byte area come back empty.
    fs::path deep = home;
    // Each level adds 41 characters, a slash and 40 letters, until the path has at least 260 and
    // so exceeds the limit of 255.
    while ((deep / "livres.dbf").string().size() < 260)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    MakeBooks(deep, {{"A", "x", "e"}});
    MakeDocs(deep, {{"Volcans", "DVD", "1"}});
    MakePupils(deep, {{"Martin", "Léa", "6e A"}});
    qirsyst::SetCurrentBase(deep.string(), "Base profonde");
    Tdouble* f = Create();
    const std::string tooLong = "Chemin de la table trop long (plus de 255 caractères)";
    // One message for each of the three tables: a failure on the first doesn't keep the other two
    // from being tried.
    ASSERT_EQ(script.Boxes.size(), 3u);
    for (const auto& box : script.Boxes) {
        EXPECT_TRUE(box.Plain);
        EXPECT_EQ(box.Text, tooLong);
    }
    EXPECT_FALSE(f->Talivres->Active());
    EXPECT_FALSE(f->Tadoc->Active());
    EXPECT_FALSE(f->Taeleve->Active());
    EXPECT_EQ(f->baseencours->Caption(), "Base profonde");
    script.Boxes.clear();
    f->Notebook->SetPageIndex(1);
    // Compaction needs the same path again and so meets the same limit. It must show one message
    // and put the cursor back.
    f->Btncompak->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, tooLong);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(DoubleTest, CompactionPacksTheCurrentBaseEvenAfterAnotherFile)
{
    const fs::path other = home / "autre";
    fs::create_directories(other);
    MakeBooks(other, {{"Z", "x", "e"}});
    Tdouble* f = Create();
    f->Notebook->SetPageIndex(1);
    script.FileNames = {(other / "livres.dbf").string()};
    f->btnuneautre->Click();
    EXPECT_EQ(f->baseencours->Caption(), "Les Livres - livres.dbf");
    EXPECT_EQ(f->motnoir->Text(), (other / "livres.dbf").string());
    EXPECT_EQ(Keys(*f->Talivres, *f->TalivresTITRE), "Z");
    // The command packs the current base's livres.dbf, not the file chosen before. The table is
    // back on that base afterwards and shows the books from SetUp.
    f->Btncompak->Click();
    EXPECT_EQ(f->Talivres->TableName(), (base / "livres.dbf").string());
    EXPECT_EQ(Keys(*f->Talivres, *f->TalivresTITRE), "A B");
    EXPECT_EQ(f->baseencours->Caption(), "Les Livres - livres.dbf");
}

TEST_F(DoubleTest, CancelledOpenDialogShowsTheMessage)
{
    Tdouble* f = Create();
    f->Notebook->SetPageIndex(2);
    const std::string before = f->baseencours->Caption();
    // An empty file name stands for a cancelled dialog. The message names the kind of base that
    // belongs to the open page, here the documents, and the table already open stays in use.
    script.FileNames = {""};
    f->btnuneautre->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "Ouverture d'une base\nCe n'est pas\nune base DOCUMENT");
    EXPECT_EQ(f->baseencours->Caption(), before);
    EXPECT_TRUE(f->Tadoc->Active());
}

TEST_F(DoubleTest, AFailedCompactionShowsTheErrorAndNoSuccess)
{
    Tdouble* f = Create();
    // Linux lets an open file be removed, so the window has started normally and the error comes
    // only when compaction needs the file by its name.
    fs::remove(base / "document.dbf");
    f->Notebook->SetPageIndex(2);
    f->Btncompak->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Title, "Erreur");
    EXPECT_EQ(script.Boxes[0].Buttons, std::vector<std::string>{"&OK"});
    EXPECT_FALSE(script.Boxes[0].Text.empty());
    EXPECT_FALSE(f->Tadoc->Active());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(DoubleTest, CompactingATableHeldElsewhereFailsAndKeepsItsRecords)
{
    MakeBooks(base, {{"A", "x", "e"}, {"A", "x", "e"}, {"B", "x", "e"}});
    Tdouble* f = Create();
    f->Notebook->SetPageIndex(1);
    f->Btnsupprim->Click();
    // The window gives up its own hold on the file first, so that the lock below can be had.
    f->Talivres->Close();
    // Another program holds the file for its own exclusive use.
    const int fd = ::open((base / "livres.dbf").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock ties a lock to the opened file and not to the process, so this descriptor can play the
    // part of another program. LOCK_NB makes the call fail at once instead of waiting.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    f->Btncompak->Click();
    ::close(fd);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Title, "Erreur");
    EXPECT_FALSE(f->Talivres->Active());
    // All 3 records are still stored, the deleted one among them, so the failed attempt has
    // changed nothing in the count.
    EXPECT_EQ(StoredCount(base / "livres.dbf"), 3u);
    // Free again, the same command packs it.
    script.Boxes.clear();
    // The table was closed by hand and stayed closed after the failure. A successful compaction
    // opens it again, which Keys needs.
    f->Btncompak->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "Compactage réussi");
    EXPECT_EQ(StoredCount(base / "livres.dbf"), 2u);
    EXPECT_EQ(Keys(*f->Talivres, *f->TalivresTITRE), "A B");
}

} // namespace

TEST_F(DoubleTest, BalloonHint1TurnsEveryHintIntoABalloon)
{
    // Balloon support is set up and hints are switched on before the window is created, so that
    // its BalloonHint1 finds both in place.
    BindOptionalApis();
    InitializeBalloon();
    Application->SetShowHint(true);
    Tdouble* f = Create();
    ASSERT_NE(f->BalloonHint1, nullptr);
    const TBalloonHint& b = *f->BalloonHint1;
    EXPECT_EQ(b.BorderColor(), clBlack);
    EXPECT_EQ(b.Color(), 0x80FFFF);
    EXPECT_EQ(f->BalloonHint1->Font().Name(), "System");
    EXPECT_EQ(f->BalloonHint1->Font().Height(), -13);
    EXPECT_EQ(f->BalloonHint1->Font().Color(), clWindowText);
    EXPECT_EQ(b.MaxWidth(), -4);
    // A negative MaxWidth is a fraction of the screen's width: -4 means a quarter, 256 pixels on a
    // screen 1024 wide.
    EXPECT_EQ(b.MaxWidthPixels(), Screen->Width() / 4);
    EXPECT_EQ(b.Behavior(), BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}));
    EXPECT_EQ(b.Position(), bpAboveRight);
    EXPECT_EQ(b.ShadowDepth(), 8);
    EXPECT_EQ(b.Shape(), bsRoundRect);
    EXPECT_EQ(b.ShadowStyle(), ssShaded);
    EXPECT_EQ(b.Style(), hsDefault);
    EXPECT_TRUE(b.Active());
    // The active settings are a pointer into this component, not a copy, so they are valid only as
    // long as the window lives.
    EXPECT_EQ(ActiveBalloonProps, &b.Props());

    f->move(200, 200);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const TBalloonScene scene = ShowBalloonOver(*f, *f->Btnsupprim, 60, 16);
    ASSERT_NE(scene.Balloon, nullptr);
    EXPECT_EQ(scene.Balloon->Settings(), &b.Props());
    EXPECT_EQ(scene.Balloon->Caption(), "Supprimer les fiches\r\ndes livres\r\nen plusieurs exemplaires");
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) {
        fs::create_directories(dir);
        scene.Picture.save(QString::fromStdString(std::string(dir) + "/korvalen_window_balloon.png"));
    }
    // The body in the application's hint colour, framed in black.
    const TRect& r = scene.BalloonRect;
    EXPECT_EQ(FromQColor(scene.Picture.pixelColor(r.Left + 17, r.Top + 25)), 0x80FFFF);
    // The point is 60 pixels along the top edge, well past the rounded corner, where the edge is a
    // straight black line.
    EXPECT_EQ(FromQColor(scene.Picture.pixelColor(r.Left + 60, r.Top)), clBlack);
    Application->CancelHint();
    // Cancelling hides the balloon without destroying it, so the pointer may still be used here.
    EXPECT_FALSE(scene.Balloon->isVisible());

    // The LED radio button shows its hint, but it has none of its own, nor its panel.
    const QPoint p = f->automatic->mapToGlobal(QPoint(10, 8));
    Application->ActivateHint(Point(p.x(), p.y()));
    EXPECT_FALSE(Application->HintActive());
}
