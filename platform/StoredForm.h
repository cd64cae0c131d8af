#pragma once
// What a stored form holds: each component's class, parent and property
// values in stored order. A program's form table is a list of these; the
// properties every control shares are applied here, through the setters.
#include "Controls.h"

#include <string>
#include <variant>
#include <vector>

class TComponent;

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
// labels, file dialogs);
// false when the property is not one of theirs.
bool ApplyCommonProperty(TComponent* c, const Prop& p);

// An event handler bound from a form: an exception leaving it goes to the
// application's error box, as for every handler the message loop runs.
TNotifyEvent Dispatched(TNotifyEvent handler);

} // namespace storedform
