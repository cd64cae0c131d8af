#pragma once
// TDataSource joins data-aware controls to a table. A control holds a
// TDataLink on the source and is told when the table opens or closes
// (ActiveChanged) and when the current record or its contents change
// (DataSetChanged: a move, a delete, a refresh).
#include "Component.h"

#include <functional>
#include <vector>

class TTable;
class TDataSource;

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TTable* DataSet() const;
    // The source has an open table.
    bool Active() const;

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}

private:
    TDataSource* FDataSource = nullptr;
};

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;

    TTable* DataSet() const { return FDataSet; }
    void SetDataSet(TTable* value);

    // Called after each change of the current record or its contents.
    std::function<void()> OnDataChange;

private:
    friend class TTable;
    friend class TDataLink;
    void NotifyActive();
    void NotifyData();
    TTable* FDataSet = nullptr;
    std::vector<TDataLink*> FLinks;
};
