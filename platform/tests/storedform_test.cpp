#include "StoredForm.h"

#include "Dialogs.h"
#include "Exception.h"
#include "Forms.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "TabbedNotebook.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace storedform;

namespace {

std::vector<std::string>* Log = nullptr;

// A panel that tells when it is made and when its loading ends.
class TLogged : public TPanel {
public:
    explicit TLogged(TComponent* AOwner) : TPanel(AOwner) { Log->push_back("made"); }
    void Loaded() override
    {
        TPanel::Loaded();
        Log->push_back("loaded " + Name() + (HasState(csLoading) ? " (still loading)" : ""));
    }
};

class TLoggedForm : public TForm {
public:
    TLogged* first = nullptr;
    TLogged* second = nullptr;
    TLogged* third = nullptr;
    TPanel* page = new TPanel(this); // stands for a notebook's page
    void Created(TComponent*) { Log->push_back("created"); }
    void Clicked(TComponent*) { throw Exception("raté"); }
};

struct StoredFormLoad : ::testing::Test {
    std::vector<std::string> log;
    TDialogScript script;
    TDialogScript* previous = SetDialogScript(&script);
    TLoggedForm form;
    TFormClass formClass;

    StoredFormLoad()
    {
        Log = &log;
        formClass.Fields = {STORED_FIELD(form, first), STORED_FIELD(form, second), STORED_FIELD(form, third)};
        formClass.Handlers = {{"Created", Handler(form, &TLoggedForm::Created)},
                              {"Clicked", Handler(form, &TLoggedForm::Clicked)}};
        // "Ref" names another component of the form.
        formClass.Apply = [this](TComponent* c, const Prop& p, const TMadeComponents& made) {
            if (std::string(p.name) != "Ref")
                return false;
            const auto it = made.find(Str(p.value));
            log.push_back(c->Name() + " names " + (it != made.end() ? it->second->Name() : "nothing") +
                          (c->HasState(csLoading) ? " while loading" : ""));
            return true;
        };
        formClass.Parent = [this](const std::string& name) -> TWinControl* { return name == "0" ? form.page : nullptr; };
    }
    ~StoredFormLoad() override
    {
        SetDialogScript(previous);
        Log = nullptr;
    }
};

TEST_F(StoredFormLoad, MakesEveryComponentThenAppliesInStoredOrderThenEndsLoading)
{
    const std::vector<StoredComponent> stored = {
        {"form", "TLoggedForm", nullptr, {{"Caption", std::string("Titre")}, {"OnCreate", std::string("Created")}}},
        {"first", "TLogged", "form", {{"Ref", std::string("third")}, {"Caption", std::string("un")}}},
        {"second", "TLogged", "first", {{"Bounds", Bounds{1, 2, 30, 40}}, {"OnClick", std::string("Clicked")}}},
        {"third", "TLogged", "0", {{"Ref", std::string("first")}}},
    };
    Load(form, stored, formClass);
    const std::vector<std::string> want = {
        "made",          "made",          "made", "first names third while loading", "third names first while loading",
        "loaded first", "loaded second", "loaded third",
    };
    EXPECT_EQ(log, want);
    EXPECT_EQ(form.Caption(), "Titre");
    EXPECT_EQ(form.Name(), "");
    EXPECT_EQ(form.first->Name(), "first");
    EXPECT_EQ(form.first->Owner(), &form);
    EXPECT_EQ(form.first->Parent(), &form);
    EXPECT_EQ(form.first->Caption(), "un");
    EXPECT_EQ(form.second->Parent(), form.first);
    EXPECT_EQ(form.second->Left(), 1);
    EXPECT_EQ(form.second->Top(), 2);
    EXPECT_EQ(form.second->Width(), 30);
    EXPECT_EQ(form.second->Height(), 40);
    EXPECT_EQ(form.third->Parent(), form.page);
    EXPECT_FALSE(form.HasState(csLoading));

    // The form's creation handler runs as bound; a control's handler runs
    // through the application, whose error box takes what leaves it.
    log.clear();
    form.DoCreate();
    EXPECT_EQ(log, std::vector<std::string>{"created"});
    form.second->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "raté");
}

TEST_F(StoredFormLoad, ATableTheClassDoesNotKnowIsRefused)
{
    struct Case {
        StoredComponent component;
        const char* message; // nullptr: a handler name that is not there
    };
    const Case cases[] = {
        {{"fourth", "TLogged", "form", {}}, "Unknown stored component fourth"},
        {{"first", "TLogged", "form", {{"Transparence", 1}}}, "Unknown stored property Transparence"},
        {{"first", "TLogged", "nowhere", {}}, "Unknown stored parent nowhere"},
        {{"first", "TLogged", "form", {{"OnClick", std::string("Nope")}}}, nullptr},
    };
    for (const Case& c : cases) {
        TLoggedForm f;
        TFormClass cls = formClass;
        cls.Fields = {STORED_FIELD(f, first)};
        cls.Handlers = {};
        try {
            Load(f, {{"form", "TLoggedForm", nullptr, {}}, c.component}, cls);
            ADD_FAILURE() << c.component.name;
        } catch (const std::out_of_range&) {
            EXPECT_EQ(c.message, nullptr);
        } catch (const std::logic_error& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace

namespace {

TEST(StoredFormProperties, ThePlatformsClassesTakeTheirOwn)
{
    TForm form;
    auto* button = new TSpeedButton(&form);
    auto* notebook = new TTabbedNotebook(&form);
    EXPECT_TRUE(ApplyCommonProperty(button, {"NumGlyphs", 2}));
    EXPECT_EQ(button->NumGlyphs(), 2);
    EXPECT_TRUE(ApplyCommonProperty(notebook, {"HelpContext", 1005}));
    EXPECT_EQ(notebook->HelpContext(), 1005);
    EXPECT_TRUE(ApplyCommonProperty(notebook, {"Pages", std::string("Les élèves|Les livres||Les documents")}));
    ASSERT_EQ(notebook->PageCount(), 4);
    EXPECT_EQ(notebook->PageCaption(0), "Les élèves");
    EXPECT_EQ(notebook->PageCaption(2), "");
    EXPECT_EQ(notebook->PageCaption(3), "Les documents");
    // Each class only its own.
    EXPECT_FALSE(ApplyCommonProperty(notebook, {"NumGlyphs", 2}));
    EXPECT_FALSE(ApplyCommonProperty(button, {"Pages", std::string("a|b")}));
    EXPECT_FALSE(ApplyCommonProperty(&form, {"HelpContext", 1}));
}

} // namespace
