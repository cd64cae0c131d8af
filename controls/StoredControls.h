#pragma once
// The stored properties of the control set's classes beyond those that
// storedform::ApplyCommonProperty gives every control: an LED radio
// button's Checked, a balloon hint's settings.
#include "StoredForm.h"

class TComponent;

// false when neither the component nor the property is one of these.
bool ApplyControlSetProperty(TComponent* c, const storedform::Prop& p);
