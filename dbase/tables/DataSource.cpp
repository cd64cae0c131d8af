/*
 * Keeps links, data sources and tables pointing at each other from both ends, and passes a table's
 * notices through its sources to the links and to OnDataChange. Each setter leaves the old list
 * before it joins the new one, then notifies. Notices run over a copy of the list, because a
 * callback may attach or detach a link.
 */
#include "DataSource.h"

#include "Table.h"

#include <algorithm>

TDataLink::~TDataLink()
{
    // Inside this destructor ActiveChanged resolves to the empty base version, so no derived code
    // runs.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* value)
{
    if (value == FDataSource)
        return;
    if (FDataSource) {
        auto& v = FDataSource->FLinks;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FDataSource = value;
    if (FDataSource)
        FDataSource->FLinks.push_back(this);
    ActiveChanged();
}

TTable* TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    return DataSet() && DataSet()->Active();
}

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    // A link may outlive its source; with the pointer cleared, its destructor does not reach into
    // the dead list.
    for (TDataLink* link : std::vector<TDataLink*>(FLinks))
        link->FDataSource = nullptr;
}

void TDataSource::SetDataSet(TTable* value)
{
    if (value == FDataSet)
        return;
    if (FDataSet) {
        auto& v = FDataSet->FDataSources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FDataSet = value;
    if (FDataSet)
        FDataSet->FDataSources.push_back(this);
    NotifyActive();
}

void TDataSource::NotifyActive()
{
    for (TDataLink* link : std::vector<TDataLink*>(FLinks))
        link->ActiveChanged();
    if (OnDataChange)
        OnDataChange();
}

void TDataSource::NotifyData()
{
    for (TDataLink* link : std::vector<TDataLink*>(FLinks))
        link->DataSetChanged();
    if (OnDataChange)
        OnDataChange();
}
