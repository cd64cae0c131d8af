#pragma once
// An open table file with its production index. Opening takes the table's
// lock (TableLock.h): exclusive, or shared for a non-exclusive open, so a
// second program or a second table object on the same file fails to open it.
// Deletion flags are written to the file at once. Before opening, a
// replacement (a pack, a restore) that was interrupted is finished or undone
// (see TableReplace.h); where that cannot be done, the table opens as it is
// and refuses every change. A table that another program is replacing is not
// opened. A linked table is opened where it lies.
#include "CodePage.h"
#include "DbError.h"
#include "DbfFormat.h"
#include "MdxFormat.h"
#include "TableLock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbase {

class DbfTable {
public:
    // Throws DbError: NoSuchTable, TableInUse, TableDamaged, NotSupported...
    static std::unique_ptr<DbfTable> Open(const std::string& path, bool exclusive);
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    const std::string& Path() const { return FPath; }
    // The production index's path, empty when the table has none.
    const std::string& IndexPath() const { return FIndexPath; }
    bool Exclusive() const { return FExclusive; }
    const DbfHeader& Header() const { return FHeader; }
    CodePage TextCodePage() const { return CodePageOfDriver(FHeader.LanguageDriver); }
    std::uint32_t RecordCount() const { return FHeader.RecordCount; }
    std::uint16_t RecordLength() const { return FHeader.RecordLength; }

    // Reads record recno (1-based) into buf (RecordLength bytes).
    void ReadRecord(std::uint32_t recno, std::uint8_t* buf) const;
    // Sets the deletion flag of record recno in the file.
    void MarkDeleted(std::uint32_t recno);

    // The index's tags; throws the index's DbError when it is unreadable.
    const MdxLayout& Index() const;
    bool HasIndex() const { return !FIndexPath.empty(); }
    // The tag whose key is exactly the given fields joined by '+' (no FOR
    // condition), or -1.
    int FindTag(const std::vector<std::string>& fieldNames) const;
    // Record numbers in the tag's order; checks them against the table: a
    // tag without a condition or uniqueness holds every record exactly once.
    std::vector<std::uint32_t> TagOrder(int tag) const;

    // Rewrites the table without its deleted records and rebuilds every
    // tag. Needs an exclusive open. On failure before the new files are
    // complete, the old files stay as they were and the table stays open.
    void Pack();

    // Changes whenever the file contents are replaced (a pack).
    std::uint64_t Generation() const { return FGeneration; }

    // Every leaf entry of a tag in its stored order, as WalkMdxTag gives it
    // (nodes checked, nothing checked against the table).
    void WalkTag(int tag, const std::function<void(std::uint32_t recno, const std::uint8_t* key)>& visit) const;
    // Reads count records from record first (1-based) into buf, in one read.
    void ReadRecords(std::uint32_t first, std::uint32_t count, std::uint8_t* buf) const;

private:
    DbfTable() = default;
    void LoadHeader();
    void LoadIndex();
    void CheckUsable() const;
    // Throws unless the table may be changed; action says what is refused.
    void CheckChangeable(const std::string& action) const;
    MdxReader IndexReader() const;
    int Fd() const { return FLock.TableFd(); }
    int IndexFd() const { return FLock.IndexFd(); }

    friend class TablePacker;
    std::string FPath;
    std::string FIndexPath;
    TableLock FLock;
    bool FExclusive = false;
    bool FReadOnly = false;
    bool FDateStamped = false;
    std::string FBroken; // set when a failed pack left the object unusable
    std::string FPendingChange; // why no change is allowed: what a replacement left beside the table
    bool FIndexStale = false; // the index on disk waits to be replaced by that replacement's
    DbfHeader FHeader;
    std::uint64_t FFileSize = 0;
    std::uint64_t FRecordsInFile = 0;
    std::optional<MdxLayout> FIndex;
    std::string FIndexError;
    ResultCode FIndexErrorCode = rc::IndexDamaged;
    std::uint64_t FIndexSize = 0;
    std::uint64_t FGeneration = 0;
};

} // namespace dbase
