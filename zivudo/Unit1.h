#pragma once
// The main window of the backup program: the table to save, the backup and
// restore commands, the compression component's status bar, and two small
// buttons to quit and to choose another base.
#include "BackupSet.h"
#include "BalloonHint.h"
#include "Bitmap.h"
#include "Custbtn.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Label.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "Toggler.h"
#include "lzrw1.h"

#include <functional>
#include <string>

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner = nullptr);

    TPanel* Panel1 = nullptr;
    TSpeedButton* btnquitte = nullptr;
    TSpeedButton* btnchangebase = nullptr;
    TBalloonHint* BalloonHint1 = nullptr;
    TLabel* nombas = nullptr;
    TLEDRadioButton* ledeleve = nullptr;
    TLEDRadioButton* ledlivre = nullptr;
    TLEDRadioButton* leddocument = nullptr;
    Tlzrw1* compresseur = nullptr;
    TSaveDialog* SaveDialogue = nullptr;
    TShadowButton* sauvegarde = nullptr;
    TShadowButton* recuperation = nullptr;
    TOpenDialog* dialogue = nullptr;
    TLEDRadioButton* ledlecteur = nullptr;

    void FormCreate(TComponent* Sender);
    void btnquitteClick(TComponent* Sender);
    void btnchangebaseClick(TComponent* Sender);
    void FormPaint(TComponent* Sender);
    void sauvegardeClick(TComponent* Sender);
    std::string quelnom();
    void recuperationClick(TComponent* Sender);

    // Refuses to close while an operation runs; the window closes when it ends.
    void FormCloseQuery(TComponent* Sender, bool& CanClose);

    // Whether a backup or restore is running.
    bool Busy() const { return FBusy; }

private:
    friend void LoadStoredForm(TForm1& form);
    // One backup or restore at a time; its errors go to the error box
    // before a close asked for meanwhile is carried out.
    void RunOperation(const std::function<void()>& operation);
    void Backup();
    void Restore();
    bool DescriptorNameSound(const std::string& descriptor, const backupset::Lines& lines);
    bool FBusy = false;
    bool FCloseWanted = false;
};

extern TForm1* Form1;
// The background picture, nullptr when "Fond.bmp" could not be loaded.
extern TBitmap* fond;

// Creates Form1 from its stored form, then runs its OnCreate.
void CreateForm1();
// Builds the window's components from the stored form and binds its events.
void LoadStoredForm(TForm1& form);

class TIcon;

// The program's icon (its MAINICON): 32 x 32, 16 colours.
void DrawMainIcon(TIcon& icon);

// The speed buttons' pictures: normal and greyed images side by side, 32 x 16.
void DrawDoorGlyph(TBitmap& bitmap);
void DrawBookGlyph(TBitmap& bitmap);
