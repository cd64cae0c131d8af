/*
 * Presents a dBASE table as a cursor over its live records. Open checks the fields against the
 * columns, builds the order and stops at the first live record; the moves then search that order
 * from FPos and load the record found into FRecord, from which the fields read. Operations that
 * touch the file begin with Sync, which starts over when the file was replaced. Engine errors come
 * out as EDatabaseError, and changes of state or record are passed to the attached data sources.
 */
#include "Table.h"

#include "CodePage.h"
#include "DataSource.h"
#include "DatabaseError.h"
#include "DbError.h"
#include "DbfTable.h"
#include "DbiHandles.h"
#include "Field.h"
#include "FileUtil.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace {

// What a TBookmark points to. The record number identifies the record, pos is a first guess at its
// place in the order, and generation tells whether the numbers still mean the same records.
struct Bookmark {
    std::uint32_t recno;
    long pos;
    std::uint64_t generation;
};

std::string LowerExtension(const std::string& path)
{
    // Only the file name is searched, so a dot in a directory name is not taken for an extension.
    const std::string name = dbase::FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::vector<std::string> SplitNames(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    // The added semicolon ends the last name like the others. " A; ;B" gives "A" and "B": blanks
    // around a name and empty names are dropped.
    for (char c : s + ";") {
        if (c == ';') {
            const std::size_t a = cur.find_first_not_of(' ');
            if (a != std::string::npos)
                out.push_back(cur.substr(a, cur.find_last_not_of(' ') - a + 1));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

// The table's directory as an absolute path: the database's directory
// must not depend on the current directory at a later call.
std::string AbsoluteDirectoryOf(const std::string& path)
{
    std::string dir = dbase::DirectoryOf(path);
    if (!dir.empty() && dir[0] == '/')
        return dir;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf))
        return dir;
    // "." stands for the current directory itself, while "data" becomes the current directory
    // followed by "/data".
    return dir == "." ? std::string(buf) : std::string(buf) + "/" + dir;
}

} // namespace

TTable::TTable(TComponent* AOwner) : TComponent(AOwner) {}

TTable::~TTable()
{
    // Detach first: no notifications while being destroyed.
    for (TDataSource* ds : FDataSources)
        ds->FDataSet = nullptr;
    FDataSources.clear();
    // An exception must not leave a destructor, so an error while closing is dropped.
    try {
        Close();
    } catch (...) {
    }
    // Persistent fields may outlive the table; with the pointer cleared, their destructors leave
    // its list alone.
    for (TField* f : FFields)
        f->FDataSet = nullptr;
    FFields.clear();
}

void TTable::Fail(const std::string& message) const
{
    throw EDatabaseError(message);
}

void TTable::SetTableName(const std::string& value)
{
    if (Active())
        Fail("Cannot change the name of table " + FTableName + " while it is open");
    // Kept whole: a path cut short names another file.
    FTableName = value;
}

void TTable::SetTableType(TTableType value)
{
    if (Active())
        Fail("Cannot change the type of table " + FTableName + " while it is open");
    FTableType = value;
}

void TTable::SetExclusive(bool value)
{
    if (Active())
        Fail("Cannot change the sharing of table " + FTableName + " while it is open");
    FExclusive = value;
}

void TTable::SetIndexFieldNames(const std::string& value)
{
    if (value == FIndexFieldNames)
        return;
    // BuildOrder empties the order before it looks for the tag, so after a failure it takes both
    // the old names and a second build to get the former order back.
    const std::string old = FIndexFieldNames;
    FIndexFieldNames = value;
    if (Active()) {
        try {
            BuildOrder();
        } catch (...) {
            FIndexFieldNames = old;
            BuildOrder();
            throw;
        }
        First();
    }
}

void TTable::SetActive(bool value)
{
    // While the component is being loaded other properties may still be missing, so the wish to
    // open is only noted and Loaded carries it out.
    if (HasState(csLoading)) {
        FStreamedActive = value;
        return;
    }
    if (value)
        Open();
    else
        Close();
}

void TTable::Loaded()
{
    if (FStreamedActive)
        Open();
}

std::string TTable::TablePath() const
{
    std::string path = FTableName;
    // "LIVRES" becomes "LIVRES.dbf", while a name that has an extension is used as it stands.
    if (LowerExtension(path).empty() && FTableType != ttParadox && !path.empty())
        path += ".dbf";
    return path;
}

int TTable::FieldCount() const
{
    // One persistent field is enough to replace the default ones: then only the attached fields
    // are counted and found.
    return static_cast<int>(FFields.empty() ? FDefaultFields.size() : FFields.size());
}

TField* TTable::Fields(int index) const
{
    // A negative index turns into a huge one, so at() throws for it as for one past the end.
    const auto i = static_cast<std::size_t>(index);
    return FFields.empty() ? FDefaultFields.at(i).get() : FFields.at(i);
}

TField* TTable::FindField(const std::string& name) const
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        const std::string& n = f->FieldName();
        // The sizes are compared first because std::equal reads as many characters of name as n
        // has.
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
            }))
            return f;
    }
    return nullptr;
}

TField* TTable::FieldByName(const std::string& name) const
{
    if (TField* f = FindField(name))
        return f;
    Fail("Field '" + name + "' not found in table " + FTableName);
}

void TTable::Open()
{
    if (Active())
        return;
    if (FTableName.empty())
        Fail("Cannot open a table without a name");
    const std::string path = TablePath();
    const std::string ext = LowerExtension(path);
    if (FTableType == ttParadox || (FTableType == ttDefault && ext == ".db"))
        Fail("Table " + FTableName + " is a Paradox table, which this engine does not read");
    if (FTableType == ttASCII)
        Fail("Table " + FTableName + " is a text table, which this engine does not read");
    // The table stays in a local until the fields have passed their checks, so a missing column or
    // a wrong type leaves this object closed.
    std::unique_ptr<dbase::DbfTable> table;
    try {
        table = dbase::DbfTable::Open(path, FExclusive);
    } catch (const dbase::DbError& e) {
        Fail(e.what());
    }
    // Every persistent field needs its column.
    for (TField* f : FFields) {
        const int col = table->Header().FieldIndex(f->FieldName());
        if (col < 0)
            Fail("Field '" + f->FieldName() + "' not found in table " + FTableName);
        if (!f->AcceptsType(table->Header().Fields[static_cast<std::size_t>(col)].Type))
            Fail("Type mismatch for field '" + f->FieldName() + "' in table " + FTableName);
    }
    FTable = std::move(table);
    // BuildOrder works on FTable, so the table had to be moved in first; if no index suits, it is
    // let go again.
    try {
        BuildOrder();
    } catch (...) {
        FTable.reset();
        throw;
    }
    for (TField* f : FFields)
        f->FFieldNo = FTable->Header().FieldIndex(f->FieldName());
    if (FFields.empty())
        for (std::size_t i = 0; i < FTable->Header().Fields.size(); ++i) {
            const dbase::FieldDef& fd = FTable->Header().Fields[i];
            std::unique_ptr<TField> f;
            if (fd.Type == 'C') {
                auto s = std::make_unique<TStringField>();
                s->SetSize(fd.Length);
                f = std::move(s);
            } else {
                f = std::make_unique<TField>();
            }
            // The members are set directly: SetDataSet would refuse an open table and would add
            // the field to the persistent ones.
            f->FFieldName = fd.Name;
            f->FDataSet = this;
            f->FFieldNo = static_cast<int>(i);
            FDefaultFields.push_back(std::move(f));
        }
    FDatabase = std::make_unique<DBIDatabase>();
    FDatabase->Directory = AbsoluteDirectoryOf(path);
    FCursor = std::make_unique<DBICursor>();
    // The cursor only borrows the table, which is why Close destroys it before the table.
    FCursor->Table = FTable.get();
    FCursor->Indexed = !FNatural;
    // Both buffers need the full record length, since FindLive swaps them.
    FRecord.assign(FTable->RecordLength(), ' ');
    FScratch.assign(FTable->RecordLength(), ' ');
    FGeneration = FTable->Generation();
    // Listeners hear that the table is open before First sends them the first record.
    NotifyActive();
    First();
}

void TTable::Close()
{
    if (!Active())
        return;
    for (TField* f : FFields)
        f->FFieldNo = -1;
    // Cleared first, so that the destructor of a default field does not search FFields.
    for (auto& f : FDefaultFields)
        f->FDataSet = nullptr;
    FDefaultFields.clear();
    FCursor.reset();
    FDatabase.reset();
    FTable.reset();
    FOrder.clear();
    FOrder.shrink_to_fit();
    FPos = -1;
    FEof = FBof = true;
    NotifyActive();
}

void TTable::CheckActive() const
{
    if (!Active())
        Fail("Cannot perform this operation on a closed table: " + FTableName);
}

void TTable::BuildOrder()
{
    FOrder.clear();
    // Natural order holds until a tag is found, so it also stands when no names are given.
    FNatural = true;
    const std::vector<std::string> names = SplitNames(FIndexFieldNames);
    if (names.empty())
        return;
    try {
        int tag = -1;
        if (FTable->HasIndex())
            tag = FTable->FindTag(names);
        if (tag < 0)
            Fail("No index for fields '" + FIndexFieldNames + "' in table " + FTableName);
        FOrder = FTable->TagOrder(tag);
        FNatural = false;
    } catch (const dbase::DbError& e) {
        Fail(e.what());
    }
}

void TTable::Sync()
{
    CheckActive();
    if (FTable->Generation() == FGeneration)
        return;
    // The file was replaced (a pack): start again from its first record.
    FGeneration = FTable->Generation();
    FRecord.assign(FTable->RecordLength(), ' ');
    FScratch.assign(FTable->RecordLength(), ' ');
    // The new file may number its records differently, so an order taken from the old one would
    // lead to wrong records.
    BuildOrder();
    if (FCursor)
        FCursor->Indexed = !FNatural;
    // The move that called Sync goes on from here: a Next after a pack ends on the second live
    // record, if there is one.
    FPos = FindLive(0, +1);
    FBof = true;
    FEof = FPos < 0;
    if (FPos < 0)
        SetEmpty();
}

std::size_t TTable::OrderSize() const
{
    return FNatural ? FTable->RecordCount() : FOrder.size();
}

std::uint32_t TTable::RecordAt(std::size_t pos) const
{
    // Positions count from 0 and record numbers from 1: in natural order position 0 is record 1.
    return FNatural ? static_cast<std::uint32_t>(pos + 1) : FOrder[pos];
}

// Searches from a position in steps of +1 or -1 for a record not marked deleted and returns its
// position, or -1. A start outside the order finds nothing, so callers may pass FPos + 1 at the
// end. Records are read into FScratch and swapped in on a hit, so a miss or a failed read leaves
// the current record as it was.
long TTable::FindLive(long from, int step)
{
    const long size = static_cast<long>(OrderSize());
    try {
        for (long p = from; p >= 0 && p < size; p += step) {
            FTable->ReadRecord(RecordAt(static_cast<std::size_t>(p)), FScratch.data());
            if (FScratch[0] != dbase::kRecordDeleted) {
                FRecord.swap(FScratch);
                return p;
            }
        }
    } catch (const dbase::DbError& e) {
        Fail(e.what());
    }
    return -1;
}

void TTable::SetEmpty()
{
    FPos = -1;
    FEof = FBof = true;
    std::fill(FRecord.begin(), FRecord.end(), ' ');
}

bool TTable::IsEmpty() const
{
    return !Active() || FPos < 0;
}

std::uint32_t TTable::RecNo() const
{
    return Active() && FPos >= 0 ? RecordAt(static_cast<std::size_t>(FPos)) : 0;
}

void TTable::First()
{
    Sync();
    const long p = FindLive(0, +1);
    if (p < 0) {
        SetEmpty();
    } else {
        FPos = p;
        FBof = true;
        FEof = false;
    }
    NotifyData();
}

void TTable::Last()
{
    Sync();
    const long p = FindLive(static_cast<long>(OrderSize()) - 1, -1);
    if (p < 0) {
        SetEmpty();
    } else {
        FPos = p;
        FBof = false;
        FEof = true;
    }
    NotifyData();
}

void TTable::Next()
{
    Sync();
    // Without a current record FPos + 1 would be 0 and the search would start at the top, so that
    // case is kept out.
    const long p = FPos < 0 ? -1 : FindLive(FPos + 1, +1);
    if (p < 0) {
        // No move, but a navigator must hear that the end is reached.
        if (!FEof) {
            FEof = true;
            NotifyData();
        }
        return;
    }
    FPos = p;
    FBof = FEof = false;
    NotifyData();
}

void TTable::Prior()
{
    Sync();
    const long p = FPos < 0 ? -1 : FindLive(FPos - 1, -1);
    if (p < 0) {
        // FPos stays on the first live record. Only the first vain attempt sends a notice;
        // repeated ones are silent.
        if (!FBof) {
            FBof = true;
            NotifyData();
        }
        return;
    }
    FPos = p;
    FBof = FEof = false;
    NotifyData();
}

void TTable::Delete()
{
    Sync();
    if (FPos < 0)
        Fail("Cannot delete from table " + FTableName + ": it has no current record");
    try {
        FTable->MarkDeleted(RecordAt(static_cast<std::size_t>(FPos)));
    } catch (const dbase::DbError& e) {
        Fail(e.what());
    }
    // A deleted record keeps its place in the order, so the neighbours are still at FPos + 1 and
    // FPos - 1. The next live record is preferred, then the previous one: with positions 0 to 4
    // all live, deleting at 4 leads to 3.
    long p = FindLive(FPos + 1, +1);
    if (p < 0)
        p = FindLive(FPos - 1, -1);
    if (p < 0) {
        SetEmpty();
    } else {
        FPos = p;
        FBof = FEof = false;
    }
    NotifyData();
}

TBookmark TTable::GetBookmark()
{
    Sync();
    if (FPos < 0)
        return nullptr;
    // The caller owns the bookmark and gives it back through FreeBookmark.
    return new Bookmark{RecordAt(static_cast<std::size_t>(FPos)), FPos, FGeneration};
}

void TTable::GotoBookmark(TBookmark bookmark)
{
    Sync();
    if (!bookmark)
        Fail("Invalid bookmark for table " + FTableName);
    const auto* b = static_cast<const Bookmark*>(bookmark);
    long pos = -1;
    // The saved position is tried first. If the order was changed since, another record stands
    // there and the whole order is searched: record 7, saved at position 2 of a tag, is at
    // position 6 in natural order. After a change of generation neither is tried, and the bookmark
    // counts as not found.
    if (b->generation == FGeneration && b->pos >= 0 && static_cast<std::size_t>(b->pos) < OrderSize() &&
        RecordAt(static_cast<std::size_t>(b->pos)) == b->recno) {
        pos = b->pos;
    } else if (b->generation == FGeneration) {
        for (std::size_t i = 0; i < OrderSize(); ++i)
            if (RecordAt(i) == b->recno) {
                pos = static_cast<long>(i);
                break;
            }
    }
    if (pos < 0)
        Fail("Record not found in table " + FTableName);
    try {
        // Read into the scratch buffer, so a refusal below leaves the current record in place.
        FTable->ReadRecord(b->recno, FScratch.data());
    } catch (const dbase::DbError& e) {
        Fail(e.what());
    }
    if (FScratch[0] == dbase::kRecordDeleted)
        Fail("Record deleted in table " + FTableName);
    FRecord.swap(FScratch);
    FPos = pos;
    FBof = FEof = false;
    NotifyData();
}

void TTable::FreeBookmark(TBookmark bookmark)
{
    delete static_cast<Bookmark*>(bookmark);
}

void TTable::Refresh()
{
    Sync();
    if (FPos >= 0) {
        try {
            FTable->ReadRecord(RecordAt(static_cast<std::size_t>(FPos)), FRecord.data());
        } catch (const dbase::DbError& e) {
            Fail(e.what());
        }
        if (FRecord[0] == dbase::kRecordDeleted) {
            // Deleted meanwhile: move on as a delete would.
            long p = FindLive(FPos + 1, +1);
            if (p < 0)
                p = FindLive(FPos - 1, -1);
            if (p < 0)
                SetEmpty();
            else
                FPos = p;
        }
    }
    NotifyData();
}

std::string_view TTable::ColumnBytes(int column) const
{
    if (!Active() || FPos < 0)
        return {};
    const dbase::FieldDef& f = FTable->Header().Fields.at(static_cast<std::size_t>(column));
    // Offset counts from the start of the record, where the deletion mark takes byte 0. The view
    // points into FRecord and is not a copy.
    return std::string_view(reinterpret_cast<const char*>(FRecord.data()) + f.Offset, f.Length);
}

std::string TTable::ColumnText(int column) const
{
    // A closed table yields no bytes, so the code page named for that case has nothing to decode.
    return dbase::DecodeText(Active() ? FTable->TextCodePage() : dbase::CodePage::cp1252, ColumnBytes(column));
}

void TTable::DisableControls()
{
    ++FDisableCount;
}

void TTable::EnableControls()
{
    if (FDisableCount == 0)
        return;
    // Calls nest, and only the outermost one sends the notice. Three moves between two
    // DisableControls and two EnableControls reach the controls as a single change.
    if (--FDisableCount == 0 && FDataChangedWhileDisabled) {
        FDataChangedWhileDisabled = false;
        NotifyData();
    }
}

void TTable::NotifyData()
{
    if (FDisableCount > 0) {
        FDataChangedWhileDisabled = true;
        return;
    }
    for (TDataSource* ds : std::vector<TDataSource*>(FDataSources))
        ds->NotifyData();
}

void TTable::NotifyActive()
{
    // Opening and closing are reported even while controls are disabled; FDisableCount holds back
    // data notices only.
    for (TDataSource* ds : std::vector<TDataSource*>(FDataSources))
        ds->NotifyActive();
}
