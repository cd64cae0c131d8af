/*
 * Ties a field to a column of a table and turns the current record's bytes into text. SetDataSet
 * keeps the field's pointer and the table's FFields in step, and only while closed, because
 * TTable::Open checks the fields and sets FFieldNo, which Close puts back to -1. All values come
 * from the table's record buffer.
 */
#include "Field.h"

#include "DatabaseError.h"
#include "Table.h"

#include <algorithm>

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField()
{
    // Without this the table would keep a pointer to a destroyed field.
    if (FDataSet) {
        auto& v = FDataSet->FFields;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TField::SetFieldName(const std::string& value)
{
    if (FDataSet && FDataSet->Active())
        throw EDatabaseError("Cannot rename field " + FFieldName + " while table " + FDataSet->TableName() + " is open");
    FFieldName = value;
}

void TField::SetDataSet(TTable* value)
{
    if (value == FDataSet)
        return;
    if ((FDataSet && FDataSet->Active()) || (value && value->Active()))
        throw EDatabaseError("Cannot attach field " + FFieldName + " while its table is open");
    if (FDataSet) {
        auto& v = FDataSet->FFields;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FDataSet = value;
    if (FDataSet)
        FDataSet->FFields.push_back(this);
}

std::string_view TField::RawBytes() const
{
    if (!FDataSet || FFieldNo < 0)
        return {};
    return FDataSet->ColumnBytes(FFieldNo);
}

std::string TField::AsString() const
{
    if (!FDataSet || FFieldNo < 0)
        return {};
    std::string s = FDataSet->ColumnText(FFieldNo);
    // Blanks go at both ends, as numbers may be padded on the left: "   42" gives "42".
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool TField::AcceptsType(char) const
{
    return true;
}

std::string TStringField::AsString() const
{
    if (!DataSet() || FieldNo() < 0)
        return {};
    std::string s = DataSet()->ColumnText(FieldNo());
    // Leading blanks belong to the text and stay: "  AB  " gives "  AB".
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
