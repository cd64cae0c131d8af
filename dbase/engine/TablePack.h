#pragma once
// Packing a table safely. The new table and index are written to temporary
// files beside the old ones and flushed; then a marker file is written, the
// two files are renamed over the old ones, and the marker is removed. When a
// crash stops this, the next open finishes it only once the new table has
// been renamed in (marker present, the table's temporary file gone: the new
// index still has to follow it). Before that the old table and index are
// untouched and whole, and another program may have changed them since the
// crash (a dead pack holds no lock), so the temporary files and the marker
// are removed instead. Either way the table and its index belong together
// and no record is lost.
#include "TableLock.h"

#include <functional>
#include <string>

namespace dbase {

enum class PackStep {
    TempTableWritten,
    TempIndexWritten,
    TempFilesSynced,
    MarkerWritten,
    TableRenamed,
    IndexRenamed,
    MarkerRemoved,
};
constexpr int kPackStepCount = 7;
const char* PackStepName(PackStep step);

// Test seam: called after each step of every pack (a throw is a failure at
// that point; a killed process is a crash at that point). Empty by default.
void SetPackFaultHook(std::function<void(PackStep)> hook);

// Names of the pack's side files for a table path.
std::string PackMarkerPath(const std::string& tablePath);
std::string PackTempPath(const std::string& filePath);

// The marker that another program keeps beside a table while it replaces
// the table and its index (a restore). While it exists, held or left by a
// run that died, the table is neither opened nor packed: only the program
// that wrote it knows how to finish or undo its work.
std::string ReplaceMarkerPath(const std::string& tablePath);
// Throws DbError TableInUse ("Cannot <action> table <path>: it is being
// replaced by another program") while that marker exists.
void RefuseWhileReplaced(const std::string& tablePath, const std::string& action);

// Whether a path ends (in any letter case) like one of the side files above:
// the engine removes, reads or stops at a file of such a name beside a table.
bool IsSideFileName(const std::string& path);

// Finishes (the new table already in) or undoes (the old table still in
// place) an interrupted pack of the table whose exclusive lock is given; the
// files it renames in are locked first. Every name comes from the table's
// path: a marker that names any other file is refused. Returns true when it
// changed anything.
bool RecoverInterruptedPack(TableLock& lock);
// Whether any side file of a pack exists.
bool PackLeftovers(const std::string& tablePath, const std::string& indexPath);
// Whether a pack stopped between its renames: the table on disk is already
// the new one, while its new index still waits beside the old one.
bool PackLeftIndexBehind(const std::string& tablePath, const std::string& indexPath);

} // namespace dbase
