#pragma once
// Message boxes, beeps and the file dialogs, as the class library offers
// them. A user sees real Qt dialogs; a test installs a TDialogScript first:
// every box, beep and file dialog is then recorded, and the answers come
// from its queues instead of a user.
#include "Component.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtn { mbYes, mbNo, mbOK };

// A set of buttons, shown in the order Yes, No, OK.
class TMsgDlgButtons {
public:
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            FBits |= 1u << b;
    }
    bool Contains(TMsgDlgBtn b) const { return (FBits & (1u << b)) != 0; }

private:
    unsigned FBits = 0;
};

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOK = 1;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// The exclamation sound of MessageBeep.
constexpr unsigned MB_ICONEXCLAMATION = 0x30;

// A box titled after its type ("Information", "Erreur", ...), with the
// buttons "&Oui", "&Non", "&OK"; returns the button chosen.
TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// A plain box with one OK button, titled with the executable's file name.
void ShowMessage(const std::string& msg);
void MessageBeep(unsigned type);

// A modal list to pick one item from; the index chosen, -1 when the user
// cancels. Scripted: the next of the script's Choices names the item (an
// empty or unknown name cancels).
int ChooseFromList(const std::string& title, const std::vector<std::string>& items);
// The application's error box: the message under the given title, one OK button.
void ShowErrorBox(const std::string& title, const std::string& msg);

// Title of a message box of that type.
std::string MessageDlgTitle(TMsgDlgType type);

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // "Name|pattern|Name|pattern...", like "Les données|*.dbf|Tous|*.*".
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& value) { FFilter = value; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& value) { FFileName = value; }
    // Extension added (after a ".") to a chosen name that has none.
    const std::string& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& value) { FDefaultExt = value; }
    // Shows the dialog; true when the user chose a file (FileName holds it).
    bool Execute();

protected:
    virtual bool IsSave() const { return false; }

private:
    std::string FFilter;
    std::string FFileName;
    std::string FDefaultExt;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSave() const override { return true; }
};

// What a test sees and scripts.
struct TShownBox {
    std::string Title;
    std::string Text;
    std::vector<std::string> Lines;   // the text's lines as the box shows them
    std::vector<std::string> Buttons; // labels, in display order
    TMsgDlgType Type = mtInformation;
    bool Plain = false;               // ShowMessage's box
};

struct TShownFileDialog {
    bool Save = false;
    std::string Filter;
    std::string FileName; // the name it was opened with
};

class TDialogScript {
public:
    // Answers, taken in order. A box with only an OK button needs none.
    std::deque<TModalResult> Buttons;
    // Names for open and save dialogs; an empty name cancels the dialog.
    std::deque<std::string> FileNames;
    // Free answers for other dialogs of the program (e.g. a choice list).
    std::deque<std::string> Choices;

    std::vector<TShownBox> Boxes;
    std::vector<unsigned> Beeps;
    std::vector<TShownFileDialog> FileDialogs;
};

// Installs the script (nullptr: back to real dialogs); returns the old one.
TDialogScript* SetDialogScript(TDialogScript* script);
TDialogScript* DialogScript();
