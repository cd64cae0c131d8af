#include "SetGuard.h"

#include "BackupSet.h"
#include "FileOps.h"
#include "FileUtil.h"
#include "Files.h"
#include "OperationSteps.h"
#include "Refusal.h"
#include "TextFile.h"

#include <dirent.h>

namespace backupset {

namespace {
constexpr const char* kCommitted = "set";
// No descriptor is longer: six lines of at most 255 bytes and their ends.
constexpr std::int64_t kLongestDescriptor = 6 * 257;
} // namespace

std::string TSetGuard::CompressedTable(const std::string& descriptor)
{
    return ReplaceLast3(descriptor, "fbd");
}

std::string TSetGuard::CompressedIndex(const std::string& descriptor)
{
    return ReplaceLast3(descriptor, "xdm");
}

TSetGuard::TSetGuard(const std::string& descriptor)
    : FDescriptor(descriptor), FSite(descriptor, descriptor + MarkerSuffix)
{
    FSite.Take("fichier *.qir utilisé par un autre programme", [this](const std::string& record) {
        if (record == kCommitted)
            RollForward();
        else
            FSite.RemoveAside();
    });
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

void TSetGuard::RollForward()
{
    const std::string finals[] = {CompressedTable(FDescriptor), CompressedIndex(FDescriptor), FDescriptor};
    const TStep steps[] = {TStep::SetTableRenamed, TStep::SetIndexRenamed, TStep::SetDescriptorRenamed};
    for (int i = 0; i < 3; ++i) {
        if (Exists(Aside(finals[i])))
            Rename(Aside(finals[i]), finals[i]);
        FlushDirectoryOf(FDescriptor);
        Reached(steps[i]);
    }
    FSite.RemoveAside();
}

void TSetGuard::Commit()
{
    std::vector<std::string> newFiles;
    for (const std::string& f : {CompressedTable(FDescriptor), CompressedIndex(FDescriptor), FDescriptor})
        newFiles.push_back(Aside(f));
    FSite.Commit(newFiles, kCommitted, TStep::SetMarkerWritten, TStep::SetMarkerRemoved, [this] { RollForward(); });
}

bool TSetGuard::FilesOfAnotherSet(const std::string& descriptor)
{
    const std::string leaf = dbase::FileNameOf(descriptor);
    const std::string prefix = descriptor.substr(0, descriptor.size() - leaf.size());
    const std::string table = CompressedTable(descriptor), index = CompressedIndex(descriptor);
    DIR* d = ::opendir(dbase::DirectoryOf(descriptor).c_str());
    if (!d)
        return false;
    bool taken = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const std::string other = prefix + name;
        if (name == leaf || DescriptorNameRefused(other) || CompressedTable(other) != table ||
            !IsPlainFile(other) || FileLengthByName(other) > kLongestDescriptor)
            continue;
        TTextFile f;
        if (!f.Reset(other))
            continue;
        try {
            Lines l;
            for (std::size_t i = 0; i < l.size(); ++i)
                l[i] = LineFromDisk(i, f.Readln());
            taken = l[3] == table || l[5] == index;
        } catch (const EInOutError&) {
        }
        if (taken)
            break;
    }
    ::closedir(d);
    return taken;
}

} // namespace backupset
