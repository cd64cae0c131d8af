#pragma once
// How a backup and a restore take a table of the base, through the table
// engine that every program of the base uses, and the short French reason a
// refusal shows under "Sauvegarde impossible" or "Récupération impossible".
//
// A backup opens the table for shared use, for the time of both
// compressions, so that no pack or edit changes the files mid-copy; a
// restore takes the table for itself through the engine's replacement, from
// before anything changes to the end. Either way what a killed pack or
// restore left beside the table is finished or undone first by the engine.
#include "DbfTable.h"
#include "TableReplace.h"

#include <memory>
#include <string>

namespace backupset {

// The table open for shared use; nullptr when its name holds no file (the
// compression then reports it). Raises ERefused.
std::unique_ptr<dbase::DbfTable> OpenForBackup(const std::string& table);

// The table taken for a restore: the set's pair is decompressed into the
// replacement's new files, then Commit keeps the old pair as the safety
// copies ("db_", "md_"). Raises ERefused, or EInOutError for a table that
// is there but cannot be written (it would get no safety copy).
std::unique_ptr<dbase::TableReplacement> TakeForRestore(const std::string& table);

// The index of a table path, as a descriptor names it.
std::string IndexOf(const std::string& table);

} // namespace backupset
