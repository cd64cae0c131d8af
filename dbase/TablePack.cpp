/*
 * Packs a table by copying its live records into a new file beside it, building a new index for
 * them and renaming both over the old files. A marker file, made durable after the new files and
 * before the first rename, decides what an interruption means: without a complete marker the new
 * files are dropped, with one the outstanding renames are finished. Run applies this rule when a
 * step fails, and recovery applies it when the table is next opened, so the order of writes, syncs
 * and renames matters.
 */
#include "TablePack.h"

#include "DbError.h"
#include "DbfTable.h"
#include "FileUtil.h"
#include "IndexBuilder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

std::function<void(PackStep)>& FaultHook()
{
    static std::function<void(PackStep)> hook;
    return hook;
}

// Run calls this inside its try block, so a hook that throws is handled like a real failure at
// that step.
void Reached(PackStep step)
{
    if (FaultHook())
        FaultHook()(step);
}

// Run stores this as four lines, for example DBF-PACK 1, table ORDERS.DBF, index ORDERS.MDX and
// END. A dash in place of the index name means there is none.
struct Marker {
    std::string table; // file names inside the table's directory
    std::string index; // empty when the table has no index
};

constexpr const char* kMarkerMagic = "DBF-PACK 1";

// Replaces the file name and keeps the directory prefix as written: data/orders.dbf with
// orders.mdx gives data/orders.mdx.
std::string SiblingPath(const std::string& anyPath, const std::string& name)
{
    const std::string file = FileNameOf(anyPath);
    return anyPath.substr(0, anyPath.size() - file.size()) + name;
}

// A marker without its last line was cut short while being written: the
// renames had not started, so it counts as no marker.
bool ReadMarker(const std::string& path, Marker& m, bool& complete)
{
    complete = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[4096];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    std::istringstream in(std::string(buf, n));
    std::string magic, table, index, end;
    if (!std::getline(in, magic) || !std::getline(in, table) || !std::getline(in, index) || !std::getline(in, end))
        return true;
    if (magic != kMarkerMagic || end != "END" || table.rfind("table ", 0) != 0 || index.rfind("index ", 0) != 0)
        throw DbError(rc::PackMarkerDamaged, "The pack marker " + path + " cannot be read; the table was left as it is");
    m.table = table.substr(6);
    m.index = index.substr(6);
    if (m.index == "-")
        m.index.clear();
    // Names only: never a path elsewhere.
    if (m.table.empty() || m.table.find('/') != std::string::npos || m.index.find('/') != std::string::npos)
        throw DbError(rc::PackMarkerDamaged, "The pack marker " + path + " cannot be read; the table was left as it is");
    complete = true;
    return true;
}

void RenameOver(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowOsError(rc::WriteFailed, "Cannot rename " + from + " to", to, errno);
}

void RemoveIfThere(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        ThrowOsError(rc::WriteFailed, "Cannot remove", path, errno);
}

// Renames whatever new file is still waiting, then drops the marker.
void RollForward(const std::string& tablePath, const Marker& m)
{
    const std::string table = SiblingPath(tablePath, m.table);
    // A new file that still exists has not been renamed yet; one that is gone already has its
    // final name. This lets the function be repeated after a partial run.
    if (FileExists(PackTempPath(table)))
        RenameOver(PackTempPath(table), table);
    if (!m.index.empty()) {
        const std::string index = SiblingPath(tablePath, m.index);
        if (FileExists(PackTempPath(index)))
            RenameOver(PackTempPath(index), index);
    }
    // The renames must reach the disk before the marker goes. Otherwise a crash could keep the
    // removal but lose a rename, leaving a table and index that do not match.
    SyncDirectoryOf(tablePath);
    RemoveIfThere(PackMarkerPath(tablePath));
    SyncDirectoryOf(tablePath);
}

// Closes its descriptor on scope exit, exceptions included; -1 means it holds none. After
// release() the caller owns the descriptor and must close it.
class FdGuard {
public:
    explicit FdGuard(int fd = -1) : fd(fd) {}
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
    int fd;
};

} // namespace

const char* PackStepName(PackStep step)
{
    switch (step) {
    case PackStep::TempTableWritten: return "new table written";
    case PackStep::TempIndexWritten: return "new index written";
    case PackStep::TempFilesSynced: return "new files flushed";
    case PackStep::MarkerWritten: return "marker written";
    case PackStep::TableRenamed: return "table renamed";
    case PackStep::IndexRenamed: return "index renamed";
    case PackStep::MarkerRemoved: return "marker removed";
    }
    return "?";
}

void SetPackFaultHook(std::function<void(PackStep)> hook)
{
    FaultHook() = std::move(hook);
}

std::string PackMarkerPath(const std::string& tablePath)
{
    return tablePath + ".packmark";
}

std::string PackTempPath(const std::string& filePath)
{
    return filePath + ".packnew";
}

// New files without a marker count too, since a pack stopped before writing its marker leaves just
// those.
bool PackLeftovers(const std::string& tablePath, const std::string& indexPath)
{
    return FileExists(PackMarkerPath(tablePath)) || FileExists(PackTempPath(tablePath)) ||
           (!indexPath.empty() && FileExists(PackTempPath(indexPath)));
}

// The caller must hold the table exclusively, as Open does, because files are renamed or deleted
// here. A damaged marker throws before a file is touched.
bool RecoverInterruptedPack(const std::string& tablePath, const std::string& indexPath)
{
    Marker m;
    bool complete = false;
    const std::string markerPath = PackMarkerPath(tablePath);
    const bool hasMarker = ReadMarker(markerPath, m, complete);
    if (hasMarker && complete) {
        RollForward(tablePath, m);
        return true;
    }
    // No complete marker: the old files were never touched.
    bool changed = false;
    for (const std::string& p : {PackTempPath(tablePath), indexPath.empty() ? std::string() : PackTempPath(indexPath)})
        if (!p.empty() && FileExists(p)) {
            RemoveIfThere(p);
            changed = true;
        }
    if (hasMarker) {
        RemoveIfThere(markerPath);
        changed = true;
    }
    if (changed)
        SyncDirectoryOf(tablePath);
    return changed;
}

// The pack itself, with access to the table's file handles.
class TablePacker {
public:
    explicit TablePacker(DbfTable& t) : t(t) {}
    void Run();

private:
    void CopyRecords(int out, IndexBuilder* builder, DbfHeader& header);
    void Adopt(int newFd);
    DbfTable& t;
};

// Copies live records in chunks and numbers them anew: if record 2 of 4 is deleted, old 1, 3 and 4
// become 1, 2 and 3. The index builder gets the same new numbers, and nh comes back with the live
// count.
void TablePacker::CopyRecords(int out, IndexBuilder* builder, DbfHeader& nh)
{
    const std::uint32_t count = t.FHeader.RecordCount;
    const std::size_t len = t.FHeader.RecordLength;
    // With 100-byte records this is 1048576 / 100 = 10485 per chunk. The minimum of 1 covers a
    // record longer than a chunk.
    const std::size_t perChunk = std::max<std::size_t>(1, (1u << 20) / len);
    std::vector<std::uint8_t> in(perChunk * len), outBuf;
    outBuf.reserve(in.size() + 1);
    std::uint64_t inOff = t.FHeader.HeaderLength, outOff = nh.HeaderLength;
    std::uint32_t live = 0;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(perChunk, count - done));
        if (!ReadAt(t.FFd, in.data(), n * len, inOff))
            ThrowOsError(rc::ReadFailed, "Cannot read table", t.FPath, errno ? errno : EIO);
        inOff += std::uint64_t(n) * len;
        outBuf.clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* rec = in.data() + std::size_t(i) * len;
            if (rec[0] == kRecordDeleted)
                continue;
            ++live;
            if (builder)
                builder->Add(rec, live);
            outBuf.insert(outBuf.end(), rec, rec + len);
        }
        done += n;
        // The end mark goes directly behind the last live record, and is written even when the
        // last chunk holds no live records.
        if (done == count)
            outBuf.push_back(kEndOfFile);
        WriteAt(out, outBuf.data(), outBuf.size(), outOff, PackTempPath(t.FPath));
        outOff += outBuf.size();
    }
    if (count == 0)
        WriteAt(out, &kEndOfFile, 1, outOff, PackTempPath(t.FPath));
    // The header is written last because the live count is not known earlier.
    nh.RecordCount = live;
    const std::vector<std::uint8_t> head = EncodeDbfHeader(nh);
    WriteAt(out, head.data(), head.size(), 0, PackTempPath(t.FPath));
}

// Switches the open table to the new file. newFd already carries its own exclusive lock, so
// closing the old descriptor leaves no moment when the table is unlocked. Header and index are
// reloaded because the loaded ones describe the replaced files.
void TablePacker::Adopt(int newFd)
{
    ::close(t.FFd);
    t.FFd = newFd;
    t.FDateStamped = true;
    t.LoadHeader();
    t.LoadIndex();
    ++t.FGeneration;
}

void TablePacker::Run()
{
    t.CheckUsable();
    if (!t.FExclusive)
        throw DbError(rc::NeedExclAccess, "Table " + t.FPath + " must be open for exclusive use to be packed");
    if (t.FReadOnly)
        throw DbError(rc::WriteFailed, "Table " + t.FPath + " is read-only and cannot be packed");

    // Everything that can be refused is checked before a file is created.
    // A dBase transaction left open would be rolled back by the product
    // onto record numbers that a pack has moved.
    if (t.FHeader.Raw.size() > 14 && t.FHeader.Raw[14] == 0x01)
        throw DbError(rc::NotSupported, "Table " + t.FPath + " is in an unfinished dBase transaction and cannot be packed");
    const bool withIndex = t.HasIndex();
    std::unique_ptr<IndexBuilder> builder;
    DbfHeader nh = t.FHeader;
    if (withIndex) {
        const MdxLayout& L = t.Index();
        builder = std::make_unique<IndexBuilder>(L, t.FHeader, t.FIndexPath);
        // Field flags are rebuilt from the tags: they are cleared first, then set for a field that
        // a tag without a FOR condition maps to.
        for (FieldDef& f : nh.Fields)
            f.MdxFlag = 0;
        for (const MdxTag& tag : L.Tags) {
            const int field = BareFieldOfTag(tag, nh.Fields);
            if (field >= 0 && !tag.HasFor)
                nh.Fields[static_cast<std::size_t>(field)].MdxFlag = 1;
        }
        nh.MdxFlag = 1;
    } else {
        // No index file: neither the table nor its fields may claim one.
        nh.MdxFlag = 0;
        for (FieldDef& f : nh.Fields)
            f.MdxFlag = 0;
    }
    const Date today = Today();
    nh.LastUpdate = today;

    const std::string tableTemp = PackTempPath(t.FPath);
    const std::string indexTemp = withIndex ? PackTempPath(t.FIndexPath) : std::string();
    const std::string marker = PackMarkerPath(t.FPath);
    struct stat st{};
    ::fstat(t.FFd, &st);
    // The rename replaces the old file together with its mode, so the new file is created with the
    // same permission bits.
    const mode_t mode = st.st_mode & 07777;

    bool markerDurable = false;
    FdGuard tableFd, indexFd;
    try {
        // Leftovers of an earlier failure in this process are not ours to keep.
        RemoveIfThere(tableTemp);
        if (withIndex)
            RemoveIfThere(indexTemp);
        RemoveIfThere(marker);

        tableFd.fd = ::open(tableTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode ? mode : 0644);
        if (tableFd.fd < 0)
            ThrowOsError(rc::WriteFailed, "Cannot create", tableTemp, errno);
        // Locked before it becomes the table, so no other opener slips in.
        if (::flock(tableFd.fd, LOCK_EX | LOCK_NB) != 0)
            ThrowOsError(rc::WriteFailed, "Cannot lock", tableTemp, errno);
        CopyRecords(tableFd.fd, builder.get(), nh);
        Reached(PackStep::TempTableWritten);

        if (withIndex) {
            struct stat ist{};
            ::fstat(t.FIndexFd, &ist);
            indexFd.fd = ::open(indexTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, (ist.st_mode & 07777) ? (ist.st_mode & 07777) : 0644);
            if (indexFd.fd < 0)
                ThrowOsError(rc::WriteFailed, "Cannot create", indexTemp, errno);
            builder->Write(indexFd.fd, today);
            builder.reset();
        }
        Reached(PackStep::TempIndexWritten);

        // The contents and directory entries of the new files have to be on disk before a marker
        // vouches for them.
        SyncFile(tableFd.fd, tableTemp);
        if (withIndex)
            SyncFile(indexFd.fd, indexTemp);
        SyncDirectoryOf(t.FPath);
        Reached(PackStep::TempFilesSynced);

        {
            FdGuard m(::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            if (m.fd < 0)
                ThrowOsError(rc::WriteFailed, "Cannot create", marker, errno);
            const std::string text = std::string(kMarkerMagic) + "\ntable " + FileNameOf(t.FPath) + "\nindex " +
                                     (withIndex ? FileNameOf(t.FIndexPath) : std::string("-")) + "\nEND\n";
            WriteAt(m.fd, text.data(), text.size(), 0, marker);
            SyncFile(m.fd, marker);
        }
        SyncDirectoryOf(t.FPath);
        // Set before the hook runs: from here on a failure must finish the pack, not undo it,
        // because a later open would finish it too.
        markerDurable = true;
        Reached(PackStep::MarkerWritten);

        // The rename swaps the table in one step. The lock taken on the new file stays in force,
        // as it belongs to the open file and not to its name.
        RenameOver(tableTemp, t.FPath);
        SyncDirectoryOf(t.FPath);
        Reached(PackStep::TableRenamed);
        if (withIndex) {
            RenameOver(indexTemp, t.FIndexPath);
            SyncDirectoryOf(t.FPath);
        }
        Reached(PackStep::IndexRenamed);
        RemoveIfThere(marker);
        SyncDirectoryOf(t.FPath);
        Reached(PackStep::MarkerRemoved);
    } catch (...) {
        if (!markerDurable) {
            // The old files were not touched: drop the new ones.
            ::unlink(tableTemp.c_str());
            if (withIndex)
                ::unlink(indexTemp.c_str());
            ::unlink(marker.c_str());
            throw;
        }
        // The new files are complete: finish the renames now if we can.
        try {
            // On success control falls through to Adopt, so a failure after the marker still ends
            // as a completed pack and the first exception is dropped.
            Marker m{FileNameOf(t.FPath), withIndex ? FileNameOf(t.FIndexPath) : std::string()};
            RollForward(t.FPath, m);
        } catch (const DbError& e) {
            // FBroken makes CheckUsable reject further use of this object, whose descriptors may
            // refer to replaced files.
            t.FBroken = "The pack of table " + t.FPath + " was interrupted (" + e.what() +
                        "); it will be finished when the table is opened again";
            throw DbError(e.Code(), t.FBroken);
        }
    }
    // release() keeps tableFd from closing the descriptor, which belongs to the table from now on.
    Adopt(tableFd.release());
}

void DbfTable::Pack()
{
    TablePacker(*this).Run();
}

} // namespace dbase
