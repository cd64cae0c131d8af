#include "Unit1.h"

#include "Application.h"
#include "BackupSet.h"
#include "FileOps.h"
#include "OperationSteps.h"
#include "Refusal.h"
#include "SetGuard.h"
#include "TableCheck.h"
#include "TableAccess.h"
#include "Files.h"
#include "Qirsyst.h"
#include "Screen.h"
#include "SysUtils.h"
#include "TextFile.h"


TForm1* Form1 = nullptr;
TBitmap* fond = nullptr;

using backupset::MsgBreak;
using backupset::ResolveLinks;
using backupset::Reached;
using backupset::TPairFault;
using backupset::TSetGuard;
using backupset::TStep;

namespace {

// One backup or restore at a time: the component serves one operation, and
// it lets the window's clicks through while it works.
struct BusyFlag {
    explicit BusyFlag(bool& flag) : f(flag) { f = true; }
    ~BusyFlag() { f = false; }
    bool& f;
};

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
    OnCloseQuery = [this](TComponent* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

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

    // What a killed backup or restore left beside the base's tables is
    // finished or undone before the user can start anything.
    for (void (*path)(TQirText&) : {BASEELEV, BASELIVR, BASEDOC, BASELECTEUR})
        dbase::FinishLeftReplacement(Qir(path));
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
    RunOperation([this] { Backup(); });
}

void TForm1::recuperationClick(TComponent*)
{
    RunOperation([this] { Restore(); });
}

void TForm1::FormCloseQuery(TComponent*, bool& CanClose)
{
    // Closing under a running operation would hide its end and its message:
    // the window closes once the operation is over.
    if (FBusy) {
        CanClose = false;
        FCloseWanted = true;
    }
}

void TForm1::RunOperation(const std::function<void()>& operation)
{
    if (FBusy)
        return;
    {
        BusyFlag busy(FBusy);
        Application->Dispatch(operation);
    }
    if (FCloseWanted) {
        FCloseWanted = false;
        Close();
    }
}

void TForm1::Backup()
{
    if (!SaveDialogue->Execute())
        return;
    const std::string refused = std::string("Sauvegarde impossible") + MsgBreak;
    const std::string table = quelnom();
    // The library gives no path that its area cannot hold.
    if (table.empty()) {
        ShowMessage(refused + backupset::PathTooLong);
        return;
    }
    // A descriptor reached through a link: the set is the one it names.
    const std::string descriptor = ResolveLinks(SaveDialogue->FileName());
    const backupset::Lines lines = backupset::DescriptorLines(DateToStr(Date()), Qir(NOMBASE), table, descriptor);
    if (!DescriptorNameSound(descriptor, lines)) {
        ShowMessage(refused + "nom de fichier *.qir invalide");
        return;
    }
    try {
        TSetGuard set(descriptor);
        // Looked at under the set's lock, once a killed backup of these
        // compressed files under another descriptor is finished or undone.
        if (TSetGuard::FilesOfAnotherSet(descriptor))
            throw backupset::ERefused("nom déjà utilisé par une autre sauvegarde");
        // Held for shared use to the end of both compressions.
        const std::unique_ptr<dbase::DbfTable> open = backupset::OpenForBackup(table);
        // No set is written that its restore would refuse.
        if (open && backupset::CheckPair(*open) != TPairFault::pfNone)
            throw backupset::ERefused("index de la table à reconstruire : compactez la table avec KORVALEN");
        // A descriptor that cannot be created ends the backup without a message.
        if (!set.PrepareAside())
            return;
        TTextFile f;
        if (!f.Rewrite(set.CreateAsideDescriptor(), set.Aside(descriptor)))
            return;
        THourGlass hourGlass;
        for (std::size_t i = 0; i < lines.size(); ++i)
            f.Writeln(backupset::LineToDisk(i, lines[i]));
        f.Close();
        Reached(TStep::SetDescriptorWritten);
        compresseur->SetInputFile(lines[2]);
        compresseur->SetOutputFile(set.Aside(lines[3]));
        compresseur->Compress();
        Reached(TStep::SetTableCompressed);
        compresseur->SetInputFile(lines[4]);
        compresseur->SetOutputFile(set.Aside(lines[5]));
        compresseur->Compress();
        Reached(TStep::SetIndexCompressed);
        set.Commit();
    } catch (const backupset::ERefused& e) {
        ShowMessage(refused + e.Message());
        return;
    }
    ShowMessage(ShortString("SAUVEGARDE DES FICHIERS" + std::string(MsgBreak) + lines[2] + MsgBreak + "sauvé sous:" +
                            MsgBreak + lines[3]));
}

// A descriptor may not take the name of a file of the base, of a safety copy
// or of a set's compressed file, nor one whose compressed files would land
// on the table or its index, nor one too long to be read back whole. Its
// lines must pass the restore's checks and read back as the same paths: a
// set that could never be restored is not written.
bool TForm1::DescriptorNameSound(const std::string& descriptor, const backupset::Lines& lines)
{
    if (descriptor.size() > backupset::MaxLineBytes || backupset::DescriptorNameRefused(descriptor))
        return false;
    if (!backupset::LinesAreSound(lines))
        return false;
    for (std::size_t i = 2; i < lines.size(); ++i)
        if (backupset::LineFromDisk(i, backupset::LineToDisk(i, lines[i])) != lines[i])
            return false;
    for (void (*path)(TQirText&) : {BASEELEV, BASELIVR, BASEDOC, BASELECTEUR}) {
        const std::string table = Qir(path);
        for (const std::string& file : {table, backupset::IndexOf(table)})
            if (!table.empty() && (descriptor == file || SameFile(descriptor, file)))
                return false;
    }
    return !(SameFile(descriptor, lines[2]) || SameFile(descriptor, lines[4]) || descriptor == lines[3] ||
             descriptor == lines[5] || SameFile(lines[3], lines[2]) || SameFile(lines[3], lines[4]) ||
             SameFile(lines[5], lines[2]) || SameFile(lines[5], lines[4]));
}

void TForm1::Restore()
{
    if (!dialogue->Execute())
        return;
    const std::string descriptor = dialogue->FileName();
    const std::string refused = std::string("Récupération impossible") + MsgBreak;
    try {
        // Held to the end, so that no backup replaces the set while it is read.
        TSetGuard set(descriptor);
        backupset::Lines l;
        switch (TSetGuard::ReadDescriptor(set.Descriptor(), l)) {
        case TSetGuard::rdMissing:
            ShowMessage(refused + "fichier *.qir introuvable");
            return;
        case TSetGuard::rdNotPlain:
            ShowMessage(refused + "fichier *.qir invalide");
            return;
        case TSetGuard::rdRead:
            break;
        }
        // The paths come from a file anyone may have written: a restore writes
        // only a table file and its own index, from the set's compressed files.
        if (!backupset::LinesAreSound(l)) {
            ShowMessage(refused + "fichier *.qir invalide");
            return;
        }
        // Only files are decompressed: a pipe or a device would never end.
        for (const auto& [line, reason] : {std::pair{3, "fichier *.fbd invalide"}, {5, "fichier *.xdm invalide"}})
            if (backupset::Exists(l[line]) && !backupset::IsPlainFile(l[line])) {
                ShowMessage(refused + reason);
                return;
            }
        const std::string question =
            ShortString(l[0] + MsgBreak + l[1] + MsgBreak + "Récupération des fichiers" + MsgBreak + l[2]);
        if (MessageDlg(question, mtInformation, {mbYes, mbNo}, 0) != mrYes)
            return;

        const std::string& table = l[2];
        TPairFault fault;
        {
            // The table is ours from here to the end; destroyed before its
            // Commit, the replacement leaves the table as it was.
            const std::unique_ptr<dbase::TableReplacement> replacement = backupset::TakeForRestore(table);
            THourGlass hourGlass;
            compresseur->SetInputFile(l[3]);
            compresseur->SetOutputFile(replacement->NewTablePath());
            compresseur->Decompress();
            Reached(TStep::RestoreTableDecompressed);
            compresseur->SetInputFile(l[5]);
            compresseur->SetOutputFile(replacement->NewIndexPath());
            compresseur->Decompress();
            Reached(TStep::RestoreIndexDecompressed);
            fault = backupset::CheckTablePair(replacement->NewTablePath());
            if (fault == TPairFault::pfNone)
                replacement->Commit();
        }
        if (fault == TPairFault::pfTable) {
            ShowMessage(refused + "fichier *.fbd invalide");
            return;
        }
        if (fault == TPairFault::pfIndex) {
            ShowMessage(refused + "fichier *.xdm invalide");
            return;
        }
        ShowMessage(ShortString("RECUPERATION DES FICHIERS" + std::string(MsgBreak) + table + MsgBreak +
                                "effectuée avec succès."));
    } catch (const backupset::ERefused& e) {
        ShowMessage(refused + e.Message());
    }
}
