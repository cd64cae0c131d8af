#pragma once
// The marker of an operation on a group of files: a file beside them, named
// after the first of them, that a running operation holds locked from its
// start to its end, so that a second run of the program leaves the group
// alone, and into which it writes, once every new file is complete and on
// disk, the record that the operation is to be finished whatever happens.
// A run killed before that record leaves a marker without it: undone. One
// killed after leaves the record: finished.
//
// The name is never followed: a link, a FIFO, a directory or a file that
// is no marker of ours standing there is left as it is, untouched.
#include <string>

namespace backupset {

class TOperationMarker {
public:
    enum TState {
        msHeld,        // ours until Release
        msInUse,       // another run holds it
        msUnwritable,  // none there and none can be made: a read-only place,
                       // a directory that does not exist
        msForeign,     // something the program does not make stands there
    };
    // Takes the marker file at that path. One it makes takes the
    // directory's read and write bits, so that whoever may write there can
    // finish or undo the operation.
    explicit TOperationMarker(const std::string& markerPath);
    ~TOperationMarker();
    TOperationMarker(const TOperationMarker&) = delete;
    TOperationMarker& operator=(const TOperationMarker&) = delete;

    TState State() const { return FState; }
    // Why no marker could be made (an errno), when it is msUnwritable.
    int Error() const { return FError; }
    const std::string& Path() const { return FPath; }

    // The record of a complete operation; empty when there is none (a
    // marker just made, or one whose record was cut short).
    std::string Record() const;
    // Writes the record and pushes it to the disk (raises EInOutError).
    void Commit(const std::string& record);
    // Removes the marker and lets it go: the operation is over.
    void Release();

private:
    std::string FPath;
    int FFd = -1;
    TState FState = msUnwritable;
    int FError = 0;
};

} // namespace backupset
