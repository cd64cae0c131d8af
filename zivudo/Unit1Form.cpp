// The stored form of TForm1: its components in the order the form creates
// them, each with its property values in stored order, applied through the
// components' own setters as a form reader does.
#include "Unit1.h"

#include "StoredControls.h"
#include "StoredForm.h"

#include <string>
#include <vector>

namespace {

using namespace storedform;

// Typed as a plain int so that it sits in a property value like the literal 0 that stands for no
// style in the other entries.
const int FontBold = fsBold;

// The four table choices share their look.
std::vector<Prop> Led(Bounds b, const char* caption, bool checked, int tab)
{
    // Only the position, caption, initial mark and tab position differ: Led({16, 112, 121, 17},
    // "Les livres", false, 2) gives an unmarked choice at left 16, top 112. One call alone passes
    // true, so quelnom finds a table chosen as soon as the window is loaded. The black set here
    // lasts until FormCreate gives the captions the base's own text colour.
    return {{"Bounds", b},
            {"Caption", std::string(caption)},
            {"Checked", checked},
            {"Font.Color", static_cast<int>(clBlack)},
            {"Font.Height", -19},
            {"Font.Name", std::string("Arial")},
            {"Font.Style", FontBold},
            {"ParentFont", false},
            {"TabOrder", tab}};
}

// Each entry gives a component's name, its class, its parent's name and its properties. A parent
// stands before its children: Form1, then Panel1, then the buttons on it. The dialogs and the hint
// have no parent. Component names and event values are plain strings that must match the Fields
// and Handlers lists in LoadStoredForm, so renaming one means changing both places.
const std::vector<StoredComponent>& StoredForm()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid. Bounds are left, top, width, height: the bottom bar at top 261 with height 41
    // ends at 302. TabOrder runs from 0 to 7 in the order Form1's children are listed, so a child
    // inserted between them shifts the numbers after it. The captions "Form1" and "nombas" show
    // only until FormCreate replaces them.
    static const std::vector<StoredComponent> form = {
        {"Form1", "TForm1", nullptr,
         {{"Bounds", Bounds{123, 145, 397, 329}},
          {"Caption", std::string("Form1")},
          {"Color", 10930928},
          {"Font.Color", static_cast<int>(clWindowText)},
          {"Font.Height", -13},
          {"Font.Name", std::string("System")},
          {"Font.Style", 0},
          {"OnCreate", std::string("FormCreate")},
          {"OnPaint", std::string("FormPaint")}}},
        {"Panel1", "TPanel", "Form1", {{"Bounds", Bounds{0, 0, 389, 41}}, {"Align", static_cast<int>(alTop)}, {"TabOrder", 0}}},
        {"btnquitte", "TSpeedButton", "Panel1",
         {{"Bounds", Bounds{52, 8, 25, 25}},
          {"Hint", std::string("Quitter")},
          {"Glyph", std::string("door")},
          {"NumGlyphs", 2},
          {"ParentShowHint", false},
          {"ShowHint", true},
          {"OnClick", std::string("btnquitteClick")}}},
        {"btnchangebase", "TSpeedButton", "Panel1",
         {{"Bounds", Bounds{12, 8, 25, 25}},
          {"Hint", std::string("Ouvrir une autre\r\nBASE de QIR11")},
          {"Glyph", std::string("book")},
          {"NumGlyphs", 2},
          {"ParentShowHint", false},
          {"ShowHint", true},
          {"OnClick", std::string("btnchangebaseClick")}}},
        {"nombas", "TLabel", "Panel1",
         {{"Bounds", Bounds{88, 12, 297, 14}},
          {"Alignment", static_cast<int>(taCenter)},
          {"AutoSize", false},
          {"Caption", std::string("nombas")},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -11},
          {"Font.Name", std::string("Arial")},
          {"Font.Style", FontBold},
          {"ParentFont", false}}},
        {"ledeleve", "TLEDRadioButton", "Form1", Led({16, 64, 129, 17}, "Les élèves", true, 1)},
        {"ledlivre", "TLEDRadioButton", "Form1", Led({16, 112, 121, 17}, "Les livres", false, 2)},
        {"leddocument", "TLEDRadioButton", "Form1", Led({16, 160, 169, 17}, "Les documents", false, 3)},
        {"compresseur", "Tlzrw1", "Form1",
         {{"Bounds", Bounds{0, 261, 389, 41}},
          {"Align", static_cast<int>(alBottom)},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -11},
          {"Font.Name", std::string("Arial")},
          {"Font.Style", 0},
          {"ParentFont", false},
          {"TabOrder", 4}}},
        {"sauvegarde", "TShadowButton", "Form1",
         {{"Bounds", Bounds{232, 108, 109, 33}},
          {"Caption", std::string("Sauvegarde")},
          {"TabOrder", 5},
          {"OnClick", std::string("sauvegardeClick")}}},
        {"recuperation", "TShadowButton", "Form1",
         {{"Bounds", Bounds{228, 192, 109, 33}},
          {"Caption", std::string("Récupération")},
          {"TabOrder", 6},
          {"OnClick", std::string("recuperationClick")}}},
        {"ledlecteur", "TLEDRadioButton", "Form1", Led({16, 208, 177, 17}, "Les lecteurs", false, 7)},
        {"BalloonHint1", "TBalloonHint", nullptr,
         {{"BorderColor", static_cast<int>(clBlack)},
          {"Color", 8454143},
          {"Font.Color", static_cast<int>(clWindowText)},
          {"Font.Height", -13},
          {"Font.Name", std::string("System")},
          {"Font.Style", 0},
          {"MaxWidth", -4},
          {"Behavior", static_cast<int>(BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}))},
          {"Position", static_cast<int>(bpAboveRight)},
          {"ShadowDepth", 8},
          {"Shape", static_cast<int>(bsRoundRect)},
          {"Active", true}}},
        {"SaveDialogue", "TSaveDialog", nullptr,
         {{"DefaultExt", std::string("qir")}, {"Filter", std::string("Sauvegarde QIR11|*.qir")}}},
        {"dialogue", "TOpenDialog", nullptr,
         {{"DefaultExt", std::string("qir")}, {"Filter", std::string("Sauvegarde QIR11|*.qir")}}},
    };
    return form;
}

// The control set's properties, and the speed buttons' pictures, drawn by
// the program.
bool ApplyOwn(TComponent* c, const Prop& p)
{
    // The control set has first call on every property; only what it does not take is tried as a
    // picture below.
    if (ApplyControlSetProperty(c, p))
        return true;
    auto* button = dynamic_cast<TSpeedButton*>(c);
    // False tells the caller that the property was not applied here. The cast gives null for a
    // component of another class, so a Glyph on anything but a speed button ends here too.
    if (!button || std::string(p.name) != "Glyph")
        return false;
    TBitmap glyph;
    // Any value other than "door" gets the book, so a third picture needs its own branch here.
    // Both drawings are 32 x 16, which the table's NumGlyphs of 2 splits into two images of 16 x
    // 16.
    if (Str(p.value) == "door")
        DrawDoorGlyph(glyph);
    else
        DrawBookGlyph(glyph);
    button->SetGlyph(&glyph);
    return true;
}

} // namespace

// Must run before FormCreate, which uses nombas, Panel1 and the buttons without testing them;
// CreateForm1 keeps that order by calling DoCreate afterwards.
void LoadStoredForm(TForm1& f)
{
    TFormClass form;
    // Ties each stored name to the member of the same name. These members start as nullptr, so a
    // component added to the table needs a line here before the form's code can reach it.
    form.Fields = {
        STORED_FIELD(f, Panel1),       STORED_FIELD(f, btnquitte),    STORED_FIELD(f, btnchangebase),
        STORED_FIELD(f, nombas),       STORED_FIELD(f, ledeleve),     STORED_FIELD(f, ledlivre),
        STORED_FIELD(f, leddocument),  STORED_FIELD(f, compresseur),  STORED_FIELD(f, sauvegarde),
        STORED_FIELD(f, recuperation), STORED_FIELD(f, ledlecteur),   STORED_FIELD(f, BalloonHint1),
        STORED_FIELD(f, SaveDialogue), STORED_FIELD(f, dialogue),
    };
    // The keys are the strings that the OnCreate, OnPaint and OnClick properties hold.
    // FormCloseQuery is absent because the constructor binds it directly.
    form.Handlers = {
        {"FormCreate", Handler(f, &TForm1::FormCreate)},
        {"btnquitteClick", Handler(f, &TForm1::btnquitteClick)},
        {"btnchangebaseClick", Handler(f, &TForm1::btnchangebaseClick)},
        {"FormPaint", Handler(f, &TForm1::FormPaint)},
        {"sauvegardeClick", Handler(f, &TForm1::sauvegardeClick)},
        {"recuperationClick", Handler(f, &TForm1::recuperationClick)},
    };
    // The components already made are ignored, since no property in this table refers to another
    // component.
    form.Apply = [](TComponent* c, const Prop& p, const TMadeComponents&) { return ApplyOwn(c, p); };
    Load(f, StoredForm(), form);
}
