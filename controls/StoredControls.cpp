/*
 * Tries the balloon hint's properties first, then an LED radio button's Checked, and tells the
 * caller whether either took it.
 */
#include "StoredControls.h"

#include "BalloonHint.h"
#include "Toggler.h"

bool ApplyControlSetProperty(TComponent* c, const storedform::Prop& p)
{
    if (ApplyBalloonHintProperty(c, p))
        return true;
    auto* led = dynamic_cast<TLEDRadioButton*>(c);
    if (led && std::string(p.name) == "Checked") {
        led->SetChecked(storedform::Bool(p.value));
        return true;
    }
    return false;
}
