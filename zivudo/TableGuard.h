#pragma once
// A table of the base held by one operation. A restore takes the table's
// marker first, the engine's replace marker, and holds it to the end, so
// that neither a second run of the program nor any program of the base
// touches the table meanwhile, nor after a crash until the next run has
// finished or undone what the killed one left. A backup, which replaces
// nothing, takes it only to finish or undo such a leftover before anything
// else. A restore decompresses the set's table and index aside (in
// a directory of its own beside the table); Commit then turns the old pair
// into the safety copies and puts the new pair in its place, recorded in the
// marker first, so that after a crash at any moment the next run ends with
// the old pair or the new one, each whole.
//
// It also holds the table engine's lock, the one every program of the base
// takes: shared for a backup, for the time of both compressions, so that no
// pack or edit changes the files mid-copy; exclusive for a restore, from
// before the safety copies to the end, with the new files locked before
// they take the table's names. What a killed pack left beside the table is
// finished or undone first, or the operation is refused.
#include "DbError.h"
#include "OperationSite.h"
#include "TableLock.h"

#include <string>

namespace backupset {

class TTableGuard {
public:
    enum TUse { tuBackup, tuRestore };
    // Raises ERefused when another run or another program holds the table
    // (or, for a restore, one of its safety copies), when its lock cannot
    // be taken, or when what a killed pack left beside it cannot be
    // finished or undone. For a restore, a table, index or safety copy name
    // held by something that cannot be replaced raises EInOutError before
    // anything changes.
    TTableGuard(const std::string& table, TUse use);
    // Destroyed before Commit, it leaves the table as it was.
    TTableGuard(const TTableGuard&) = delete;
    TTableGuard& operator=(const TTableGuard&) = delete;

    // Makes the directory of the new files (raises EInOutError).
    void PrepareAside();
    std::string AsideTable() const;
    std::string AsideIndex() const;
    // The new pair is complete and checked: it replaces the old one, which
    // becomes the safety copies. A table without its index gets its safety
    // copy alone, and the older index copy goes, so the copies stay a pair.
    void Commit();

    // Names derived from the table's path.
    static std::string IndexOf(const std::string& table);
    static std::string TableCopyOf(const std::string& table);
    static std::string IndexCopyOf(const std::string& table);

    // Finishes or undoes what a killed run left beside the table; quiet
    // when there is nothing, or when another program holds it.
    static void RecoverLeftovers(const std::string& table);

private:
    void Prepare(TUse use);
    void TakeLock(dbase::LockMode mode);
    void FinishPack(dbase::LockMode mode);
    void LockFurther(const std::string& path);
    [[noreturn]] static void RefuseLock(const dbase::DbError& e);
    void RenameLocked(const std::string& from, const std::string& to);
    void RollForward(const std::string& record);
    std::string FTable;
    dbase::TableLock FLock;
    // After the lock: let go of before it.
    TOperationSite FSite;
};

} // namespace backupset
