// The stored form of TForm1: its components in the order the form creates
// them, each with its property values in stored order, applied through the
// components' own setters as a form reader does.
#include "Unit1.h"

#include "Application.h"
#include "StoredForm.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <variant>
#include <vector>

namespace {

using namespace storedform;

const int FontBold = fsBold;

const std::vector<StoredComponent>& StoredForm()
{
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
        {"ledeleve", "TLEDRadioButton", "Form1",
         {{"Bounds", Bounds{16, 64, 129, 17}},
          {"Caption", std::string("Les élèves")},
          {"Checked", true},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -19},
          {"Font.Name", std::string("Arial")},
          {"Font.Style", FontBold},
          {"ParentFont", false},
          {"TabOrder", 1}}},
        {"ledlivre", "TLEDRadioButton", "Form1",
         {{"Bounds", Bounds{16, 112, 121, 17}},
          {"Caption", std::string("Les livres")},
          {"Checked", false},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -19},
          {"Font.Name", std::string("Arial")},
          {"Font.Style", FontBold},
          {"ParentFont", false},
          {"TabOrder", 2}}},
        {"leddocument", "TLEDRadioButton", "Form1",
         {{"Bounds", Bounds{16, 160, 169, 17}},
          {"Caption", std::string("Les documents")},
          {"Checked", false},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -19},
          {"Font.Name", std::string("Arial")},
          {"Font.Style", FontBold},
          {"ParentFont", false},
          {"TabOrder", 3}}},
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
        {"ledlecteur", "TLEDRadioButton", "Form1",
         {{"Bounds", Bounds{16, 208, 177, 17}},
          {"Caption", std::string("Les lecteurs")},
          {"Checked", false},
          {"Font.Color", static_cast<int>(clBlack)},
          {"Font.Height", -19},
          {"Font.Name", std::string("Arial")},
          {"Font.Style", FontBold},
          {"ParentFont", false},
          {"TabOrder", 7}}},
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

// Creates the component of the given class into its field of the form.
TComponent* CreateComponent(TForm1& f, const StoredComponent& s)
{
    const std::string n = s.name;
    auto make = [&](auto*& field) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
        field = new T(&f);
        field->SetName(n);
        return static_cast<TComponent*>(field);
    };
    if (n == "Form1")
        return &f;
    if (n == "Panel1") return make(f.Panel1);
    if (n == "btnquitte") return make(f.btnquitte);
    if (n == "btnchangebase") return make(f.btnchangebase);
    if (n == "nombas") return make(f.nombas);
    if (n == "ledeleve") return make(f.ledeleve);
    if (n == "ledlivre") return make(f.ledlivre);
    if (n == "leddocument") return make(f.leddocument);
    if (n == "compresseur") return make(f.compresseur);
    if (n == "sauvegarde") return make(f.sauvegarde);
    if (n == "recuperation") return make(f.recuperation);
    if (n == "ledlecteur") return make(f.ledlecteur);
    if (n == "BalloonHint1") return make(f.BalloonHint1);
    if (n == "SaveDialogue") return make(f.SaveDialogue);
    if (n == "dialogue") return make(f.dialogue);
    throw std::logic_error("Unknown stored component " + n);
}

TNotifyEvent Method(TForm1& f, const std::string& name)
{
    using M = void (TForm1::*)(TComponent*);
    static const std::map<std::string, M> methods = {
        {"FormCreate", &TForm1::FormCreate},           {"btnquitteClick", &TForm1::btnquitteClick},
        {"btnchangebaseClick", &TForm1::btnchangebaseClick}, {"FormPaint", &TForm1::FormPaint},
        {"sauvegardeClick", &TForm1::sauvegardeClick},  {"recuperationClick", &TForm1::recuperationClick},
    };
    const M m = methods.at(name);
    return [&f, m](TComponent* sender) { (f.*m)(sender); };
}


void Apply(TForm1& f, TComponent* c, const Prop& p)
{
    const std::string name = p.name;
    auto* control = dynamic_cast<TControl*>(c);
    if (ApplyCommonProperty(c, p) || ApplyBalloonHintProperty(c, p))
        return;
    if (name == "Glyph" && dynamic_cast<TSpeedButton*>(c)) {
        TBitmap glyph;
        if (Str(p.value) == "door")
            DrawDoorGlyph(glyph);
        else
            DrawBookGlyph(glyph);
        dynamic_cast<TSpeedButton*>(c)->SetGlyph(&glyph);
    } else if (name == "NumGlyphs" && dynamic_cast<TSpeedButton*>(c)) {
        dynamic_cast<TSpeedButton*>(c)->SetNumGlyphs(Int(p.value));
    } else if (name == "Checked" && dynamic_cast<TLEDRadioButton*>(c)) {
        dynamic_cast<TLEDRadioButton*>(c)->SetChecked(Bool(p.value));
    } else if (name == "OnClick" && control) {
        control->OnClick = Dispatched(Method(f, Str(p.value)));
    } else if (name == "OnCreate") {
        f.OnCreate = Method(f, Str(p.value));
    } else if (name == "OnPaint") {
        f.OnPaint = Method(f, Str(p.value));
    } else {
        throw std::logic_error("Unknown stored property " + name);
    }
}

} // namespace

void LoadStoredForm(TForm1& form)
{
    std::map<std::string, TComponent*> made;
    std::vector<TComponent*> order;
    for (const StoredComponent& s : StoredForm()) {
        TComponent* c = CreateComponent(form, s);
        c->BeginLoading();
        if (s.parent)
            if (auto* control = dynamic_cast<TControl*>(c))
                control->SetParent(dynamic_cast<TWinControl*>(made.at(s.parent)));
        for (const Prop& p : s.props)
            Apply(form, c, p);
        made[s.name] = c;
        order.push_back(c);
    }
    for (TComponent* c : order)
        c->EndLoading();
}
