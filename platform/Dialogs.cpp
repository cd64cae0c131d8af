/*
 * Sends each box, beep, file dialog and list one of three ways: to the installed script, to Qt
 * when a QApplication exists, or to a fallback that needs no windows. The script is checked first,
 * so it wins even when windows are available. MessageDlg, ShowMessage and ShowErrorBox fill a
 * TShownBox and leave the choice of way to ShowBox; the other entry points make the same checks
 * themselves.
 */
#include "Dialogs.h"

#include "LineBreaks.h"

#include <QApplication>
#include <QInputDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <stdexcept>

namespace {

// Borrowed, never deleted here: the caller keeps the script alive for as long as it is installed.
TDialogScript* gScript = nullptr;

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* label;
    TModalResult result;
};

// The order here sets the order of the labels, the default button and the answer given without
// windows, whatever order the caller listed the buttons in.
constexpr ButtonInfo kButtons[] = {{mbYes, "&Oui", mrYes}, {mbNo, "&Non", mrNo}, {mbOK, "&OK", mrOK}};

std::string ExecutableName()
{
    // Without an application object the path stays empty, and so does the name.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return QFileInfo(path).fileName().toStdString();
}

// A queued answer is taken even for a one-button box, so a script that queues any must count those
// boxes too. The answer is returned without a check against the allowed results.
TModalResult NextScripted(const TShownBox& box, const std::vector<TModalResult>& allowed)
{
    if (gScript->Buttons.empty()) {
        if (allowed.size() == 1)
            return allowed.front();
        throw std::logic_error("No scripted answer for the box \"" + box.Text + "\"");
    }
    const TModalResult r = gScript->Buttons.front();
    gScript->Buttons.pop_front();
    return r;
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

bool HaveWindows()
{
    // A plain QCoreApplication fails this cast, since widgets need a QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The results run parallel to box.Buttons: entry i is what button i returns.
TModalResult ShowBox(TShownBox box, const std::vector<TModalResult>& results)
{
    box.Lines = TextLines(box.Text);
    const std::string shown = NormalizeLineBreaks(box.Text);
    if (gScript) {
        // Recorded before the answer is looked up, so the box is in the script even when
        // NextScripted throws.
        gScript->Boxes.push_back(box);
        return NextScripted(box, results);
    }
    if (!HaveWindows()) {
        // A command-line tool: the text goes to the error stream.
        std::fprintf(stderr, "%s: %s\n", box.Title.c_str(), shown.c_str());
        // Nobody can answer here, so the first button counts as pressed: a Yes/No question returns
        // mrYes.
        return results.empty() ? mrNone : results.front();
    }
    // A plain box still carries the default type mtInformation, so Plain has to be tested before
    // the icon is chosen.
    QMessageBox mb(box.Plain ? QMessageBox::NoIcon : IconOf(box.Type), QString::fromStdString(box.Title),
                   QString::fromStdString(shown));
    // Keeps Qt from reading markup in the message as rich text.
    mb.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QPushButton*, TModalResult>> map;
    for (std::size_t i = 0; i < box.Buttons.size(); ++i)
        map.emplace_back(mb.addButton(QString::fromStdString(box.Buttons[i]), QMessageBox::AcceptRole), results[i]);
    if (!map.empty())
        mb.setDefaultButton(map.front().first);
    mb.exec();
    for (const auto& [button, result] : map)
        if (mb.clickedButton() == button)
            return result;
    // Reached when no listed button was clicked: a single button still gives its result, several
    // give mrNone.
    return map.size() == 1 ? map.front().second : mrNone;
}

// "Les données|*.dbf|Tous|*.*" -> "Les données (*.dbf);;Tous (*.*)"
QString QtFilter(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Steps through name and pattern pairs; a last name without a pattern is dropped. Qt separates
    // patterns with spaces, so "Images|*.bmp;*.png" becomes "Images (*.bmp *.png)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;");
}

// The dialog adds the default extension to a name typed without one.
std::string WithDefaultExt(const std::string& name, const std::string& ext)
{
    if (ext.empty())
        return name;
    // Only the part after the last slash is searched for a dot: with "dbf", "/data.old/list"
    // becomes "/data.old/list.dbf", though its directory has a dot.
    const auto slash = name.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    return leaf.find('.') == std::string::npos ? name + "." + ext : name;
}

} // namespace

std::string MessageDlgTitle(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return "Avertissement";
    case mtError: return "Erreur";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
    }
    return {};
}

// The help context is ignored. Labels and results are pushed together, which keeps them parallel:
// {mbOK, mbYes} gives "&Oui", "&OK" with results 6, 1.
TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    TShownBox box;
    box.Title = MessageDlgTitle(type);
    box.Text = msg;
    box.Type = type;
    std::vector<TModalResult> results;
    for (const ButtonInfo& b : kButtons)
        if (buttons.Contains(b.button)) {
            box.Buttons.push_back(b.label);
            results.push_back(b.result);
        }
    return ShowBox(box, results);
}

void ShowMessage(const std::string& msg)
{
    TShownBox box;
    box.Title = ExecutableName();
    box.Text = msg;
    box.Plain = true;
    box.Buttons = {"&OK"};
    ShowBox(box, {mrOK});
}

// The type matters only to a script, which records it; Qt has a single beep, and without windows
// nothing sounds.
void MessageBeep(unsigned type)
{
    if (gScript) {
        gScript->Beeps.push_back(type);
        return;
    }
    if (HaveWindows())
        QApplication::beep();
}

bool TOpenDialog::Execute()
{
    if (gScript) {
        // FFileName is recorded before the answer replaces it, so the script sees the name the
        // dialog started with.
        gScript->FileDialogs.push_back({IsSave(), FFilter, FFileName});
        if (gScript->FileNames.empty())
            throw std::logic_error("No scripted file name for a file dialog");
        const std::string name = gScript->FileNames.front();
        gScript->FileNames.pop_front();
        if (name.empty())
            return false;
        // Scripted names get the default extension just as chosen ones do. On a cancel, FFileName
        // keeps its earlier value.
        FFileName = WithDefaultExt(name, FDefaultExt);
        return true;
    }
    if (!HaveWindows())
        return false;
    const QString start = QString::fromStdString(FFileName);
    const QString chosen = IsSave() ? QFileDialog::getSaveFileName(nullptr, QString(), start, QtFilter(FFilter))
                                    : QFileDialog::getOpenFileName(nullptr, QString(), start, QtFilter(FFilter));
    if (chosen.isEmpty())
        return false;
    FFileName = WithDefaultExt(chosen.toStdString(), FDefaultExt);
    return true;
}

int ChooseFromList(const std::string& title, const std::vector<std::string>& items)
{
    if (gScript) {
        if (gScript->Choices.empty())
            throw std::logic_error("No scripted choice for the list \"" + title + "\"");
        // The answer is an item's text, not its index; the first equal item wins.
        const std::string name = gScript->Choices.front();
        gScript->Choices.pop_front();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    if (!HaveWindows() || items.empty())
        return -1;
    QStringList list;
    for (const std::string& s : items)
        list << QString::fromStdString(s);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(nullptr, QString::fromStdString(title), QString(), list, 0, false, &ok);
    return ok ? static_cast<int>(list.indexOf(chosen)) : -1;
}

// Takes its title from the caller, where MessageDlg derives one from the type.
void ShowErrorBox(const std::string& title, const std::string& msg)
{
    TShownBox box;
    box.Title = title;
    box.Text = msg;
    box.Type = mtError;
    box.Buttons = {"&OK"};
    ShowBox(box, {mrOK});
}

// Returning the previous script lets a caller put it back afterwards, so installations can nest.
TDialogScript* SetDialogScript(TDialogScript* script)
{
    TDialogScript* old = gScript;
    gScript = script;
    return old;
}

TDialogScript* DialogScript()
{
    return gScript;
}
