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
    // A restore: the set's table and index are decompressed beside the
    // table and checked; then the table engine's replacement makes the old
    // pair the safety copies and puts the new one in its place, with steps
    // of its own.
    RestoreTableDecompressed,
    RestoreIndexDecompressed,
};
constexpr int kStepCount = 10;
const char* StepName(TStep step);

// Empty by default.
void SetFaultHook(std::function<void(TStep)> hook);
void Reached(TStep step);

} // namespace backupset
