#pragma once
// TComponent: the owner frees what it owns, in reverse order of creation.
// A visual control derives from QWidget first and TComponent second, so that
// ~TComponent (run before ~QWidget) frees owned controls while their Qt parent
// still stands.
#include <string>
#include <vector>

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csDesigning = 1u << 1,
    csDestroying = 1u << 2,
};
using TComponentState = unsigned;

class TComponent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& value) { FName = value; }

    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
    void SetDesigning(bool value);

    // Stored properties applied: csLoading is set around them, Loaded follows.
    void BeginLoading() { FComponentState |= csLoading; }
    void EndLoading();
    virtual void Loaded() {}

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }

protected:
    TComponentState FComponentState = 0;

private:
    void Insert(TComponent* c) { FComponents.push_back(c); }
    void Remove(TComponent* c);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
};
