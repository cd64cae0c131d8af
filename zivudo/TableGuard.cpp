#include "TableGuard.h"

#include "BackupSet.h"
#include "DbError.h"
#include "FileOps.h"
#include "FileUtil.h"
#include "OperationSteps.h"
#include "Refusal.h"
#include "TablePack.h"
#include "TextFile.h"

#include <cerrno>
#include <cstring>

namespace backupset {

namespace {
constexpr const char* kTablePresent = "table present";
constexpr const char* kTableAbsent = "table absent";
constexpr const char* kIndexPresent = "index present";
constexpr const char* kIndexAbsent = "index absent";
constexpr const char* kInUse = "table utilisée par un autre programme";
constexpr const char* kNoLock = "table impossible à verrouiller";
constexpr const char* kPackLeft = "compactage interrompu de la table impossible à terminer";
} // namespace

std::string TTableGuard::IndexOf(const std::string& table)
{
    return ReplaceLast3(table, "mdx");
}

std::string TTableGuard::TableCopyOf(const std::string& table)
{
    return ReplaceLast3(table, "db_");
}

std::string TTableGuard::IndexCopyOf(const std::string& table)
{
    return ReplaceLast3(IndexOf(table), "md_");
}

TTableGuard::TTableGuard(const std::string& table, TUse use)
    : FTable(table), FSite(table, dbase::ReplaceMarkerPath(table))
{
    // The marker is the engine's replace marker: while it is there, no
    // program of the base opens or packs the table. A backup replaces
    // nothing, so it takes the marker only to finish or undo what a killed
    // restore left, and lets it go at once; its shared lock keeps restores
    // and packs out.
    if (use == tuRestore || Exists(dbase::ReplaceMarkerPath(table)) || Exists(table + AsideSuffix))
        FSite.Take(kInUse, [this](const std::string& record) {
            try {
                RollForward(record);
            } catch (const dbase::DbError& e) {
                if (e.Code() == dbase::rc::TableInUse)
                    throw ERefused(kInUse);
                throw;
            }
            FLock.Release();
        });
    // Refused from here on, the operation leaves no marker behind.
    try {
        if (use != tuRestore)
            FSite.ReleaseMarker();
        Prepare(use);
    } catch (...) {
        FLock.Release();
        try {
            FSite.ReleaseMarker();
        } catch (...) {
        }
        throw;
    }
}

void TTableGuard::Prepare(TUse use)
{
    if (use != tuRestore) {
        TakeLock(dbase::LockMode::Shared);
        return;
    }
    TakeLock(dbase::LockMode::Exclusive);
    // Replacing a copy that another program has open would leave it working
    // on a file no name leads to any more.
    if (FLock.Held())
        for (const std::string& copy : {TableCopyOf(FTable), IndexCopyOf(FTable)})
            if (IsPlainFile(copy))
                LockFurther(copy);
    // A table that is there but cannot be written would get no safety copy
    // and then be replaced; a name held by a directory cannot be renamed
    // over: refuse before anything changes.
    if (!FilePresent(FTable) && Exists(FTable))
        RaiseIO(EACCES);
    for (const std::string& name : {IndexOf(FTable), TableCopyOf(FTable), IndexCopyOf(FTable)})
        if (Exists(name) && !IsPlainFile(name))
            RaiseIO(EACCES);
}

void TTableGuard::PrepareAside()
{
    if (!FSite.Held())
        RaiseIO(FSite.Marker().Error() ? FSite.Marker().Error() : EACCES);
    if (!FSite.MakeAside())
        RaiseIO(errno);
}

std::string TTableGuard::AsideTable() const
{
    return FSite.Aside(FTable);
}

std::string TTableGuard::AsideIndex() const
{
    return FSite.Aside(IndexOf(FTable));
}

// The table and its index as they stand, when the table is there. A table
// that is missing is left to the step that reads it, which reports it in
// its own words.
void TTableGuard::TakeLock(dbase::LockMode mode)
{
    FLock.Release();
    if (!IsPlainFile(FTable))
        return;
    try {
        FLock = dbase::TableLock(FTable, mode);
        FinishPack(mode);
        if (IsPlainFile(IndexOf(FTable)))
            FLock.LockFile(IndexOf(FTable));
    } catch (const dbase::DbError& e) {
        FLock.Release();
        RefuseLock(e);
    }
}

// Without the lock, another program could change the table mid-copy or keep
// working on a file that a restore replaces: a lock that cannot be taken,
// whatever the reason, refuses the operation.
void TTableGuard::RefuseLock(const dbase::DbError& e)
{
    if (e.Code() == dbase::rc::TableInUse)
        throw ERefused(kInUse);
    std::string reason = kNoLock;
    if (e.OsError() != 0)
        reason += std::string(" (") + std::strerror(e.OsError()) + ")";
    throw ERefused(reason);
}

// A pack killed on the table left its files beside it: the engine's next
// open would finish or undo it, over a restored pair or under a backup
// that saved a new table with its old index. It is done here first, by the
// engine's own recovery with the table for ourselves, and the lock is taken
// again in the mode asked.
void TTableGuard::FinishPack(dbase::LockMode mode)
{
    for (int attempt = 0; dbase::PackLeftovers(FTable, FLock.IndexPath()); ++attempt) {
        FLock.Release();
        if (attempt >= 3)
            throw ERefused(kPackLeft);
        try {
            dbase::TableLock whole(FTable, dbase::LockMode::Exclusive);
            dbase::RecoverInterruptedPack(whole);
        } catch (const dbase::DbError& e) {
            if (e.Code() == dbase::rc::TableInUse)
                throw ERefused(kInUse);
            throw ERefused(kPackLeft);
        }
        FLock = dbase::TableLock(FTable, mode);
    }
}

void TTableGuard::LockFurther(const std::string& path)
{
    try {
        FLock.LockFile(path);
    } catch (const dbase::DbError& e) {
        RefuseLock(e);
    }
}

// Through the lock when it holds the file, so that the file stays held
// under its new name.
void TTableGuard::RenameLocked(const std::string& from, const std::string& to)
{
    if (FLock.Held()) {
        try {
            FLock.Rename(from, to);
            return;
        } catch (const dbase::DbError& e) {
            // Held under another name of the same file (a file system that
            // ignores letter case): the lock follows the file all the same.
            if (e.Code() != dbase::rc::InvalidParam)
                throw;
        }
    }
    Rename(from, to);
}

// Each step tests what is on disk, so a run that stopped anywhere in it is
// finished by running it again: the old table is still in place exactly as
// long as the new one waits aside, and the same for the index.
void TTableGuard::RollForward(const std::string& record)
{
    const bool tablePresent = record.find(kTablePresent) != std::string::npos;
    const bool indexPresent = record.find(kIndexPresent) != std::string::npos;
    const std::string index = IndexOf(FTable);
    // Every file that is about to move is held before the first rename:
    // no other program opens the new table before its index is in place.
    if (!FLock.Held()) {
        if (IsPlainFile(FTable))
            FLock = dbase::TableLock(FTable, dbase::LockMode::Exclusive);
        else if (IsPlainFile(AsideTable()))
            FLock = dbase::TableLock(AsideTable(), dbase::LockMode::Exclusive);
    }
    if (FLock.Held())
        for (const std::string& f : {FTable, index, AsideTable(), AsideIndex()})
            if (IsPlainFile(f))
                FLock.LockFile(f);
    if (tablePresent && Exists(AsideTable()) && Exists(FTable))
        RenameLocked(FTable, TableCopyOf(FTable));
    FlushDirectoryOf(FTable);
    Reached(TStep::RestoreTableSaved);
    if (tablePresent && indexPresent && Exists(AsideIndex()) && Exists(index))
        RenameLocked(index, IndexCopyOf(FTable));
    else if (tablePresent && !indexPresent)
        Remove(IndexCopyOf(FTable));
    FlushDirectoryOf(FTable);
    Reached(TStep::RestoreIndexSaved);
    if (Exists(AsideTable()))
        RenameLocked(AsideTable(), FTable);
    FlushDirectoryOf(FTable);
    Reached(TStep::RestoreTableRenamed);
    if (Exists(AsideIndex()))
        RenameLocked(AsideIndex(), index);
    FlushDirectoryOf(FTable);
    Reached(TStep::RestoreIndexRenamed);
    FSite.RemoveAside();
}

void TTableGuard::Commit()
{
    const bool tablePresent = FilePresent(FTable);
    const bool indexPresent = tablePresent && Exists(IndexOf(FTable));
    const std::string record = std::string(tablePresent ? kTablePresent : kTableAbsent) + "\n" +
                               (indexPresent ? kIndexPresent : kIndexAbsent);
    FSite.Commit({AsideTable(), AsideIndex()}, record, TStep::RestoreMarkerWritten, TStep::RestoreMarkerRemoved,
                 [&] { RollForward(record); });
}

void TTableGuard::RecoverLeftovers(const std::string& table)
{
    if (table.empty() || (!Exists(dbase::ReplaceMarkerPath(table)) && !Exists(table + AsideSuffix)))
        return;
    try {
        TTableGuard g(table, tuBackup);
    } catch (const std::exception&) {
        // Held elsewhere or out of reach: the next operation on it tries again.
    }
}

} // namespace backupset
