/*
 * Opens a table under a lock and gives access to its records and its production index. Open first
 * settles what an interrupted replacement left, then takes the lock, and loads the header before
 * the index because the header says whether there is one. Reads and writes go through the files
 * the lock holds. Troubles are kept as texts: FBroken stops all access, FPendingChange stops
 * changes only, and FIndexError is thrown when the index is asked for, so a table with a bad index
 * can still be read by record number.
 */
#include "DbfTable.h"

#include "DbError.h"
#include "FileUtil.h"
#include "TableReplace.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dbase {

namespace {

// Makes key expressions comparable: "Nom + Prenom" becomes "NOM+PRENOM". Only a to z are raised,
// independent of the locale.
std::string Normalized(const std::string& expr)
{
    std::string out;
    for (char c : expr)
        if (c != ' ')
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
}

} // namespace

std::unique_ptr<DbfTable> DbfTable::Open(const std::string& path, bool exclusive)
{
    std::unique_ptr<DbfTable> t(new DbfTable);
    t->FPath = path;
    t->FExclusive = exclusive;
    const std::string real = RealTablePath(path);
    const LockMode mode = exclusive ? LockMode::Exclusive : LockMode::Shared;
    // Each pass looks for leftovers, recovers if needed and starts again, until the table can be
    // locked. The loop is left with the lock held or by an exception.
    for (int attempt = 0;; ++attempt) {
        // What a replacement left is seen before the lock too: the table's
        // name may hold nothing while another program replaces it.
        const ReplaceLeftover left = InspectReplacement(real);
        if (left.kind == ReplaceLeftover::rlInUse)
            throw DbError(rc::TableInUse, "Cannot open table " + path + ": it is being replaced by another program");
        if (left.kind == ReplaceLeftover::rlForeign) {
            // Left as it is: the table is read, and nothing may change it.
            t->FPendingChange = left.reason;
        } else if (left.kind == ReplaceLeftover::rlStale) {
            // Zero means that a recovery may be tried. A directory that can't be written gives its
            // own error at once. Otherwise passes 0, 1 and 2 may recover, and the fourth gives up
            // with EBUSY and opens the table for reading, so the loop can't run forever.
            const int err = ::access(DirectoryOf(real).c_str(), W_OK) != 0 ? errno : attempt >= 3 ? EBUSY : 0;
            if (err != 0) {
                // Nothing can be finished or undone here: the files are read
                // as they are, and nothing may change them.
                t->FPendingChange = "Table " + path +
                                    " cannot be changed: an interrupted replacement left files beside it that cannot be "
                                    "finished or undone (" +
                                    std::string(std::strerror(err)) + ")";
                // Makes LoadIndex refuse an index file that still belongs to the table's other
                // state.
                t->FIndexStale = left.indexPending;
            } else {
                // Finished or undone by whoever opens the table next, with
                // the table for itself.
                if (!FileExists(real) && attempt > 0)
                    throw DbError(rc::NoSuchTable, "Table does not exist: " + path);
                // A missing table is accepted on the first pass, since the recovery may bring it
                // back; after that it counts as nonexistent. This lock lives only within the
                // block, so it is gone before the loop starts again or the table's own lock is
                // taken below.
                TableLock whole = ExclusiveTableLock(real);
                try {
                    RecoverReplacement(whole);
                } catch (const DbError& e) {
                    if (e.Code() == rc::TableInUse)
                        throw DbError(rc::TableInUse,
                                      "Cannot open table " + path + ": it is being replaced by another program");
                    // Any other failed recovery does not prevent opening. Its message is kept and
                    // turns up when something tries to change the table.
                    t->FPendingChange = e.what();
                }
                // After a successful recovery the files are examined anew, not assumed to be in
                // order.
                if (t->FPendingChange.empty())
                    continue;
            }
        }
        try {
            // May fail because the table is missing; the message is then rewritten with the path
            // the caller gave instead of the resolved one.
            t->FLock = TableLock(real, mode);
        } catch (const DbError& e) {
            if (e.Code() == rc::NoSuchTable)
                throw DbError(rc::NoSuchTable, "Table does not exist: " + path);
            throw;
        }
        // A replacement that began between the look and the lock.
        if (InspectReplacement(real).kind != ReplaceLeftover::rlInUse)
            break;
        t->FLock.Release();
        throw DbError(rc::TableInUse, "Cannot open table " + path + ": it is being replaced by another program");
    }
    // The order matters: LoadHeader reads through the lock's file, and LoadIndex needs the index
    // flag from the header.
    t->FReadOnly = !t->FLock.TableWritable();
    t->LoadHeader();
    t->LoadIndex();
    return t;
}

DbfTable::~DbfTable() = default; // the lock closes the files

void DbfTable::LoadHeader()
{
    const int fd = Fd();
    FFileSize = FileSizeOf(fd, FPath);
    std::uint8_t prefix[kDbfPrefixSize];
    // ReadAt fails with errno 0 when the file ends too early and with another value when the
    // system reports an error. The first is reported as damage, the second as a read failure.
    const bool readPrefix = FFileSize >= kDbfPrefixSize && ReadAt(fd, prefix, sizeof prefix, 0);
    if (!readPrefix && FFileSize >= kDbfPrefixSize && errno != 0)
        ThrowOsError(rc::ReadFailed, "Cannot read table", FPath, errno);
    if (!readPrefix)
        throw DbError(rc::TableDamaged, "Table file " + FPath + " is damaged: header too short");
    // Checked before the buffer is allocated and filled: the length must cover the prefix and one
    // more byte and must fit in the file.
    const std::uint16_t len = StoredHeaderLength(prefix);
    if (len < kDbfPrefixSize + 1 || len > FFileSize)
        throw DbError(rc::TableDamaged, "Table file " + FPath + " is damaged: bad header length");
    std::vector<std::uint8_t> head(len);
    if (!ReadAt(fd, head.data(), head.size(), 0)) {
        if (errno != 0)
            ThrowOsError(rc::ReadFailed, "Cannot read table", FPath, errno);
        throw DbError(rc::TableDamaged, "Table file " + FPath + " is damaged: header cut short");
    }
    FHeader = ParseDbfHeader(head.data(), head.size(), FFileSize, FPath);
    // Counts whole records, so a trailing end-of-file byte drops out: with header 65, record
    // length 41 and file size 189, 124 / 41 gives 3. CheckChangeable compares this with the count
    // in the header.
    FRecordsInFile = (FFileSize - FHeader.HeaderLength) / FHeader.RecordLength;
}

void DbfTable::LoadIndex()
{
    // Starts from a clean state, and failures below are recorded instead of thrown. If the header
    // announces no index, both FIndex and FIndexError stay empty, which Index() reports as
    // NoSuchIndex.
    FIndex.reset();
    FIndexError.clear();
    FIndexErrorCode = rc::IndexDamaged;
    FIndexPath.clear();
    if (FHeader.MdxFlag == 0)
        return;
    if (IndexFd() < 0) {
        FIndexError = "The production index of table " + FPath + " is missing";
        return;
    }
    FIndexPath = FLock.IndexPath();
    if (FIndexStale) {
        FIndexError = "Index file " + FIndexPath + " does not belong to table " + FPath +
                      ": an interrupted replacement has still to replace it";
        return;
    }
    try {
        FIndexSize = FileSizeOf(IndexFd(), FIndexPath);
        FIndex = ReadMdxLayout(IndexReader(), FIndexSize, FIndexPath);
    } catch (const DbError& e) {
        // The code is kept with the message, so that Index() can later tell a failed read from a
        // damaged file.
        FIndexError = e.what();
        FIndexErrorCode = e.Code();
    }
}

MdxReader DbfTable::IndexReader() const
{
    // The reader holds copies of the descriptor and the path, not the table itself. It works as
    // long as the lock keeps the index file open.
    const int fd = IndexFd();
    const std::string path = FIndexPath;
    return [fd, path](std::uint64_t off, std::uint8_t* b, std::size_t n) {
        if (ReadAt(fd, b, n, off))
            return true;
        // A short read is a damaged file; a failing device is not.
        if (errno != 0)
            ThrowOsError(rc::ReadFailed, "Cannot read the index file", path, errno);
        return false;
    };
}

void DbfTable::CheckUsable() const
{
    if (!FBroken.empty())
        throw DbError(rc::InvalidHndl, FBroken);
}

// The action is the participle put into the message, as in "cannot be changed". A file with fewer
// records than the header counts was already refused by ParseDbfHeader, so one direction is enough
// here.
void DbfTable::CheckChangeable(const std::string& action) const
{
    if (!FPendingChange.empty())
        throw DbError(rc::WriteFailed, FPendingChange);
    // Records the header does not count would be cut away or overwritten.
    if (FRecordsInFile > FHeader.RecordCount)
        throw DbError(rc::TableDamaged, "Table file " + FPath + " cannot be " + action + ": its header counts " +
                                            std::to_string(FHeader.RecordCount) + " records but the file holds " +
                                            std::to_string(FRecordsInFile));
}

// Records are numbered from 1, and buf must have room for RecordLength bytes, the deletion flag
// included.
void DbfTable::ReadRecord(std::uint32_t recno, std::uint8_t* buf) const
{
    CheckUsable();
    if (recno < 1 || recno > FHeader.RecordCount)
        throw DbError(rc::InvalidParam, "Record " + std::to_string(recno) + " is not in table " + FPath);
    // With header 65 and record length 41, record 3 starts at 65 + 2 * 41 = 147. The product is
    // formed in 64 bits to reach beyond 4 GB.
    const std::uint64_t off = FHeader.HeaderLength + std::uint64_t(recno - 1) * FHeader.RecordLength;
    // A read cut short leaves errno at 0 and is reported as EIO, so that the exception still
    // carries a system error.
    if (!ReadAt(Fd(), buf, FHeader.RecordLength, off))
        ThrowOsError(rc::ReadFailed, "Cannot read a record of table", FPath, errno ? errno : EIO);
}

// Overwrites just the flag byte; the field values stay in the file and RecordCount is unchanged.
// All checks come before the first write, so a refused deletion leaves the file as it was.
void DbfTable::MarkDeleted(std::uint32_t recno)
{
    CheckUsable();
    if (recno < 1 || recno > FHeader.RecordCount)
        throw DbError(rc::InvalidParam, "Record " + std::to_string(recno) + " is not in table " + FPath);
    if (FReadOnly)
        throw DbError(rc::WriteFailed, "Table " + FPath + " is read-only: the record cannot be deleted");
    CheckChangeable("changed");
    const std::uint8_t flag = kRecordDeleted;
    WriteAt(Fd(), &flag, 1, FHeader.HeaderLength + std::uint64_t(recno - 1) * FHeader.RecordLength, FPath);
    // The date is written with the first deletion after opening and not again. The mark is set
    // last, so if the write throws, the next deletion tries again.
    if (!FDateStamped) {
        std::uint8_t date[3];
        FHeader.LastUpdate = Today();
        PutDate(date, FHeader.LastUpdate);
        WriteAt(Fd(), date, 3, 1, FPath);
        FDateStamped = true;
    }
}

const MdxLayout& DbfTable::Index() const
{
    CheckUsable();
    if (!FIndex) {
        if (!FIndexError.empty())
            throw DbError(FIndexErrorCode, FIndexError);
        throw DbError(rc::NoSuchIndex, "Table " + FPath + " has no production index");
    }
    return *FIndex;
}

// Finds a tag whose key is exactly these fields in this order: NOM and PRENOM look for
// "NOM+PRENOM", and "PRENOM+NOM" does not match. Returns -1 when no tag fits.
int DbfTable::FindTag(const std::vector<std::string>& fieldNames) const
{
    std::string want;
    for (const std::string& f : fieldNames) {
        if (!want.empty())
            want += '+';
        want += Normalized(f);
    }
    const MdxLayout& L = Index();
    // A unique tag leaves out records with repeated keys, so it covers the
    // fields only when no other tag does; an ascending tag is preferred.
    int found = -1, foundRank = 99;
    for (std::size_t i = 0; i < L.Tags.size(); ++i) {
        const MdxTag& t = L.Tags[i];
        // A tag with a FOR condition may leave out records, so it can't stand for the whole table.
        if (t.HasFor || Normalized(t.Expression) != want)
            continue;
        // Ranks from best to worst: 0 ascending, 1 descending, 2 unique ascending, 3 unique
        // descending. The strict comparison keeps the first of two equal tags.
        const int rank = (t.Unique ? 2 : 0) + (t.Descending ? 1 : 0);
        if (rank < foundRank) {
            found = static_cast<int>(i);
            foundRank = rank;
        }
    }
    return found;
}

std::vector<std::uint32_t> DbfTable::TagOrder(int tag) const
{
    const MdxLayout& L = Index();
    std::vector<std::uint32_t> order;
    // One slot more than there are records, because numbering starts at 1 and slot 0 stays unused.
    std::vector<bool> seen(std::size_t(FHeader.RecordCount) + 1, false);
    // at() throws std::out_of_range for a tag number that doesn't exist; -1 from FindTag becomes a
    // huge index and ends there too.
    const MdxTag& t = L.Tags.at(static_cast<std::size_t>(tag));
    const std::string& name = t.Name;
    const std::string damaged = "Index file " + FIndexPath + " is damaged: tag " + name;
    try {
        WalkMdxTag(IndexReader(), FIndexSize, L, static_cast<std::size_t>(tag), FIndexPath,
                   [&](std::uint32_t recno, const std::uint8_t*) {
                       if (recno < 1 || recno > FHeader.RecordCount)
                           throw DbError(rc::IndexDamaged,
                                         damaged + " names record " + std::to_string(recno) + ", not in the table");
                       if (seen[recno])
                           throw DbError(rc::IndexDamaged, damaged + " names record " + std::to_string(recno) + " twice");
                       seen[recno] = true;
                       order.push_back(recno);
                   });
        // dBase keeps a key for every record, deleted ones too, until a pack;
        // a tag that misses some would hide them from every browse and scan.
        if (!t.HasFor && !t.Unique && order.size() != FHeader.RecordCount)
            throw DbError(rc::IndexDamaged, damaged + " holds " + std::to_string(order.size()) + " keys for " +
                                                std::to_string(FHeader.RecordCount) + " records");
    } catch (const DbError& e) {
        // The tag's header still reads: a pack rebuilds the tag from it.
        if (e.Code() != rc::IndexDamaged)
            throw;
        // Only damage gets the advice about compacting. Other errors, such as a failed read, went
        // on unchanged above, since a rebuild is no answer to them.
        throw DbError(rc::IndexDamaged, std::string(e.what()) + "; compacting the table rebuilds it");
    }
    return order;
}

// Hands over the entries without the checks TagOrder makes: a visitor may get record numbers that
// are repeated or outside the table, and it must allow for that.
void DbfTable::WalkTag(int tag, const std::function<void(std::uint32_t, const std::uint8_t*)>& visit) const
{
    const MdxLayout& L = Index();
    WalkMdxTag(IndexReader(), FIndexSize, L, static_cast<std::size_t>(tag), FIndexPath, visit);
}

void DbfTable::ReadRecords(std::uint32_t first, std::uint32_t count, std::uint8_t* buf) const
{
    CheckUsable();
    if (count == 0)
        return;
    // Written as a subtraction because first + count could wrap in 32 bits. With 10 records and
    // first = 8, at most 10 - 7 = 3 may be read.
    if (first < 1 || first > FHeader.RecordCount || count > FHeader.RecordCount - (first - 1))
        throw DbError(rc::InvalidParam, "Records " + std::to_string(first) + " to " +
                                            std::to_string(std::uint64_t(first) + count - 1) + " are not in table " + FPath);
    // The records follow one another without gaps, so one read fetches them all; buf needs count
    // times RecordLength bytes.
    const std::uint64_t off = FHeader.HeaderLength + std::uint64_t(first - 1) * FHeader.RecordLength;
    if (!ReadAt(Fd(), buf, std::size_t(count) * FHeader.RecordLength, off))
        ThrowOsError(rc::ReadFailed, "Cannot read records of table", FPath, errno ? errno : EIO);
}

} // namespace dbase
