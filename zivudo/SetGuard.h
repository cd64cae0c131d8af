#pragma once
// A backup set held by one operation: its marker is taken first, so that no
// second run of the program writes or reads the set meanwhile, and a backup
// that a killed run left half done is finished or undone before anything
// else. A backup writes the new descriptor, table and index aside (in a
// directory of its own beside the descriptor); Commit swaps them in, so the
// descriptor's name always holds a whole set, the old or the new one.
#include "OperationSite.h"

#include <string>

namespace backupset {

class TSetGuard {
public:
    // Raises ERefused when another run holds the set.
    explicit TSetGuard(const std::string& descriptor);
    // Destroyed before Commit, it leaves the old set as it was.
    TSetGuard(const TSetGuard&) = delete;
    TSetGuard& operator=(const TSetGuard&) = delete;

    // Whether a backup can write here (false on a read-only medium).
    bool Writable() const;
    // Makes the directory of the new files; false when it cannot be made.
    bool PrepareAside();
    // Where the new version of the descriptor or of one of its compressed
    // files is written.
    std::string Aside(const std::string& finalPath) const;
    // Every new file is complete: the set becomes the new one.
    void Commit();

    // The files of the set named by a descriptor.
    static std::string CompressedTable(const std::string& descriptor);
    static std::string CompressedIndex(const std::string& descriptor);
    // Whether another descriptor beside this one names the same compressed
    // files (one that differs from it only in its last three characters).
    static bool FilesOfAnotherSet(const std::string& descriptor);

private:
    void RollForward();
    std::string FDescriptor;
    TOperationSite FSite;
};

} // namespace backupset
