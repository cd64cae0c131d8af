#pragma once
// The main window of the duplicate remover: the pupils, books and documents
// tables of the current base on three notebook pages, the commands that
// remove duplicate records and compact a table, and the two that change
// which table files are shown.
#include "BalloonHint.h"
#include "Custbtn.h"
#include "DBNavigator.h"
#include "DBText.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Edit.h"
#include "Field.h"
#include "Forms.h"
#include "Label.h"
#include "Panel.h"
#include "TablPack.h"
#include "TabbedNotebook.h"
#include "Toggler.h"

#include <string>

class Tdouble : public TForm {
public:
    explicit Tdouble(TComponent* AOwner = nullptr);

    TTabbedNotebook* Notebook = nullptr;
    TDBText* nomeleve = nullptr;
    TDBText* DBText5 = nullptr;
    TDBText* DBText6 = nullptr;
    TDBNavigator* DBNavigator2 = nullptr;
    TDBText* titrelivres = nullptr;
    TDBText* Auteurlivres = nullptr;
    TDBText* editeurlivres = nullptr;
    TDBNavigator* Navilivres = nullptr;
    TDBText* sujetdoc = nullptr;
    TDBText* DBText2 = nullptr;
    TDBText* DBText3 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TEdit* motnoir = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* baseencours = nullptr;
    TLEDRadioButton* automatic = nullptr;
    TLEDRadioButton* Manuel = nullptr;
    TShadowButton* btnautrelivre = nullptr;
    TShadowButton* btnuneautre = nullptr;
    TShadowButton* Btnsupprim = nullptr;
    TShadowButton* Btncompak = nullptr;
    TTablePack* Talivres = nullptr;
    TStringField* TalivresTITRE = nullptr;
    TStringField* TalivresAUTEUR = nullptr;
    TStringField* TalivresEDITEUR = nullptr;
    TDataSource* Datalivres = nullptr;
    TTablePack* Tadoc = nullptr;
    TStringField* TadocSUJET = nullptr;
    TStringField* TadocDOCUMENT = nullptr;
    TStringField* TadocNUMERO = nullptr;
    TDataSource* Datadoc = nullptr;
    TTablePack* Taeleve = nullptr;
    TStringField* TaeleveNOM = nullptr;
    TStringField* TaelevePRENOM = nullptr;
    TStringField* TaeleveCLASSE = nullptr;
    TDataSource* Dataeleve = nullptr;
    TBalloonHint* BalloonHint1 = nullptr;
    TOpenDialog* OpenDialog = nullptr;

    std::string Lenom(const std::string& chemin);
    void compakune(const std::string& nomfich, TTablePack* table);
    void supprimun();
    void supprimdoc();
    void supprimelev();
    void FormCreate(TComponent* Sender);
    void btnautrelivreClick(TComponent* Sender);
    void btnuneautreClick(TComponent* Sender);
    void BtncompakClick(TComponent* Sender);
    void BtnsupprimClick(TComponent* Sender);
    void changedebase();

    // Whether a command (Supprimer, Compacter) is running.
    bool Busy() const { return FBusy; }

private:
    bool FBusy = false;
};

extern Tdouble* double_;

// Creates double_ from its stored form, then runs its OnCreate.
void CreateDouble();
// Builds the window's components from the stored form and binds its events.
void LoadStoredForm(Tdouble& form);

class TIcon;

// The program's icon (its MAINICON): 32 x 32, 16 colours.
void DrawMainIcon(TIcon& icon);
// The shadow buttons' stored face picture: 80 x 56, 256 colours.
void DrawFacePicture(TBitmap& bitmap);
