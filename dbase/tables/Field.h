#pragma once
// Fields of a table: a persistent field names its column (FieldName); while
// the table is open it reads that column of the current record.
#include "Component.h"

#include <string>
#include <string_view>

class TTable;

class TField : public TComponent {
public:
    explicit TField(TComponent* AOwner = nullptr);
    ~TField() override;

    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& value);

    TTable* DataSet() const { return FDataSet; }
    // Attaches the field to a table (nullptr detaches it); only while closed.
    void SetDataSet(TTable* value);

    // Column of the open table, or -1.
    int FieldNo() const { return FFieldNo; }

    // Text of the current record's value, decoded with the table's code
    // page; empty when the table has no current record.
    virtual std::string AsString() const;
    // The stored bytes of the current record's value.
    std::string AsRaw() const { return std::string(RawBytes()); }
    // The same bytes without a copy, valid until the table moves.
    std::string_view RawBytes() const;

    // Whether the column's type suits the field (checked when the table opens).
    virtual bool AcceptsType(char columnType) const;

private:
    friend class TTable;
    std::string FFieldName;
    TTable* FDataSet = nullptr;
    int FFieldNo = -1;
};

class TStringField : public TField {
public:
    explicit TStringField(TComponent* AOwner = nullptr) : TField(AOwner) {}

    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }

    // The value without its trailing blanks.
    std::string AsString() const override;
    bool AcceptsType(char columnType) const override { return columnType == 'C'; }

private:
    int FSize = 20;
};
