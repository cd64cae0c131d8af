#include "OperationSite.h"

#include "BackupSet.h"
#include "FileOps.h"
#include "FileUtil.h"
#include "Refusal.h"

namespace backupset {

TOperationSite::TOperationSite(const std::string& path, const std::string& markerPath)
    : FPath(path), FMarkerPath(markerPath), FAside(path + AsideSuffix)
{
}

void TOperationSite::Take(const char* inUse, const std::function<void(const std::string& record)>& finish)
{
    for (int round = 0;; ++round) {
        FMarker = std::make_unique<TOperationMarker>(FMarkerPath);
        if (FMarker->State() == TOperationMarker::msInUse)
            throw ERefused(inUse);
        if (FMarker->State() != TOperationMarker::msHeld || round > 0)
            break;
        const std::string record = FMarker->Record();
        if (record.empty() && !Exists(FAside))
            break;
        if (record.empty())
            RemoveAside();
        else
            finish(record);
        // Our own operation starts from a fresh marker.
        FMarker->Release();
    }
    FTaken = true;
}

TOperationSite::~TOperationSite()
{
    // Not taken: a leftover we could not deal with stays as it was.
    if (!FTaken || FCommitted)
        return;
    try {
        if (FPrepared)
            RemoveAside();
        FMarker->Release();
    } catch (...) {
    }
}

void TOperationSite::ReleaseMarker()
{
    if (FMarker)
        FMarker->Release();
}

bool TOperationSite::MakeAside()
{
    if (!MakeDirectory(FAside))
        return false;
    FPrepared = true;
    return true;
}

std::string TOperationSite::Aside(const std::string& finalPath) const
{
    return FAside + "/" + dbase::FileNameOf(finalPath);
}

void TOperationSite::RemoveAside() const
{
    RemoveDirectory(FAside);
}

void TOperationSite::Commit(const std::vector<std::string>& newFiles, const std::string& record, TStep written,
                            TStep removed, const std::function<void()>& swap)
{
    for (const std::string& f : newFiles)
        Flush(f);
    Flush(FAside);
    FlushDirectoryOf(FAside);
    FMarker->Commit(record);
    FCommitted = true;
    Reached(written);
    swap();
    FMarker->Release();
    Reached(removed);
}

} // namespace backupset
