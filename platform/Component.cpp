/*
 * Keeps the ownership tree: a component enters its owner's list on construction and leaves it on
 * destruction, and a dying owner deletes from the back whatever is still listed.
 */
#include "Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner)
{
    if (FOwner)
        FOwner->Insert(this);
}

TComponent::~TComponent()
{
    FComponentState |= csDestroying;
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        // Cleared first, so the child's destructor does not call Remove on the list being emptied.
        c->FOwner = nullptr;
        delete c;
    }
    if (FOwner)
        FOwner->Remove(this);
}

void TComponent::SetDesigning(bool value)
{
    if (value)
        FComponentState |= csDesigning;
    else
        FComponentState &= ~static_cast<unsigned>(csDesigning);
}

void TComponent::EndLoading()
{
    FComponentState &= ~static_cast<unsigned>(csLoading);
    Loaded();
}

void TComponent::Remove(TComponent* c)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it != FComponents.end())
        FComponents.erase(it);
}
