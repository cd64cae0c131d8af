#include "Doubles.h"

#include "Application.h"
#include "DuplicateScan.h"
#include "Exception.h"
#include "IniFiles.h"
#include "Qirsyst.h"
#include "Screen.h"
#include "SysUtils.h"

#include <array>
#include <chrono>

Tdouble* double_ = nullptr;

namespace {

const char* const kCheminTropLong = "Chemin de la table trop long (plus de 255 caractères)";

void Messa(const std::string& heading, const std::string& line1, const std::string& line2)
{
    TQirText h{}, l1{}, l2{};
    ToQirText(heading, h);
    ToQirText(line1, l1);
    ToQirText(line2, l2);
    AFFMESSA(h, l1, l2);
}

// The conversion of a colour value: the whole text must be an integer.
int ColourValue(const std::string& text)
{
    try {
        return StrToInt(text);
    } catch (const Exception&) {
        throw Exception("'" + text + "' n'est pas une valeur entière correcte");
    }
}

// One command at a time. The flag refuses a press that reaches the window
// through the messages a command lets run; at the end the presses made
// meanwhile are thrown away, so that none starts a command afterwards.
struct Command {
    explicit Command(bool& busy) : flag(busy) { flag = true; }
    ~Command()
    {
        try {
            Application->DiscardInput();
        } catch (...) {
        }
        flag = false;
    }
    bool& flag;
};

// Deletes the duplicates of a page's table: of the whole table, or only the
// later equals of its current record. The page's first data text shows how
// far the scan is, at most every 50 ms; nothing else repaints meanwhile.
void SupprimeDoubles(Tdouble& f, TTable& table, const std::array<TStringField*, 3>& keys, TDBText& progress,
                     bool whole)
{
    TDuplicateScan scan(table, keys);
    scan.ProgressInterval = std::chrono::milliseconds(50);
    scan.OnProgress = [&] { progress.Refresh(); };
    scan.OnDuplicate = [&] {
        if (f.automatic->Checked())
            return true;
        Screen->SetCursor(crDefault);
        // The page's data texts show the record in question.
        table.EnableControls();
        const TModalResult r = MessageDlg("Supprimer l'enregistrement?", mtInformation, {mbYes, mbNo}, 0);
        table.DisableControls();
        Screen->SetCursor(crHourGlass);
        return r == mrYes;
    };
    if (whole)
        scan.Run();
    else
        scan.RunFromCurrent();
}

} // namespace

Tdouble::Tdouble(TComponent* AOwner) : TForm(AOwner) {}

void CreateDouble()
{
    double_ = new Tdouble(nullptr);
    LoadStoredForm(*double_);
    double_->DoCreate();
}

// The file-name part of a path. Both separators count: paths of this
// system use "/", those of the library product "\".
std::string Tdouble::Lenom(const std::string& chemin)
{
    std::string::size_type sep = std::string::npos;
    for (std::string::size_type i = 0; i + 1 < chemin.size(); ++i)
        if (chemin[i] == '\\' || chemin[i] == '/')
            sep = i;
    return sep == std::string::npos ? chemin : chemin.substr(sep + 1);
}

void Tdouble::compakune(const std::string& nomfich, TTablePack* table)
{
    if (FBusy)
        return;
    if (nomfich.empty()) {
        ShowMessage(kCheminTropLong);
        return;
    }
    Command commande(FBusy);
    {
        THourGlass sablier;
        Application->DiscardInput();
        try {
            table->Close();
            table->SetTableName(nomfich);
            table->Open();
            table->Pack();
            table->Close();
        } catch (const std::exception& e) {
            Screen->SetCursor(crDefault);
            MessageDlg(e.what(), mtError, {mbOK}, 0);
            // The pack leaves the file whole when it fails: show it again
            // rather than leave the page empty.
            if (!table->Active()) {
                try {
                    table->Open();
                } catch (const std::exception&) {
                }
            }
            return;
        }
    }
    ShowMessage("Compactage réussi");
    table->Open();
}

void Tdouble::supprimun()
{
    SupprimeDoubles(*this, *Talivres, {TalivresTITRE, TalivresAUTEUR, TalivresEDITEUR}, *titrelivres, false);
}

void Tdouble::supprimdoc()
{
    SupprimeDoubles(*this, *Tadoc, {TadocSUJET, TadocDOCUMENT, TadocNUMERO}, *sujetdoc, false);
}

void Tdouble::supprimelev()
{
    SupprimeDoubles(*this, *Taeleve, {TaeleveNOM, TaelevePRENOM, TaeleveCLASSE}, *nomeleve, false);
}

void Tdouble::FormCreate(TComponent*)
{
    SetCaption(Qir(VERSIONETNOM));
    int couleur1, couleur2, couleur3, couleur4;
    {
        const TIniFile ini(Qir(QUELDIR) + "QIR2.INI");
        couleur1 = ColourValue(ini.ReadString("General", "couleur1", "15007485"));
        couleur3 = ColourValue(ini.ReadString("General", "couleur3", "15007485"));
        couleur4 = ColourValue(ini.ReadString("General", "couleur4", "15007485"));
        couleur2 = ColourValue(ini.ReadString("General", "couleur2", "15007485"));
    }
    SetColor(static_cast<TColor>(couleur2));
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* p = dynamic_cast<TPanel*>(c)) {
            p->SetColor(static_cast<TColor>(couleur4));
        } else if (auto* t = dynamic_cast<TDBText*>(c)) {
            t->Font().SetColor(static_cast<TColor>(couleur1));
            t->SetColor(static_cast<TColor>(couleur3));
        } else if (auto* l = dynamic_cast<TLabel*>(c)) {
            l->Font().SetColor(static_cast<TColor>(couleur1));
        } else if (auto* led = dynamic_cast<TLEDRadioButton*>(c)) {
            led->SetUnlitColor(static_cast<TColor>(couleur3));
            led->SetLitColor(static_cast<TColor>(couleur4));
            led->SetColor(static_cast<TColor>(couleur3));
            led->Font().SetColor(static_cast<TColor>(couleur1));
        } else if (auto* b = dynamic_cast<TShadowButton*>(c)) {
            b->Font().SetColor(static_cast<TColor>(couleur1));
            b->SetShadowColor(static_cast<TColor>(couleur4));
        }
    }
    changedebase();
}

void Tdouble::btnautrelivreClick(TComponent*)
{
    if (FBusy)
        return;
    AFFCHOIX();
    changedebase();
}

void Tdouble::btnuneautreClick(TComponent*)
{
    if (FBusy)
        return;
    TTablePack* table;
    const char* prefixe;
    const char* ligne2;
    switch (Notebook->PageIndex()) {
    case 0:
        table = Taeleve, prefixe = "Les Elèves - ", ligne2 = "une base ELEVE";
        break;
    case 1:
        table = Talivres, prefixe = "Les Livres - ", ligne2 = "une base LIVRE";
        break;
    case 2:
        table = Tadoc, prefixe = "Les Documents - ", ligne2 = "une base DOCUMENT";
        break;
    default:
        return;
    }
    if (OpenDialog->Execute()) {
        table->Close();
        table->SetTableName(OpenDialog->FileName());
        motnoir->SetText(OpenDialog->FileName());
        table->Open();
        baseencours->SetCaption(ShortConcat(prefixe, Lenom(OpenDialog->FileName())));
    } else {
        Messa("Ouverture d'une base", "Ce n'est pas", ligne2);
    }
}

void Tdouble::BtncompakClick(TComponent*)
{
    if (FBusy)
        return;
    switch (Notebook->PageIndex()) {
    case 0:
        compakune(Qir(BASEELEV), Taeleve);
        break;
    case 1:
        compakune(Qir(BASELIVR), Talivres);
        break;
    case 2:
        compakune(Qir(BASEDOC), Tadoc);
        break;
    default:
        break;
    }
}

void Tdouble::BtnsupprimClick(TComponent*)
{
    if (FBusy)
        return;
    Command commande(FBusy);
    THourGlass sablier;
    Application->DiscardInput();
    switch (Notebook->PageIndex()) {
    case 1:
        SupprimeDoubles(*this, *Talivres, {TalivresTITRE, TalivresAUTEUR, TalivresEDITEUR}, *titrelivres, true);
        break;
    case 2:
        SupprimeDoubles(*this, *Tadoc, {TadocSUJET, TadocDOCUMENT, TadocNUMERO}, *sujetdoc, true);
        break;
    default:
        break;
    }
}

void Tdouble::changedebase()
{
    for (const auto& [table, path] : {std::pair{Talivres, &BASELIVR}, {Tadoc, &BASEDOC}, {Taeleve, &BASEELEV}}) {
        table->Close();
        const std::string nom = Qir(path);
        table->SetTableName(nom);
        // The library gives no path that its area cannot hold: the page
        // stays empty, and the user is told why.
        if (nom.empty())
            ShowMessage(kCheminTropLong);
        else
            table->Open();
    }
    baseencours->SetCaption(Qir(NOMBASE));
}
