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

TSetGuard::TSetGuard(const std::string& descriptor) : FDescriptor(descriptor), FAside(descriptor + AsideSuffix)
{
    for (int round = 0;; ++round) {
        FMarker = std::make_unique<TOperationMarker>(FDescriptor);
        if (FMarker->State() == TOperationMarker::msInUse)
            throw ERefused("fichier *.qir utilisé par un autre programme");
        if (FMarker->State() != TOperationMarker::msHeld || round > 0)
            return;
        if (FMarker->Record().empty() && !Exists(FAside))
            return;
        Recover();
        // Our own operation starts from a fresh marker.
        FMarker->Release();
    }
}

TSetGuard::~TSetGuard()
{
    if (FCommitted)
        return; // a swap left unfinished stays recorded for the next run
    try {
        if (FPrepared)
            RemoveDirectory(FAside);
        FMarker->Release();
    } catch (...) {
    }
}

void TSetGuard::Recover()
{
    if (FMarker->Record() == kCommitted)
        RollForward();
    else
        RemoveDirectory(FAside);
}

bool TSetGuard::Writable() const
{
    return FMarker->State() == TOperationMarker::msHeld;
}

bool TSetGuard::PrepareAside()
{
    if (!Writable() || !MakeDirectory(FAside))
        return false;
    FPrepared = true;
    return true;
}

std::string TSetGuard::Aside(const std::string& finalPath) const
{
    return FAside + "/" + dbase::FileNameOf(finalPath);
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
    RemoveDirectory(FAside);
}

void TSetGuard::Commit()
{
    for (const std::string& f : {CompressedTable(FDescriptor), CompressedIndex(FDescriptor), FDescriptor})
        Flush(Aside(f));
    Flush(FAside);
    FlushDirectoryOf(FAside);
    FMarker->Commit(kCommitted);
    FCommitted = true;
    Reached(TStep::SetMarkerWritten);
    RollForward();
    FMarker->Release();
    Reached(TStep::SetMarkerRemoved);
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
