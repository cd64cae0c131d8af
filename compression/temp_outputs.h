#pragma once
// The component writes a new output file under a temporary name beside it,
// OUT.tmp-XXXXXX (six letters or digits), and renames it to OUT once it is
// complete. A run that was killed leaves its temporary file behind; the next
// run writing OUT removes it. A run that is still going holds a lock on its
// temporary file, so another run's clean-up leaves it alone.
#include <string>
#include <string_view>

// True when entry (a name within a directory) is a temporary name of the
// output file named outputName in the same directory.
bool IsTempOutputName(std::string_view entry, std::string_view outputName);

// Takes the lock on a temporary output just created as tempName. False when
// another run's clean-up took the file away before the lock was had; the
// caller then starts again under a new name.
bool HoldTempOutput(int handle, const std::string& tempName);

// Removes the temporary outputs of outputFile that no running operation
// holds. Only regular files of the exact pattern are touched, never the file
// open as handle keep (an input that happens to bear such a name).
void RemoveStaleTempOutputs(const std::string& outputFile, int keep);
