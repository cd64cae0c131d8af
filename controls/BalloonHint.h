#pragma once
// The balloon hint component: while a TBalloonHint lives and is Active, the
// application shows every hint in a balloon window with its settings.
// TBalloonBase holds the settings record and adapts what it is given to the
// system (screen width, optional system functions).
#include "Balloon.h"
#include "Component.h"
#include "StoredForm.h"

class TBalloonBase : public TComponent {
public:
    explicit TBalloonBase(TComponent* AOwner = nullptr);
    ~TBalloonBase() override;

    TColor BorderColor() const { return FProps.BorderColor; }
    void SetBorderColor(TColor value) { FProps.BorderColor = value; }
    TColor Color() const { return FProps.Color; }
    void SetColor(TColor value) { FProps.Color = value; }
    // The record's own font object.
    TFont& Font() { return *FProps.Font; }
    void SetFont(const TFont& value) { FProps.Font->Assign(value); }
    std::int16_t MaxWidth() const { return FProps.MaxWidth; }
    // At most the screen width; MaxWidthPixels follows.
    void SetMaxWidth(std::int16_t value);
    std::int16_t MaxWidthPixels() const { return FProps.MaxWidthPixels; }
    TBalloonBehaviors Behavior() const { return FProps.Behavior; }
    // bbUseRegions is left out where the system lacks SetWindowRgn.
    void SetBehavior(TBalloonBehaviors value);
    TBalloonPosition Position() const { return FProps.Position; }
    void SetPosition(TBalloonPosition value) { FProps.Position = value; }
    TShadowDepth ShadowDepth() const { return FProps.ShadowDepth; }
    void SetShadowDepth(TShadowDepth value) { FProps.ShadowDepth = value; }
    TBalloonShadowStyle ShadowStyle() const { return FProps.ShadowStyle; }
    void SetShadowStyle(TBalloonShadowStyle value) { FProps.ShadowStyle = value; }
    TBalloonShape Shape() const { return FProps.Shape; }
    void SetShape(TBalloonShape value) { FProps.Shape = value; }
    THintStyle Style() const { return FProps.Style; }
    // hsSystem becomes hsDefault at run time where the system lacks RegQueryValueEx.
    void SetStyle(THintStyle value);

    const TBalloonProps& Props() const { return FProps; }

protected:
    void SetMaxWidthPixels();
    TBalloonProps FProps;
};

class TBalloonHint : public TBalloonBase {
public:
    // Its settings become the live ones and the balloon the hint window.
    explicit TBalloonHint(TComponent* AOwner = nullptr);
    ~TBalloonHint() override;

    bool Active() const { return FActive; }
    // Chooses the balloon (or the plain window) as the application's hint
    // window and, while hints are on, replaces the hint window by a new one,
    // also when the value does not change.
    void SetActive(bool value);

private:
    bool FActive = false;
};

// Applies a stored property of a balloon component (its settings, its font,
// Active); false when the component or the property is not one of these.
bool ApplyBalloonHintProperty(TComponent* c, const storedform::Prop& p);
