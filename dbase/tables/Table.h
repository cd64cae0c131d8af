#pragma once
// TTable: a dBase table opened by name, presenting its live records in
// record order or in the order of the index that covers IndexFieldNames.
// Records marked as deleted are skipped. Opening takes the table file for
// exclusive use when Exclusive is set.
#include "Component.h"
#include "Dbi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbase { class DbfTable; }
class TField;
class TDataSource;

enum TTableType { ttDefault, ttParadox, ttDBase, ttASCII };

// A bookmark: taken with GetBookmark, released with FreeBookmark.
using TBookmark = void*;

class TTable : public TComponent {
public:
    explicit TTable(TComponent* AOwner = nullptr);
    ~TTable() override;

    const std::string& TableName() const { return FTableName; }
    // Only while closed; a path of any length.
    void SetTableName(const std::string& value);
    TTableType TableType() const { return FTableType; }
    void SetTableType(TTableType value);
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool value);
    // Column names separated by ';': the table is read in the order of the
    // index tag whose key is exactly these columns.
    const std::string& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const std::string& value);

    bool Active() const { return FTable != nullptr; }
    void SetActive(bool value);
    void Open();
    void Close();
    void Loaded() override;

    void First();
    void Next();
    void Prior();
    void Last();
    // End and start flags (the class library's EOF and BOF).
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const;

    // Deletes the current record; the one after it becomes current, or the
    // one before it when it was the last.
    void Delete();
    TBookmark GetBookmark();
    void GotoBookmark(TBookmark bookmark);
    void FreeBookmark(TBookmark bookmark);
    // Reads the current record again and tells the data sources.
    void Refresh();

    // While disabled (the calls nest), moves, deletes and refreshes tell no
    // data source, so a long walk through the table repaints nothing; the
    // last EnableControls tells them once if anything changed meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Record number (1-based) of the current record in the file, 0 if none.
    std::uint32_t RecNo() const;

    // The persistent fields attached to the table; while open without any,
    // one default field per column.
    int FieldCount() const;
    TField* Fields(int index) const;
    TField* FindField(const std::string& name) const;
    TField* FieldByName(const std::string& name) const;

    // Engine handles of the open table (nullptr while closed).
    hDBIDb DBHandle() const { return FDatabase.get(); }
    hDBICur Handle() const { return FCursor.get(); }

    // Path of the file opened for TableName.
    std::string TablePath() const;

private:
    friend class TField;
    friend class TStringField;
    friend class TDataSource;
    void CheckActive() const;
    void Sync();
    void BuildOrder();
    std::size_t OrderSize() const;
    std::uint32_t RecordAt(std::size_t pos) const;
    long FindLive(long from, int step);
    void SetEmpty();
    void NotifyData();
    void NotifyActive();
    [[noreturn]] void Fail(const std::string& message) const;
    std::string_view ColumnBytes(int column) const;
    std::string ColumnText(int column) const;

    std::string FTableName;
    TTableType FTableType = ttDefault;
    bool FExclusive = false;
    std::string FIndexFieldNames;
    bool FStreamedActive = false;

    std::unique_ptr<dbase::DbfTable> FTable;
    std::unique_ptr<DBIDatabase> FDatabase;
    std::unique_ptr<DBICursor> FCursor;
    std::uint64_t FGeneration = 0;
    bool FNatural = true;
    std::vector<std::uint32_t> FOrder;
    long FPos = -1;
    bool FEof = true, FBof = true;
    std::vector<std::uint8_t> FRecord, FScratch;

    std::vector<TField*> FFields;          // persistent fields, in attachment order
    std::vector<std::unique_ptr<TField>> FDefaultFields;
    std::vector<TDataSource*> FDataSources;
    int FDisableCount = 0;
    bool FDataChangedWhileDisabled = false;
};
