/*
 * Applies the marker and the aside directory to a set of three files: descriptor, compressed table
 * and compressed index. The constructor takes the site and finishes a recorded backup through
 * RollForward; Commit passes the same RollForward as its swap, so recovery and a normal end share
 * one path. A backup calls PrepareAside, writes all three files under the names Aside gives, then
 * calls Commit. The static functions work from a path alone and take no lock.
 */
#include "SetGuard.h"

#include "FileOps.h"
#include "FileUtil.h"
#include "Files.h"
#include "OperationSteps.h"
#include "Refusal.h"
#include "TextFile.h"
#include "temp_outputs.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backupset {

namespace {
// The marker's record of a committed backup: this, a blank, the leaf of
// the descriptor it wrote.
constexpr const char* kCommitted = "set ";
// No descriptor is longer: six lines of at most 255 bytes and their ends.
constexpr std::int64_t kLongestDescriptor = 6 * 257;

// Keeps the trailing slash: "/d/a.qir" gives "/d/" and a bare "a.qir" gives nothing, so that
// prefix plus leaf spells a path as the original does.
std::string DirectoryPrefix(const std::string& path)
{
    return path.substr(0, path.size() - dbase::FileNameOf(path).size());
}
} // namespace

std::string TSetGuard::CompressedTable(const std::string& descriptor)
{
    return ReplaceLast3(descriptor, "fbd");
}

std::string TSetGuard::CompressedIndex(const std::string& descriptor)
{
    return ReplaceLast3(descriptor, "xdm");
}

std::string TSetGuard::MarkerOf(const std::string& descriptor)
{
    return CompressedTable(ResolveLinks(descriptor)) + MarkerSuffix;
}

std::string TSetGuard::AsideOf(const std::string& descriptor)
{
    return CompressedTable(ResolveLinks(descriptor)) + AsideSuffix;
}

TSetGuard::TSetGuard(const std::string& descriptor)
    : FDescriptor(ResolveLinks(descriptor)), FSite(CompressedTable(FDescriptor), MarkerOf(FDescriptor))
{
    // Must precede Take, which checks the aside directory against these names. FDescriptor is
    // declared before FSite, so it is already set when the site and both lambdas use it.
    FSite.SetAsideNames([this](const std::string& name) { return OwnAsideName(name); });
    FSite.Take("fichier *.qir utilisé par un autre programme", [this](const std::string& record) {
        // The backup of any descriptor of these compressed files.
        const std::string head = kCommitted;
        // From "set a.qir" the leaf is "a.qir". It must be a bare name that shares our compressed
        // table, so that a record cannot send a rename to another directory or set. It may differ
        // from our own descriptor; the recorded one is then finished.
        const std::string leaf = record.compare(0, head.size(), head) == 0 ? record.substr(head.size()) : "";
        if (leaf.empty() || leaf.find('/') != std::string::npos || leaf == "." || leaf == ".." ||
            CompressedTable(DirectoryPrefix(FDescriptor) + leaf) != CompressedTable(FDescriptor))
            throw ERefused(NotOursReason(MarkerOf(FDescriptor), false));
        RollForward(leaf);
    });
}

// What a backup of these compressed files writes aside: the two files
// (and the compression component's temporary names of them), and a
// descriptor that names them.
bool TSetGuard::OwnAsideName(const std::string& name) const
{
    const std::string table = dbase::FileNameOf(CompressedTable(FDescriptor));
    const std::string index = dbase::FileNameOf(CompressedIndex(FDescriptor));
    if (name == table || name == index || IsTempOutputName(name, table) || IsTempOutputName(name, index))
        return true;
    // A killed backup may have been writing a sibling descriptor: while a.qir is guarded, a.xyz is
    // accepted too, as both lead to a.fbd, unless DescriptorNameRefused rejects it.
    const std::string other = DirectoryPrefix(FDescriptor) + name;
    return CompressedTable(other) == CompressedTable(FDescriptor) && !DescriptorNameRefused(other);
}

bool TSetGuard::Writable() const
{
    return FSite.Held();
}

bool TSetGuard::PrepareAside()
{
    return Writable() && FSite.MakeAside();
}

std::string TSetGuard::Aside(const std::string& finalPath) const
{
    return FSite.Aside(finalPath);
}

int TSetGuard::CreateAsideDescriptor() const
{
    return FSite.CreateAside(FDescriptor);
}

void TSetGuard::RollForward(const std::string& leaf)
{
    const std::string finals[] = {CompressedTable(FDescriptor), CompressedIndex(FDescriptor),
                                  DirectoryPrefix(FDescriptor) + leaf};
    const TStep steps[] = {TStep::SetTableRenamed, TStep::SetIndexRenamed, TStep::SetDescriptorRenamed};
    // This can run again after a crash, since MoveIn skips what has already moved. The directory
    // is flushed after each rename and before the next, and the aside directory goes only once all
    // three are done.
    for (int i = 0; i < 3; ++i) {
        FSite.MoveIn(finals[i]);
        FlushDirectoryOf(FDescriptor);
        Reached(steps[i]);
    }
    FSite.RemoveAside();
}

void TSetGuard::Commit()
{
    // All three files must exist aside: flushing a missing one raises before the record is
    // written, so the old set stays.
    std::vector<std::string> newFiles;
    for (const std::string& f : {CompressedTable(FDescriptor), CompressedIndex(FDescriptor), FDescriptor})
        newFiles.push_back(Aside(f));
    const std::string leaf = dbase::FileNameOf(FDescriptor);
    FSite.Commit(newFiles, kCommitted + leaf, TStep::SetMarkerWritten, TStep::SetMarkerRemoved,
                 [this, leaf] { RollForward(leaf); });
}

TSetGuard::TRead TSetGuard::ReadDescriptor(const std::string& path, Lines& lines)
{
    struct stat st;
    // rdMissing covers an empty path and a failed stat, and further down a file that exists but
    // cannot be opened.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return rdMissing;
    if (!S_ISREG(st.st_mode))
        return rdNotPlain;
    // Checked again on what was opened: the name may have changed since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return rdMissing;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return rdNotPlain;
    }
    TTextFile f;
    if (!f.Reset(fd, path))
        return rdMissing;
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = LineFromDisk(i, f.Readln());
    f.Close();
    return rdRead;
}

bool TSetGuard::FilesOfAnotherSet(const std::string& descriptor)
{
    const std::string leaf = dbase::FileNameOf(descriptor);
    const std::string prefix = DirectoryPrefix(descriptor);
    const std::string table = CompressedTable(descriptor), index = CompressedIndex(descriptor);
    DIR* d = ::opendir(dbase::DirectoryOf(descriptor).c_str());
    if (!d)
        return false;
    bool taken = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const std::string other = prefix + name;
        // These tests come before any reading. For a.qir, b.qir is skipped because its table name
        // differs, while a.xyz goes on; a file over 6 * 257 = 1542 bytes is too long for a
        // descriptor.
        if (name == leaf || DescriptorNameRefused(other) || CompressedTable(other) != table ||
            !IsPlainFile(other) || SameFile(other, descriptor) || FileLengthByName(other) > kLongestDescriptor)
            continue;
        try {
            Lines l;
            // A sibling counts only if its fourth line names our table or its sixth our index. One
            // that raises while being read leaves taken false, and the scan goes on.
            taken = ReadDescriptor(other, l) == rdRead && (l[3] == table || l[5] == index);
        } catch (const EInOutError&) {
        }
        if (taken)
            break;
    }
    ::closedir(d);
    return taken;
}

} // namespace backupset
