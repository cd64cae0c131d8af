#pragma once
// Where one operation works on a file (a backup set's descriptor, a table):
// the file's marker, taken first, so that no second run of the program
// works there meanwhile, and the directory beside it where the new files
// are written aside before they are swapped in. What a killed run left
// there is finished or undone before anything else.
//
// Neither name is followed through a link, and what stands there must be
// what the program makes: a marker of its own, a directory of its own
// holding only the files it writes there. Anything else is refused
// (ERefused naming it) and left as it is; nothing is removed or written
// through it.
#include "OperationMarker.h"
#include "OperationSteps.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backupset {

class TOperationSite {
public:
    // The marker's path is the owner's to choose: a name other programs of
    // the base know, for a table.
    TOperationSite(const std::string& path, const std::string& markerPath);
    // An operation taken and not committed leaves the files as they were:
    // its aside directory goes and its marker is let go. One whose swap was
    // recorded and not finished stays recorded for the next run.
    ~TOperationSite();
    TOperationSite(const TOperationSite&) = delete;
    TOperationSite& operator=(const TOperationSite&) = delete;

    // The names of the files the aside directory may hold (its entries'
    // names); by default any regular file.
    void SetAsideNames(std::function<bool(const std::string& name)> own) { FOwnName = std::move(own); }

    // Takes the marker; raises ERefused(inUse) when another run holds it.
    // A killed run's leftover is dealt with first: finish(record) when its
    // marker holds a record, else its aside directory goes; then our own
    // operation starts from a fresh marker.
    void Take(const char* inUse, const std::function<void(const std::string& record)>& finish);

    TOperationMarker& Marker() const { return *FMarker; }
    bool Held() const { return FMarker && FMarker->State() == TOperationMarker::msHeld; }
    // Lets the marker go (removing it) when it was taken.
    void ReleaseMarker();

    // Makes the aside directory; false, errno telling why, when it cannot.
    bool MakeAside();
    // Where the new version of a file of that name is written.
    std::string Aside(const std::string& finalPath) const;
    // Creates the new version of a file in the aside directory, never over
    // anything there: its descriptor, or -1 (errno) when it cannot.
    int CreateAside(const std::string& finalPath) const;
    // Raises ERefused when the aside directory is not one of ours holding
    // only our files; false when there is none.
    bool CheckAside() const;
    void RemoveAside() const;
    // The new version of the file takes its final name; nothing to do
    // when it is not aside (moved already).
    void MoveIn(const std::string& finalPath) const;

    // The new files are complete: they and the aside directory go to the
    // disk, the marker records the swap (written, then reached), swap runs,
    // and the marker goes (removed, then reached).
    void Commit(const std::vector<std::string>& newFiles, const std::string& record, TStep written, TStep removed,
                const std::function<void()>& swap);

private:
    // The aside directory opened without following a link, or -1 when there
    // is none; raises ERefused when something else stands there.
    int OpenAside() const;
    std::string FPath;
    std::string FMarkerPath;
    std::string FAside;
    std::function<bool(const std::string&)> FOwnName;
    std::unique_ptr<TOperationMarker> FMarker;
    bool FTaken = false;
    bool FPrepared = false;
    bool FCommitted = false;
};

} // namespace backupset
