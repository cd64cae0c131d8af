#pragma once
// A backup set held by one operation: its marker is taken first, so that no
// second run of the program writes or reads the set meanwhile, and a backup
// that a killed run left half done is finished or undone before anything
// else. A backup writes the new descriptor, table and index aside (in a
// directory of its own beside the descriptor); Commit swaps them in, so the
// descriptor's name always holds a whole set, the old or the new one.
//
// The marker and the aside directory belong to the set's compressed files,
// not to its descriptor: descriptors that differ only in their last three
// characters share those files, and so share one lock. A descriptor reached
// through a link is the set the link names.
#include "BackupSet.h"
#include "OperationSite.h"

#include <string>

namespace backupset {

class TSetGuard {
public:
    // Raises ERefused when another run holds the set, or when something the
    // program did not make stands at its marker's or aside directory's name.
    explicit TSetGuard(const std::string& descriptor);
    // Destroyed before Commit, it leaves the old set as it was.
    TSetGuard(const TSetGuard&) = delete;
    TSetGuard& operator=(const TSetGuard&) = delete;

    // The descriptor's real file: the path given, its links followed.
    const std::string& Descriptor() const { return FDescriptor; }
    // Whether a backup can write here (false on a read-only medium).
    bool Writable() const;
    // Makes the directory of the new files; false when it cannot be made.
    bool PrepareAside();
    // Where the new version of the descriptor or of one of its compressed
    // files is written.
    std::string Aside(const std::string& finalPath) const;
    // Creates the new descriptor aside: its handle, or -1.
    int CreateAsideDescriptor() const;
    // Every new file is complete: the set becomes the new one.
    void Commit();

    // The files of the set named by a descriptor.
    static std::string CompressedTable(const std::string& descriptor);
    static std::string CompressedIndex(const std::string& descriptor);
    // The names the program keeps beside the set while an operation runs.
    static std::string MarkerOf(const std::string& descriptor);
    static std::string AsideOf(const std::string& descriptor);
    // Whether another descriptor beside this one names the same compressed
    // files (one that differs from it only in its last three characters).
    static bool FilesOfAnotherSet(const std::string& descriptor);

    enum TRead { rdRead, rdMissing, rdNotPlain };
    // Reads a descriptor's six lines; only a regular file is read, and
    // nothing waits on a pipe or a device put under the name.
    static TRead ReadDescriptor(const std::string& path, Lines& lines);

private:
    void RollForward(const std::string& leaf);
    bool OwnAsideName(const std::string& name) const;
    std::string FDescriptor;
    TOperationSite FSite;
};

} // namespace backupset
