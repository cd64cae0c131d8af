#pragma once
// The steps of a backup and of a restore on disk, in order, with a test seam
// called after each of them (a throw there is a failure at that point; a
// killed process is a crash at that point).
#include <functional>

namespace backupset {

enum class TStep {
    // A backup: the new set is written aside, then swapped in.
    SetDescriptorWritten,
    SetTableCompressed,
    SetIndexCompressed,
    SetMarkerWritten,
    SetTableRenamed,
    SetIndexRenamed,
    SetDescriptorRenamed,
    SetMarkerRemoved,
    // A restore: the set's table and index are decompressed aside and
    // checked, then the old pair becomes the safety copies and the new one
    // takes its place.
    RestoreTableDecompressed,
    RestoreIndexDecompressed,
    RestoreMarkerWritten,
    RestoreTableSaved,
    RestoreIndexSaved,
    RestoreTableRenamed,
    RestoreIndexRenamed,
    RestoreMarkerRemoved,
};
constexpr int kStepCount = 16;
const char* StepName(TStep step);

// Empty by default.
void SetFaultHook(std::function<void(TStep)> hook);
void Reached(TStep step);

} // namespace backupset
