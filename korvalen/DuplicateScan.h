#pragma once
// TDuplicateScan: removes from a table the records whose three key fields
// hold the same texts as those of a standing record before them in table
// order (same length, same characters, letter case counting). One pass reads
// every record's keys once, as stored bytes, into an index of groups; the
// duplicates are then taken in the order of a record-by-record comparison:
// for each record in table order, its later equals. A record is never
// compared with itself, and a record that follows a deleted one is compared
// like any other.
#include "DuplicateGroups.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>

class TTable;
class TStringField;

class TDuplicateScan {
public:
    TDuplicateScan(TTable& table, const std::array<TStringField*, 3>& keys);

    // Asked for each duplicate, the table standing on it; true deletes it.
    // Unset, every duplicate is deleted. The table's data sources are not
    // told of the scan's moves: one that asks the user shows the record with
    // EnableControls and DisableControls around the question.
    std::function<bool()> OnDuplicate;
    // Called at most every ProgressInterval while the scan works, the table
    // standing on the record reached.
    std::function<void()> OnProgress;
    std::chrono::milliseconds ProgressInterval{50};

    // The whole table from its first record; ends at its end (EOF, the last
    // record current). Returns the number of records deleted.
    std::size_t Run();
    // Only the later equals of the current record; ends on that record.
    std::size_t RunFromCurrent();

private:
    void Collect();
    std::size_t Remove(std::size_t firstCount);
    void Tick();

    TTable& FTable;
    std::array<TStringField*, 3> FKeys;
    DuplicateGroups FGroups;
    std::vector<void*> FMarks; // bookmark of each later equal, by visit index
    std::string FKey;
    std::chrono::steady_clock::time_point FLastProgress;
};
