#pragma once
// What a stored form holds: each component's class, parent and property
// values in stored order. A program's form table is a list of these; the
// loading every form shares and the properties of the platform's own
// classes are here, applied through the setters as a form reader does.
#include "Controls.h"

#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

class TComponent;
class TForm;

namespace storedform {

struct Bounds {
    int l, t, w, h;
};
using Value = std::variant<int, bool, std::string, Bounds>;

struct Prop {
    const char* name;
    Value value;
};

struct StoredComponent {
    const char* name;
    const char* className;
    const char* parent; // nullptr: the form itself, or not visual
    std::vector<Prop> props;
};

inline int Int(const Value& v) { return std::get<int>(v); }
inline bool Bool(const Value& v) { return std::get<bool>(v); }
inline const std::string& Str(const Value& v) { return std::get<std::string>(v); }

// Applies a property of the platform's own classes (bounds, caption, colour,
// font, alignment, tab order, hints, visibility, the form's position,
// labels, file dialogs, a speed button's number of glyphs, a notebook's
// pages, stored as captions separated by "|", and help context); false
// when the property is not one of theirs.
bool ApplyCommonProperty(TComponent* c, const Prop& p);

// An event handler bound from a form: an exception leaving it goes to the
// application's error box, as for every handler the message loop runs.
TNotifyEvent Dispatched(TNotifyEvent handler);

// The components of a form being loaded, by their stored names.
using TMadeComponents = std::map<std::string, TComponent*>;

// Makes a component of the field's class, owned by the form and named as
// stored, into its field of the form.
using TFieldMaker = std::function<TComponent*(TComponent& owner, const std::string& name)>;
template <class T>
TFieldMaker Into(T*& field)
{
    return [&field](TComponent& owner, const std::string& name) -> TComponent* {
        field = new T(&owner);
        field->SetName(name);
        return field;
    };
}
// A form's method as the handler of an event it stores.
template <class F>
TNotifyEvent Handler(F& form, void (F::*method)(TComponent*))
{
    return [&form, method](TComponent* sender) { (form.*method)(sender); };
}

// What one form class adds to the loading that every form shares.
struct TFormClass {
    // The field of each component after the form itself, by stored name.
    std::map<std::string, TFieldMaker> Fields;
    // The form's methods, by the handler names it stores (OnClick of its
    // controls, its own OnCreate and OnPaint).
    std::map<std::string, TNotifyEvent> Handlers;
    // Applies a property of the form's own classes; false when it is not
    // one of theirs. Components stored later exist already, so a property
    // can name one.
    std::function<bool(TComponent* c, const Prop& p, const TMadeComponents& made)> Apply;
    // The parent a stored name stands for when it names no component (a
    // notebook's page); nullptr when it does not know the name.
    std::function<TWinControl*(const std::string& name)> Parent;
};

// Loads the form: the first stored component is the form itself. Every
// component is made and starts loading, then each takes its parent and its
// properties in stored order, then each ends loading (its Loaded), in the
// same order. An unknown component, property or handler raises
// std::logic_error or std::out_of_range: the table and the class disagree.
void Load(TForm& form, const std::vector<StoredComponent>& stored, const TFormClass& formClass);

} // namespace storedform

// The form's field of the same name as the member: STORED_FIELD(f, Panel1).
#define STORED_FIELD(form, member) {#member, storedform::Into((form).member)}
