/*
 * Opens a dBase table with its production index and serves records by number and index tags by
 * field names. Opening takes a lock, settles what an interrupted pack left behind, then loads the
 * header and after it the index, which depends on a flag in that header. Trouble with the index is
 * kept as text and thrown when a caller asks for the index, so the table itself stays readable.
 * FBroken, set by a pack that could not finish, blocks record and index access.
 */
#include "DbfTable.h"

#include "DbError.h"
#include "FileUtil.h"
#include "TablePack.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

// Lets two spellings of a key expression compare equal by dropping blanks and uppercasing ASCII
// letters: "Last + First" gives "LAST+FIRST".
std::string Normalized(const std::string& expr)
{
    std::string out;
    for (char c : expr)
        if (c != ' ')
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
}

// Opens and locks the table file; -1 with errno set when the file is missing.
int OpenLocked(const std::string& path, bool exclusive, bool& readOnly)
{
    readOnly = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        readOnly = true;
    }
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw DbError(rc::NoSuchTable, "Table does not exist: " + path);
        ThrowOsError(rc::ReadFailed, "Cannot open table", path, errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DbError(rc::NoSuchTable, "Table is not a file: " + path);
    }
    // The lock belongs to this open of the file, so a second open in the same process conflicts
    // too. LOCK_NB fails at once instead of waiting.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw DbError(rc::TableInUse, "Cannot open table " + path + ": it is in use by another program or table");
        ThrowOsError(rc::ReadFailed, "Cannot lock table", path, err);
    }
    return fd;
}

// Compares device and inode, because after a rename fd still refers to the old file. A path that
// is gone counts as different.
bool SameFile(int fd, const std::string& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Tries the extension in the table's letter case first, so data/ORDERS.DBF leads to
// data/ORDERS.MDX, then scans the directory ignoring case, which also finds Orders.Mdx. Empty
// means no match or an unreadable directory.
std::string FindProductionIndex(const std::string& tablePath)
{
    const std::string dir = DirectoryOf(tablePath);
    std::string name = FileNameOf(tablePath);
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string prefix = tablePath.substr(0, tablePath.size() - name.size());
    const bool upper = dot != std::string::npos && name.compare(dot, 4, ".DBF") == 0;
    const std::string first = prefix + base + (upper ? ".MDX" : ".mdx");
    if (FileExists(first))
        return first;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    const std::string want = base + ".mdx";
    while (dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, want.c_str()) == 0) {
            found = prefix + e->d_name;
            break;
        }
    ::closedir(d);
    return found;
}

std::unique_ptr<DbfTable> DbfTable::Open(const std::string& path, bool exclusive)
{
    std::unique_ptr<DbfTable> t(new DbfTable);
    t->FPath = path;
    t->FExclusive = exclusive;
    // A round ends the loop when path still names the locked file and no pack leftovers exist.
    // Attempts 0 to 2 may retry; attempt 3 succeeds or throws.
    for (int attempt = 0;; ++attempt) {
        t->FFd = OpenLocked(path, exclusive, t->FReadOnly);
        // A pack elsewhere may have renamed a new file over the one we locked.
        if (!SameFile(t->FFd, path)) {
            ::close(t->FFd);
            t->FFd = -1;
            if (attempt < 3)
                continue;
            throw DbError(rc::TableInUse, "Cannot open table " + path + ": it is being replaced by another program");
        }
        const std::string index = FindProductionIndex(path);
        if (!PackLeftovers(path, index))
            break;
        // Finishing or undoing a pack needs the table for ourselves.
        if (!exclusive && ::flock(t->FFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(t->FFd);
            t->FFd = -1;
            throw DbError(rc::TableInUse, "Cannot open table " + path + ": it is in use by another program or table");
        }
        try {
            RecoverInterruptedPack(path, index);
        } catch (...) {
            ::close(t->FFd);
            t->FFd = -1;
            throw;
        }
        ::close(t->FFd);
        // Recovery may have renamed a new file over path, leaving this descriptor on the old one,
        // so the next round opens and checks again.
        t->FFd = -1;
        if (attempt >= 3)
            throw DbError(rc::PackMarkerDamaged, "Cannot finish an interrupted pack of table " + path);
    }
    t->LoadHeader();
    t->LoadIndex();
    return t;
}

DbfTable::~DbfTable()
{
    if (FIndexFd >= 0)
        ::close(FIndexFd);
    if (FFd >= 0)
        ::close(FFd); // releases the lock
}

// The fixed prefix is read first because it stores the length of the whole header. That length
// must exceed the prefix and fit in the file before it is used to size a buffer.
void DbfTable::LoadHeader()
{
    FFileSize = FileSizeOf(FFd, FPath);
    std::uint8_t prefix[kDbfPrefixSize];
    if (FFileSize < kDbfPrefixSize || !ReadAt(FFd, prefix, sizeof prefix, 0))
        throw DbError(rc::TableDamaged, "Table file " + FPath + " is damaged: header too short");
    const std::uint16_t len = StoredHeaderLength(prefix);
    if (len < kDbfPrefixSize + 1 || len > FFileSize)
        throw DbError(rc::TableDamaged, "Table file " + FPath + " is damaged: bad header length");
    std::vector<std::uint8_t> head(len);
    if (!ReadAt(FFd, head.data(), head.size(), 0))
        throw DbError(rc::TableDamaged, "Table file " + FPath + " is damaged: header cut short");
    FHeader = ParseDbfHeader(head.data(), head.size(), FFileSize, FPath);
}

void DbfTable::LoadIndex()
{
    if (FIndexFd >= 0)
        ::close(FIndexFd);
    FIndexFd = -1;
    FIndex.reset();
    FIndexError.clear();
    FIndexPath.clear();
    // Both FIndex and FIndexError stay empty here, which Index() reports as a table without an
    // index rather than a damaged one.
    if (FHeader.MdxFlag == 0)
        return;
    FIndexPath = FindProductionIndex(FPath);
    if (FIndexPath.empty()) {
        FIndexError = "The production index of table " + FPath + " is missing";
        return;
    }
    FIndexFd = ::open(FIndexPath.c_str(), (FReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (FIndexFd < 0) {
        FIndexError = "Cannot open the index file " + FIndexPath;
        return;
    }
    try {
        FIndexSize = FileSizeOf(FIndexFd, FIndexPath);
        const int fd = FIndexFd;
        FIndex = ReadMdxLayout([fd](std::uint64_t off, std::uint8_t* b, std::size_t n) { return ReadAt(fd, b, n, off); },
                               FIndexSize, FIndexPath);
    } catch (const DbError& e) {
        // The descriptor stays open after a failed read; the next LoadIndex or the destructor
        // closes it.
        FIndexError = e.what();
    }
}

void DbfTable::CheckUsable() const
{
    if (!FBroken.empty())
        throw DbError(rc::InvalidHndl, FBroken);
}

void DbfTable::ReadRecord(std::uint32_t recno, std::uint8_t* buf) const
{
    CheckUsable();
    if (recno < 1 || recno > FHeader.RecordCount)
        throw DbError(rc::InvalidParam, "Record " + std::to_string(recno) + " is not in table " + FPath);
    // Records count from 1: with a 97-byte header and 50-byte records, record 3 starts at 97 + 2 *
    // 50 = 197. Widening before the multiplication keeps offsets past 4 GiB right.
    const std::uint64_t off = FHeader.HeaderLength + std::uint64_t(recno - 1) * FHeader.RecordLength;
    // A read that meets the end of the file may leave errno at zero; EIO is reported then.
    if (!ReadAt(FFd, buf, FHeader.RecordLength, off))
        ThrowOsError(rc::ReadFailed, "Cannot read a record of table", FPath, errno ? errno : EIO);
}

void DbfTable::MarkDeleted(std::uint32_t recno)
{
    CheckUsable();
    if (recno < 1 || recno > FHeader.RecordCount)
        throw DbError(rc::InvalidParam, "Record " + std::to_string(recno) + " is not in table " + FPath);
    if (FReadOnly)
        throw DbError(rc::WriteFailed, "Table " + FPath + " is read-only: the record cannot be deleted");
    // Deletion overwrites the record's first byte. Its other bytes and all record numbers stay as
    // they are until Pack drops the record.
    const std::uint8_t flag = kRecordDeleted;
    WriteAt(FFd, &flag, 1, FHeader.HeaderLength + std::uint64_t(recno - 1) * FHeader.RecordLength, FPath);
    if (!FDateStamped) {
        std::uint8_t date[3];
        FHeader.LastUpdate = Today();
        PutDate(date, FHeader.LastUpdate);
        WriteAt(FFd, date, 3, 1, FPath);
        FDateStamped = true;
    }
}

const MdxLayout& DbfTable::Index() const
{
    CheckUsable();
    if (!FIndex) {
        if (!FIndexError.empty())
            throw DbError(rc::IndexDamaged, FIndexError);
        throw DbError(rc::NoSuchIndex, "Table " + FPath + " has no production index");
    }
    return *FIndex;
}

// Joins the fields into a key expression, LAST+FIRST for Last and First, and looks for a tag with
// the same text. The result is a position in Tags, or -1, which must be checked before calling
// TagOrder.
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
        if (t.HasFor || Normalized(t.Expression) != want)
            continue;
        // Ranks are 0 for plain, 1 for descending, 2 for unique and 3 for both. The strict
        // comparison below keeps the earlier tag on a tie.
        const int rank = (t.Unique ? 2 : 0) + (t.Descending ? 1 : 0);
        if (rank < foundRank) {
            found = static_cast<int>(i);
            foundRank = rank;
        }
    }
    return found;
}

// Collects record numbers in the order the tag walk delivers them. The list can be shorter than
// the table, since records missing from the tag are not reported.
std::vector<std::uint32_t> DbfTable::TagOrder(int tag) const
{
    const MdxLayout& L = Index();
    std::vector<std::uint32_t> order;
    std::vector<bool> seen(std::size_t(FHeader.RecordCount) + 1, false);
    const int fd = FIndexFd;
    // at() throws std::out_of_range for a bad position, including -1, which the cast turns into a
    // huge number.
    const std::string& name = L.Tags.at(static_cast<std::size_t>(tag)).Name;
    WalkMdxTag([fd](std::uint64_t off, std::uint8_t* b, std::size_t n) { return ReadAt(fd, b, n, off); }, FIndexSize, L,
               static_cast<std::size_t>(tag), FIndexPath, [&](std::uint32_t recno, const std::uint8_t*) {
                   if (recno < 1 || recno > FHeader.RecordCount)
                       throw DbError(rc::IndexDamaged, "Index file " + FIndexPath + " is damaged: tag " + name +
                                                           " names record " + std::to_string(recno) +
                                                           ", which is not in the table");
                   if (seen[recno])
                       throw DbError(rc::IndexDamaged, "Index file " + FIndexPath + " is damaged: tag " + name +
                                                           " names record " + std::to_string(recno) + " twice");
                   seen[recno] = true;
                   order.push_back(recno);
               });
    return order;
}

} // namespace dbase
