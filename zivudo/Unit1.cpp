#include "Unit1.h"

#include "Application.h"
#include "BackupSet.h"
#include "Files.h"
#include "Qirsyst.h"
#include "Screen.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <cerrno>
#include <cstdio>

TForm1* Form1 = nullptr;
TBitmap* fond = nullptr;

using backupset::MsgBreak;
using backupset::ReplaceLast3;

namespace {

std::string Qir(void (*f)(TQirText&))
{
    TQirText area{};
    f(area);
    return FromQirText(area);
}

// The hourglass for the time of a command, whatever way it ends.
struct HourGlass {
    HourGlass() { Screen->SetCursor(crHourGlass); }
    ~HourGlass() { Screen->SetCursor(crDefault); }
};

// One backup or restore at a time: the component serves one operation, and
// it lets the window's clicks through while it works.
struct BusyFlag {
    explicit BusyFlag(bool& flag) : f(flag) { f = true; }
    ~BusyFlag() { f = false; }
    bool& f;
};

[[noreturn]] void RaiseIO(int err)
{
    const int code = err == ENOENT ? 2 : err == EACCES || err == EPERM ? 5 : err;
    throw EInOutError("I/O error " + std::to_string(code), code);
}

void Erase(const std::string& name)
{
    errno = 0;
    if (!DeleteFile(name))
        RaiseIO(errno ? errno : ENOENT);
}

void Rename(const std::string& from, const std::string& to)
{
    errno = 0;
    if (!RenameFile(from, to))
        RaiseIO(errno ? errno : ENOENT);
}

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {}

void CreateForm1()
{
    Form1 = new TForm1(nullptr);
    LoadStoredForm(*Form1);
    Form1->DoCreate();
}

void TForm1::FormCreate(TComponent*)
{
    fond = new TBitmap;
    try {
        fond->LoadFromFile("Fond.bmp");
    } catch (...) {
        delete fond;
        fond = nullptr;
    }
    SetCaption(Qir(VERSIONETNOM));
    TQirText ini{};
    ToQirText("QIR2.INI", ini);
    const TColor texte = COULTEXTE(ini);
    const TColor couleurFond = COULFOND(ini);
    const TColor boite = COULBOITE(ini);
    const TColor grille = COULGRILLE(ini);
    SetColor(couleurFond);
    nombas->SetCaption(Qir(NOMBASE));

    Panel1->SetColor(boite);
    nombas->Font().SetColor(texte);
    TLEDRadioButton* const leds[] = {ledeleve, ledlivre, leddocument, ledlecteur};
    for (TLEDRadioButton* led : leds)
        led->Font().SetColor(texte);
    for (TLEDRadioButton* led : leds) {
        led->SetLitColor(couleurFond);
        led->SetUnlitColor(grille);
    }
    sauvegarde->SetFaceColor(boite);
    recuperation->SetFaceColor(boite);
    sauvegarde->SetShadowColor(grille);
    recuperation->SetShadowColor(grille);
    sauvegarde->Font().SetColor(texte);
    recuperation->Font().SetColor(texte);
    compresseur->SetColor(grille);
    compresseur->Font().SetColor(texte);
}

void TForm1::btnquitteClick(TComponent*)
{
    Close();
}

void TForm1::btnchangebaseClick(TComponent*)
{
    AFFCHOIX();
    nombas->SetCaption(Qir(NOMBASE));
}

void TForm1::FormPaint(TComponent*)
{
    // A picture without pixels gives no tile size: nothing more to paint.
    if (!fond || fond->Width() <= 0 || fond->Height() <= 0)
        return;
    const int w = fond->Width(), h = fond->Height();
    const int W = Width(), H = Height();
    for (int c = 0; c <= W / w; ++c)
        for (int r = 0; r <= H / h; ++r)
            Canvas().Draw(c * w, r * h, *fond);
}

std::string TForm1::quelnom()
{
    std::string path;
    if (ledeleve->Checked())
        path = Qir(BASEELEV);
    if (ledlivre->Checked())
        path = Qir(BASELIVR);
    if (leddocument->Checked())
        path = Qir(BASEDOC);
    if (ledlecteur->Checked())
        path = Qir(BASELECTEUR);
    return path;
}

void TForm1::sauvegardeClick(TComponent*)
{
    if (FBusy)
        return;
    BusyFlag busy(FBusy);
    if (!SaveDialogue->Execute())
        return;
    const std::string descriptor = ShortString(SaveDialogue->FileName());
    const std::string table = quelnom();
    if (table.empty())
        return;
    const backupset::Lines lines = backupset::DescriptorLines(DateToStr(Date()), Qir(NOMBASE), table, descriptor);
    // A descriptor named like the table or its index would empty it when
    // created, and one named like its own compressed files would be
    // overwritten by them.
    if (SameFile(descriptor, lines[2]) || SameFile(descriptor, lines[4]) || descriptor == lines[3] ||
        descriptor == lines[5] || SameFile(lines[3], lines[2]) || SameFile(lines[3], lines[4]) ||
        SameFile(lines[5], lines[2]) || SameFile(lines[5], lines[4])) {
        ShowMessage(std::string("Sauvegarde impossible") + MsgBreak + "nom de fichier *.qir invalide");
        return;
    }
    TTextFile f;
    if (!f.Rewrite(descriptor))
        return;
    HourGlass hourGlass;
    for (const std::string& line : lines)
        f.Writeln(backupset::ToDisk(line));
    f.Close();
    try {
        compresseur->SetInputFile(lines[2]);
        compresseur->SetOutputFile(lines[3]);
        compresseur->Compress();
        compresseur->SetInputFile(lines[4]);
        compresseur->SetOutputFile(lines[5]);
        compresseur->Compress();
    } catch (...) {
        // Without its descriptor the half-written set cannot be restored:
        // its new table must never meet the index of an earlier set.
        DeleteFile(descriptor);
        throw;
    }
    Screen->SetCursor(crDefault);
    ShowMessage(ShortString("SAUVEGARDE DES FICHIERS" + std::string(MsgBreak) + lines[2] + MsgBreak + "sauvé sous:" +
                            MsgBreak + lines[3]));
}

void TForm1::recuperationClick(TComponent*)
{
    if (FBusy)
        return;
    BusyFlag busy(FBusy);
    if (!dialogue->Execute())
        return;
    backupset::Lines l;
    {
        TTextFile f;
        if (!f.Reset(dialogue->FileName())) {
            ShowMessage(std::string("Récupération impossible") + MsgBreak + "fichier *.qir introuvable");
            return;
        }
        for (std::string& line : l)
            line = backupset::FromDisk(f.Readln());
        f.Close();
    }
    // The paths come from a file anyone may have written: a restore writes
    // only a table file and its own index, from the set's compressed files.
    if (!backupset::LinesAreSound(l)) {
        ShowMessage(std::string("Récupération impossible") + MsgBreak + "fichier *.qir invalide");
        return;
    }
    const std::string question =
        ShortString(l[0] + MsgBreak + l[1] + MsgBreak + "Récupération des fichiers" + MsgBreak + l[2]);
    if (MessageDlg(question, mtInformation, {mbYes, mbNo}, 0) != mrYes)
        return;

    const std::string& table = l[2];
    const std::string& index = l[4];
    const std::string tableCopy = ReplaceLast3(table, "db_");
    const std::string indexCopy = ReplaceLast3(index, "md_");
    // A table that is there but cannot be written would get no safety copy
    // and then be replaced: refuse before anything changes.
    if (!FilePresent(table) && FileExists(table))
        RaiseIO(EACCES);
    const bool present = FilePresent(table);
    if (present) {
        if (FilePresent(tableCopy))
            Erase(tableCopy);
        if (FileExists(indexCopy))
            Erase(indexCopy);
        Rename(table, tableCopy);
        try {
            Rename(index, indexCopy);
        } catch (...) {
            RenameFile(tableCopy, table);
            throw;
        }
    }
    HourGlass hourGlass;
    try {
        compresseur->SetInputFile(l[3]);
        compresseur->SetOutputFile(table);
        compresseur->Decompress();
        compresseur->SetInputFile(l[5]);
        compresseur->SetOutputFile(index);
        compresseur->Decompress();
    } catch (...) {
        // Put the table back as it was: a half-restored set is worse than none.
        if (present) {
            if (FileExists(table))
                DeleteFile(table);
            if (FileExists(index))
                DeleteFile(index);
            RenameFile(tableCopy, table);
            RenameFile(indexCopy, index);
        }
        throw;
    }
    Screen->SetCursor(crDefault);
    ShowMessage(ShortString("RECUPERATION DES FICHIERS" + std::string(MsgBreak) + table + MsgBreak +
                            "effectuée avec succès."));
}
