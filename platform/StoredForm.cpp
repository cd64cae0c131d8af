/*
 * Builds a live form from its stored table and gives each component its parent, properties and
 * event handlers. Load runs three passes over the table: make everything, set parents and
 * properties, end loading. The second pass offers each property first to ApplyCommonProperty, then
 * to the form class's own Apply, then to the event names, and a property nobody takes raises an
 * error. The passes share one map from stored name to component, which is complete before the
 * first property is applied.
 */
#include "StoredForm.h"

#include "Application.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "Label.h"
#include "SpeedButton.h"
#include "TabbedNotebook.h"

#include <stdexcept>

namespace storedform {

namespace {

// A notebook's stored pages: their captions separated by "|".
std::vector<std::string> SplitBars(const std::string& s)
{
    // Starting with one empty piece means n bars give n + 1 captions: "A|B" gives two, and "A|"
    // gives "A" and an empty one.
    std::vector<std::string> out(1);
    for (char c : s)
        if (c == '|')
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

} // namespace

// Each cast gives null when the component is of another class, so a branch needs both the name and
// the class to match. A known name on the wrong class therefore ends in false and is passed on to
// the form class. A value stored with another type than the branch reads makes std::get throw
// std::bad_variant_access.
bool ApplyCommonProperty(TComponent* c, const Prop& p)
{
    const std::string name = p.name;
    auto* control = dynamic_cast<TControl*>(c);
    auto* label = dynamic_cast<TLabel*>(c);
    auto* dialog = dynamic_cast<TOpenDialog*>(c);
    auto* form = dynamic_cast<TForm*>(c);
    auto* speedButton = dynamic_cast<TSpeedButton*>(c);
    auto* notebook = dynamic_cast<TTabbedNotebook*>(c);
    if (name == "Bounds" && control) {
        const Bounds b = std::get<Bounds>(p.value);
        control->SetBounds(b.l, b.t, b.w, b.h);
    } else if (name == "Caption" && control) {
        control->SetCaption(Str(p.value));
    } else if (name == "Color" && control) {
        control->SetColor(static_cast<TColor>(Int(p.value)));
    } else if (name == "Font.Color" && control) {
        control->Font().SetColor(static_cast<TColor>(Int(p.value)));
    } else if (name == "Font.Height" && control) {
        control->Font().SetHeight(Int(p.value));
    } else if (name == "Font.Name" && control) {
        control->Font().SetName(Str(p.value));
    } else if (name == "Font.Style" && control) {
        control->Font().SetStyle(static_cast<TFontStyles>(Int(p.value)));
    } else if (name == "ParentFont" && control) {
        control->SetParentFont(Bool(p.value));
    } else if (name == "Align" && control) {
        control->SetAlign(static_cast<TAlign>(Int(p.value)));
    } else if (name == "TabOrder" && dynamic_cast<TWinControl*>(c)) {
        dynamic_cast<TWinControl*>(c)->SetTabOrder(Int(p.value));
    } else if (name == "Hint" && control) {
        control->SetHint(Str(p.value));
    } else if (name == "ShowHint" && control) {
        control->SetShowHint(Bool(p.value));
    } else if (name == "ParentShowHint" && control) {
        control->SetParentShowHint(Bool(p.value));
    } else if (name == "Visible" && control) {
        control->SetVisible(Bool(p.value));
    } else if (name == "Position" && form) {
        form->SetPosition(static_cast<TPosition>(Int(p.value)));
    } else if (name == "Alignment" && label) {
        label->SetAlignment(static_cast<TAlignment>(Int(p.value)));
    } else if (name == "AutoSize" && label) {
        label->SetAutoSize(Bool(p.value));
    } else if (name == "Transparent" && label) {
        label->SetTransparent(Bool(p.value));
    } else if (name == "DefaultExt" && dialog) {
        dialog->SetDefaultExt(Str(p.value));
    } else if (name == "Filter" && dialog) {
        dialog->SetFilter(Str(p.value));
    } else if (name == "NumGlyphs" && speedButton) {
        speedButton->SetNumGlyphs(Int(p.value));
    } else if (name == "HelpContext" && notebook) {
        notebook->SetHelpContext(Int(p.value));
    } else if (name == "Pages" && notebook) {
        // The pages come into being here, so a component whose parent is one of them has to be
        // stored after the notebook.
        notebook->SetPages(SplitBars(Str(p.value)));
    } else if (name == "TabFont.Color" && notebook) {
        notebook->TabFont().SetColor(static_cast<TColor>(Int(p.value)));
    } else if (name == "TabFont.Height" && notebook) {
        notebook->TabFont().SetHeight(Int(p.value));
    } else if (name == "TabFont.Name" && notebook) {
        notebook->TabFont().SetName(Str(p.value));
    } else {
        return false;
    }
    return true;
}

// The handler is moved into the returned closure, which keeps it alive after this call.
// Application is read when the event fires, not when the handler is bound.
TNotifyEvent Dispatched(TNotifyEvent handler)
{
    return [handler = std::move(handler)](TComponent* sender) { Application->Dispatch([&] { handler(sender); }); };
}

namespace {

void ApplyProperty(TForm& form, const TFormClass& formClass, TComponent* c, const Prop& p, const TMadeComponents& made)
{
    // The common properties are tried first, so a form class's Apply sees only what they refused.
    // Apply may be left empty.
    if (ApplyCommonProperty(c, p) || (formClass.Apply && formClass.Apply(c, p, made)))
        return;
    const std::string name = p.name;
    auto* control = dynamic_cast<TControl*>(c);
    // Handlers.at raises std::out_of_range for a handler name the class did not register. Only
    // OnClick is wrapped by Dispatched; the form's own two events get the bare handler.
    if (name == "OnClick" && control)
        control->OnClick = Dispatched(formClass.Handlers.at(Str(p.value)));
    else if (name == "OnCreate")
        form.OnCreate = formClass.Handlers.at(Str(p.value));
    else if (name == "OnPaint")
        form.OnPaint = formClass.Handlers.at(Str(p.value));
    else
        throw std::logic_error("Unknown stored property " + name);
}

TWinControl* ParentNamed(const TFormClass& formClass, const std::string& name, const TMadeComponents& made)
{
    // A component of the form takes precedence over a name that the class's Parent function would
    // resolve.
    if (const auto it = made.find(name); it != made.end())
        return dynamic_cast<TWinControl*>(it->second);
    if (TWinControl* parent = formClass.Parent ? formClass.Parent(name) : nullptr)
        return parent;
    throw std::logic_error("Unknown stored parent " + name);
}

} // namespace

// Stored names have to be unique, since the map keeps one component for each. An empty table does
// nothing, as front() is called only inside the loop.
void Load(TForm& form, const std::vector<StoredComponent>& stored, const TFormClass& formClass)
{
    TMadeComponents made;
    // The map sorts by name, so the stored order is kept separately for the last pass.
    std::vector<TComponent*> order;
    // References to components stored later (data sources) are resolved
    // once every component exists, as a form reader's fixups do.
    for (const StoredComponent& s : stored) {
        TComponent* c = &form;
        // The first entry is recognised by its address. It stands for the form that the caller
        // already made, so it needs no field, yet it enters the map so that others can name it as
        // parent.
        if (&s != &stored.front()) {
            const auto field = formClass.Fields.find(s.name);
            if (field == formClass.Fields.end())
                throw std::logic_error(std::string("Unknown stored component ") + s.name);
            c = field->second(form, s.name);
        }
        c->BeginLoading();
        made[s.name] = c;
        order.push_back(c);
    }
    for (const StoredComponent& s : stored) {
        TComponent* c = made.at(s.name);
        // The parent is set before the component's properties. A parent stored for something that
        // is not a control is ignored without being looked up.
        if (s.parent)
            if (auto* control = dynamic_cast<TControl*>(c))
                control->SetParent(ParentNamed(formClass, s.parent, made));
        for (const Prop& p : s.props)
            ApplyProperty(form, formClass, c, p, made);
    }
    // Loading ends only after the last property of the last component is set, so no component
    // leaves the loading state while another is still incomplete.
    for (TComponent* c : order)
        c->EndLoading();
}

} // namespace storedform
