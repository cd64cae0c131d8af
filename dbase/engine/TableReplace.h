#pragma once
// Replacing a table and its production index with a new pair: the pack's
// new files, a restore's decompressed ones. One way for every program, so
// that whichever program opens the table next can finish or undo what a
// run that died left behind.
//
// Beside the table (where it really lies: a link is followed, and stays a
// link) the run holds a marker file locked from its start to its end, and
// writes the new pair into a directory of its own. Once both new files are
// complete and on disk, it writes its plan into that directory; from then on
// the replacement is finished whatever happens: the old pair becomes the
// safety copies (or is replaced), the new pair takes the table's names, the
// directory and the marker go. A run that died before its plan is undone
// (the new files go, the old pair was never touched); one that died after
// it is finished. Both need the table's exclusive lock and the marker,
// which a live run holds: then the table is "being replaced".
//
// Every side name is opened and removed without following links, and must
// be what the engine makes there (a regular file, or its own directory
// holding only the files it writes); anything else is left as it is and
// stops every change of the table, with a message naming it.
#include "TableLock.h"

#include <functional>
#include <string>

namespace dbase {

enum class ReplaceStep {
    MarkerTaken,     // the marker held, the directory of the new pair made
    NewFilesFlushed, // the new pair complete and on disk
    PlanWritten,     // from here on the replacement is finished
    TableSaved,      // the old table under its safety copy's name
    IndexSaved,      // the old index too (or the older copy gone)
    TableMoved,      // the new table under the table's name
    IndexMoved,      // the new index under the index's name
    AsideRemoved,
    MarkerRemoved,
};
constexpr int kReplaceStepCount = 9;
const char* ReplaceStepName(ReplaceStep step);

// Test seam: called after each step of every replacement and recovery (a
// throw is a failure at that point; a killed process is a crash there).
void SetReplaceFaultHook(std::function<void(ReplaceStep)> hook);

// The side names of a table's replacement: the marker and the directory of
// the new pair.
std::string ReplaceMarkerPath(const std::string& tablePath);
std::string ReplaceAsidePath(const std::string& tablePath);
// Whether a path ends (in any letter case) like one of them.
bool IsSideFileName(const std::string& path);

// The table's path where its file really lies: the path itself, unless the
// table's name is a link, which is followed.
std::string RealTablePath(const std::string& path);

// What a replacement left beside a table (given by its real path).
struct ReplaceLeftover {
    enum Kind {
        rlNone,
        rlInUse,   // a live run holds the marker
        rlStale,   // left by a run that died: to finish or undo
        rlForeign, // something the engine did not make: left alone
    };
    Kind kind = rlNone;
    std::string reason;        // rlForeign: what is there and what to do
    bool indexPending = false; // rlStale: the new table is in, its index still waits
};
ReplaceLeftover InspectReplacement(const std::string& realTablePath);

// Finishes or undoes what a run that died left, under the table's exclusive
// lock (one holding nothing when the table's name holds nothing). Throws
// DbError: TableInUse when a live run holds the marker, SideFileForeign for
// a side name that is not the engine's. True when it changed anything.
bool RecoverReplacement(TableLock& lock);
// The exclusive lock of a table given by its real path, holding nothing
// when its name holds nothing.
TableLock ExclusiveTableLock(const std::string& realTablePath);
// Finishes or undoes for a table given by its path, when its lock can be had; quiet
// otherwise (the next program that opens the table tries again).
void FinishLeftReplacement(const std::string& tablePath) noexcept;

class TableReplacement {
public:
    struct Options {
        // Three characters that take the place of the last three of the
        // table's and the index's names for the safety copies of the pair
        // replaced (one generation: older copies go); empty: none kept.
        std::string tableCopyExt;
        std::string indexCopyExt;
    };

    // With the table's own exclusive lock (an open table being packed): no
    // other replacement may be pending.
    explicit TableReplacement(TableLock& lock, Options options = {});
    // Takes the table for itself, a table not there yet included; what a
    // run that died left is finished or undone first.
    TableReplacement(const std::string& tablePath, Options options);
    // Before Commit: the new files go, the table stays as it was.
    ~TableReplacement();
    TableReplacement(const TableReplacement&) = delete;
    TableReplacement& operator=(const TableReplacement&) = delete;

    const std::string& TablePath() const { return FTable; }
    // Where the index goes: the table's index that is there, whatever the
    // letter case of its name, else the table's base name with ".mdx".
    const std::string& IndexPath() const { return FIndex; }
    std::string NewTablePath() const;
    std::string NewIndexPath() const;
    // Creates a new file there, locked with the table from its creation.
    int CreateNewTable();
    int CreateNewIndex();
    TableLock& Lock() { return *FLock; }

    // The new pair is complete (without an index when withIndex is false:
    // an old index then goes too): it takes the place of the old one.
    void Commit(bool withIndex = true);
    // Whether the plan was written: from then on the replacement is
    // finished, by this run or by whoever opens the table next.
    bool Committed() const { return FCommitted; }

private:
    void Begin(bool mayRecover);
    std::string AsidePathOf(const std::string& leaf) const;
    int CreateNew(const std::string& leaf);
    int HoldNew(const std::string& leaf);
    void Clean() noexcept;

    TableLock FOwnLock;
    TableLock* FLock = nullptr;
    Options FOptions;
    std::string FTable, FIndex;
    int FDirFd = -1, FAsideFd = -1, FMarkerFd = -1;
    bool FCommitted = false;
    bool FKeepMarker = false; // the marker belongs to a dead run's files
};

} // namespace dbase
