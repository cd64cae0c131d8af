/*
 * Holds the settings of a balloon hint and makes them the application's live ones. The base
 * constructor fills the record through its own setters, so the defaults pass the same checks for
 * screen width and optional system functions as later values. TBalloonHint then publishes the
 * address of its record in ActiveBalloonProps and swaps the application's hint window class.
 * ApplyBalloonHintProperty feeds stored values into the same setters by name.
 */
#include "BalloonHint.h"

#include "Application.h"
#include "BalloonHintWindow.h"
#include "Screen.h"

#include <cstdlib>
#include <string>

TBalloonBase::TBalloonBase(TComponent* AOwner) : TComponent(AOwner)
{
    // The font must exist before anything calls Font() or SetFont, since both dereference this
    // pointer. The record owns it until the destructor.
    FProps.Font = new TFont;
    SetPosition(bpAboveRight);
    SetShadowDepth(8);
    SetShadowStyle(ssShaded);
    SetShape(bsRoundRect);
    // A negative width is a fraction of the screen: -4 on a screen 800 wide gives 200 pixels.
    SetMaxWidth(-4);
    SetColor(Application->HintColor());
    SetStyle(hsDefault);
    SetBehavior(BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}));
}

TBalloonBase::~TBalloonBase()
{
    delete FProps.Font;
    FProps.Font = nullptr;
}

void TBalloonBase::SetMaxWidth(std::int16_t value)
{
    const int screenWidth = Screen->Width();
    // Negative values lie below the screen width and pass unchanged, so FProps.MaxWidth keeps the
    // fraction and only MaxWidthPixels holds the result.
    FProps.MaxWidth = value < screenWidth ? value : static_cast<std::int16_t>(screenWidth);
    SetMaxWidthPixels();
}

void TBalloonBase::SetMaxWidthPixels()
{
    if (FProps.MaxWidth < 0)
        FProps.MaxWidthPixels = static_cast<std::int16_t>(Screen->Width() / std::abs(FProps.MaxWidth));
    else
        FProps.MaxWidthPixels = FProps.MaxWidth;
}

void TBalloonBase::SetBehavior(TBalloonBehaviors value)
{
    if (InBehaviors(value, bbUseRegions) && !SetWindowRgn)
        value = static_cast<TBalloonBehaviors>(value & ~BehaviorSet({bbUseRegions}));
    FProps.Behavior = value;
}

void TBalloonBase::SetStyle(THintStyle value)
{
    // While designing, hsSystem is kept even where it cannot be used, so the choice is not lost on
    // the designer's machine.
    if (value == hsSystem && !HasState(csDesigning) && !RegQueryValueEx)
        value = hsDefault;
    FProps.Style = value;
}

TBalloonHint::TBalloonHint(TComponent* AOwner) : TBalloonBase(AOwner)
{
    // The address must be published before SetActive, because a hint window reads
    // ActiveBalloonProps in its constructor.
    ActiveBalloonProps = &FProps;
    SetActive(true);
}

TBalloonHint::~TBalloonHint()
{
    ActiveBalloonProps = nullptr;
    // Runs while FProps is still whole; the base destructor deletes the font only afterwards.
    SetActive(false);
}

void TBalloonHint::SetActive(bool value)
{
    // The flag is stored even when the early return below leaves the application's hint window
    // alone.
    FActive = value;
    if (HasState(csDesigning) || Application->HasState(csDestroying))
        return;
    const bool showHint = Application->ShowHint();
    // Hints go off before the class changes and return to their former state after it, so a window
    // of the old class is not kept in use.
    Application->SetShowHint(false);
    HintWindowClass = value ? &HintWindowOf<TBalloonHintWindow> : &HintWindowOf<THintWindow>;
    Application->SetShowHint(showHint);
}

bool ApplyBalloonHintProperty(TComponent* c, const storedform::Prop& p)
{
    using namespace storedform;
    auto* balloon = dynamic_cast<TBalloonBase*>(c);
    if (!balloon)
        return false;
    const std::string name = p.name;
    if (name == "BorderColor")
        balloon->SetBorderColor(static_cast<TColor>(Int(p.value)));
    else if (name == "Color")
        balloon->SetColor(static_cast<TColor>(Int(p.value)));
    else if (name == "Font.Color")
        balloon->Font().SetColor(static_cast<TColor>(Int(p.value)));
    else if (name == "Font.Height")
        balloon->Font().SetHeight(Int(p.value));
    else if (name == "Font.Name")
        balloon->Font().SetName(Str(p.value));
    else if (name == "Font.Style")
        balloon->Font().SetStyle(static_cast<TFontStyles>(Int(p.value)));
    else if (name == "MaxWidth")
        balloon->SetMaxWidth(static_cast<std::int16_t>(Int(p.value)));
    else if (name == "Behavior")
        balloon->SetBehavior(static_cast<TBalloonBehaviors>(Int(p.value)));
    else if (name == "Position")
        balloon->SetPosition(static_cast<TBalloonPosition>(Int(p.value)));
    else if (name == "ShadowDepth")
        balloon->SetShadowDepth(static_cast<TShadowDepth>(Int(p.value)));
    else if (name == "ShadowStyle")
        balloon->SetShadowStyle(static_cast<TBalloonShadowStyle>(Int(p.value)));
    else if (name == "Shape")
        balloon->SetShape(static_cast<TBalloonShape>(Int(p.value)));
    else if (name == "Style")
        balloon->SetStyle(static_cast<THintStyle>(Int(p.value)));
    else if (name == "Active" && dynamic_cast<TBalloonHint*>(c))
        dynamic_cast<TBalloonHint*>(c)->SetActive(Bool(p.value));
    else
        return false;
    // True means the name was known and its setter ran; the setter may still have adapted the
    // value.
    return true;
}
