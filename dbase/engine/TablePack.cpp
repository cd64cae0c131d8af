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
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

std::function<void(PackStep)>& FaultHook()
{
    static std::function<void(PackStep)> hook;
    return hook;
}

void Reached(PackStep step)
{
    if (FaultHook())
        FaultHook()(step);
}

struct Marker {
    std::string table; // file names inside the table's directory
    std::string index; // empty when the table has no index
};

constexpr const char* kMarkerMagic = "DBF-PACK 1";

std::string SiblingPath(const std::string& anyPath, const std::string& name)
{
    const std::string file = FileNameOf(anyPath);
    return anyPath.substr(0, anyPath.size() - file.size()) + name;
}

// The index a marker may name: the one locked with the table, or when it is
// missing, the production index name of the table.
bool IsIndexOf(const std::string& name, const std::string& tablePath, const std::string& indexPath)
{
    if (!indexPath.empty())
        return name == FileNameOf(indexPath);
    const std::string file = FileNameOf(tablePath);
    const std::size_t dot = file.rfind('.');
    const std::string want = (dot == std::string::npos ? file : file.substr(0, dot)) + ".mdx";
    return ::strcasecmp(name.c_str(), want.c_str()) == 0;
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

void RemoveIfThere(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        ThrowOsError(rc::WriteFailed, "Cannot remove", path, errno);
}

// A marker beside one table that names another would make its recovery
// replace files it has no lock on.
void CheckMarkerNames(const std::string& path, const Marker& m, const std::string& tablePath,
                      const std::string& indexPath)
{
    const auto refuse = [&](const std::string& name) {
        throw DbError(rc::PackMarkerDamaged, "The pack marker " + path + " names " + name +
                                                 ", which is not a file of table " + tablePath +
                                                 "; the table was left as it is");
    };
    if (m.table != FileNameOf(tablePath))
        refuse(m.table);
    if (!m.index.empty() && !IsIndexOf(m.index, tablePath, indexPath))
        refuse(m.index);
}

// Renames whatever new file is still waiting, locked first so that an
// opener between two renames finds it held, then drops the marker.
void RollForward(TableLock& lock, const Marker& m)
{
    const std::string& tablePath = lock.TablePath();
    const auto renameIn = [&](const std::string& target) {
        const std::string temp = PackTempPath(target);
        if (!FileExists(temp))
            return;
        lock.LockFile(temp);
        lock.Rename(temp, target);
    };
    renameIn(tablePath);
    if (!m.index.empty())
        renameIn(SiblingPath(tablePath, m.index));
    SyncDirectoryOf(tablePath);
    RemoveIfThere(PackMarkerPath(tablePath));
    SyncDirectoryOf(tablePath);
}

class FdGuard {
public:
    explicit FdGuard(int fd = -1) : fd(fd) {}
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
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

namespace {
constexpr const char* kPackMarkerSuffix = ".packmark";
constexpr const char* kPackTempSuffix = ".packnew";
constexpr const char* kReplaceMarkerSuffix = ".replacing";
} // namespace

std::string PackMarkerPath(const std::string& tablePath)
{
    return tablePath + kPackMarkerSuffix;
}

std::string PackTempPath(const std::string& filePath)
{
    return filePath + kPackTempSuffix;
}

std::string ReplaceMarkerPath(const std::string& tablePath)
{
    return tablePath + kReplaceMarkerSuffix;
}

bool IsSideFileName(const std::string& path)
{
    for (const std::string suffix : {kPackMarkerSuffix, kPackTempSuffix, kReplaceMarkerSuffix})
        if (path.size() > suffix.size() &&
            ::strcasecmp(path.c_str() + path.size() - suffix.size(), suffix.c_str()) == 0)
            return true;
    return false;
}

void RefuseWhileReplaced(const std::string& tablePath, const std::string& action)
{
    if (FileExists(ReplaceMarkerPath(tablePath)))
        throw DbError(rc::TableInUse,
                      "Cannot " + action + " table " + tablePath + ": it is being replaced by another program");
}

bool PackLeftovers(const std::string& tablePath, const std::string& indexPath)
{
    return FileExists(PackMarkerPath(tablePath)) || FileExists(PackTempPath(tablePath)) ||
           (!indexPath.empty() && FileExists(PackTempPath(indexPath)));
}

bool PackLeftIndexBehind(const std::string& tablePath, const std::string& indexPath)
{
    return FileExists(PackMarkerPath(tablePath)) && !FileExists(PackTempPath(tablePath)) && !indexPath.empty() &&
           FileExists(PackTempPath(indexPath));
}

bool RecoverInterruptedPack(TableLock& lock)
{
    if (!lock.Held() || lock.Mode() != LockMode::Exclusive)
        throw DbError(rc::NeedExclAccess, "An interrupted pack of table " + lock.TablePath() +
                                              " can only be finished with the table for exclusive use");
    const std::string tablePath = lock.TablePath();
    const std::string indexPath = lock.IndexPath();
    Marker m;
    bool complete = false;
    const std::string markerPath = PackMarkerPath(tablePath);
    const bool hasMarker = ReadMarker(markerPath, m, complete);
    if (hasMarker && complete) {
        CheckMarkerNames(markerPath, m, tablePath, indexPath);
        // Once the new table is in, only its index's rename is left to do.
        if (!FileExists(PackTempPath(tablePath))) {
            RollForward(lock, m);
            return true;
        }
    }
    // The table's renames had not started: the old files are whole, and
    // another program may have changed them since (a dead pack holds no
    // lock), so the new ones go.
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
    void Adopt();
    DbfTable& t;
};

void TablePacker::CopyRecords(int out, IndexBuilder* builder, DbfHeader& nh)
{
    const std::uint32_t count = t.FHeader.RecordCount;
    const std::size_t len = t.FHeader.RecordLength;
    const std::size_t perChunk = std::max<std::size_t>(1, (1u << 20) / len);
    std::vector<std::uint8_t> in(perChunk * len), outBuf;
    outBuf.reserve(in.size() + 1);
    std::uint64_t inOff = t.FHeader.HeaderLength, outOff = nh.HeaderLength;
    std::uint32_t live = 0;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(perChunk, count - done));
        if (!ReadAt(t.Fd(), in.data(), n * len, inOff))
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
        if (done == count)
            outBuf.push_back(kEndOfFile);
        WriteAt(out, outBuf.data(), outBuf.size(), outOff, PackTempPath(t.FPath));
        outOff += outBuf.size();
    }
    if (count == 0)
        WriteAt(out, &kEndOfFile, 1, outOff, PackTempPath(t.FPath));
    nh.RecordCount = live;
    const std::vector<std::uint8_t> head = EncodeDbfHeader(nh);
    WriteAt(out, head.data(), head.size(), 0, PackTempPath(t.FPath));
}

void TablePacker::Adopt()
{
    // The lock already holds the new files under the table's names.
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
    t.CheckChangeable("packed");
    RefuseWhileReplaced(t.FPath, "pack");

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
        // A tag that does not hold what the table holds means the table was
        // changed behind the index's back: not rebuilt over, like any damage.
        for (std::size_t i = 0; i < L.Tags.size(); ++i)
            t.TagOrder(static_cast<int>(i));
        builder = std::make_unique<IndexBuilder>(L, t.FHeader, t.FIndexPath);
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
    const auto modeOf = [](int fd) {
        struct stat st{};
        const mode_t mode = ::fstat(fd, &st) == 0 ? st.st_mode & 07777 : 0;
        return mode ? mode : mode_t(0644);
    };
    TableLock& lock = t.FLock;

    bool markerDurable = false;
    try {
        // Leftovers of an earlier failure in this process are not ours to keep.
        for (const std::string& p : {tableTemp, indexTemp})
            if (!p.empty()) {
                lock.UnlockFile(p);
                RemoveIfThere(p);
            }
        RemoveIfThere(marker);

        // The new files are locked from their creation: once renamed in, an
        // opener finds them held as the old ones were.
        const int tableFd = lock.CreateLockedFile(tableTemp, modeOf(t.Fd()));
        CopyRecords(tableFd, builder.get(), nh);
        Reached(PackStep::TempTableWritten);

        int indexFd = -1;
        if (withIndex) {
            indexFd = lock.CreateLockedFile(indexTemp, modeOf(t.IndexFd()));
            builder->Write(indexFd, today, indexTemp);
            builder.reset();
        }
        Reached(PackStep::TempIndexWritten);

        SyncFile(tableFd, tableTemp);
        if (withIndex)
            SyncFile(indexFd, indexTemp);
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
        markerDurable = true;
        Reached(PackStep::MarkerWritten);

        lock.Rename(tableTemp, t.FPath);
        SyncDirectoryOf(t.FPath);
        Reached(PackStep::TableRenamed);
        if (withIndex) {
            lock.Rename(indexTemp, t.FIndexPath);
            SyncDirectoryOf(t.FPath);
        }
        Reached(PackStep::IndexRenamed);
        RemoveIfThere(marker);
        SyncDirectoryOf(t.FPath);
        Reached(PackStep::MarkerRemoved);
    } catch (...) {
        if (!markerDurable) {
            // The old files were not touched: drop the new ones.
            for (const std::string& p : {tableTemp, indexTemp})
                if (!p.empty()) {
                    ::unlink(p.c_str());
                    lock.UnlockFile(p);
                }
            ::unlink(marker.c_str());
            throw;
        }
        // The new files are complete: finish the renames now if we can.
        try {
            Marker m{FileNameOf(t.FPath), withIndex ? FileNameOf(t.FIndexPath) : std::string()};
            RollForward(lock, m);
        } catch (const DbError& e) {
            t.FBroken = "The pack of table " + t.FPath + " was interrupted (" + e.what() +
                        "); it will be finished when the table is opened again";
            throw DbError(e.Code(), t.FBroken);
        }
    }
    Adopt();
}

void DbfTable::Pack()
{
    TablePacker(*this).Run();
}

} // namespace dbase
