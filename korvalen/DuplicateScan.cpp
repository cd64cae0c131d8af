#include "DuplicateScan.h"

#include "Field.h"
#include "Table.h"

namespace {

// The table's data sources hear nothing until the scan ends, however it ends.
struct ControlsOff {
    explicit ControlsOff(TTable& t) : table(t) { table.DisableControls(); }
    ~ControlsOff() { table.EnableControls(); }
    TTable& table;
};

} // namespace

TDuplicateScan::TDuplicateScan(TTable& table, const std::array<TStringField*, 3>& keys) : FTable(table), FKeys(keys) {}

void TDuplicateScan::Tick()
{
    if (!OnProgress)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastProgress < ProgressInterval)
        return;
    FLastProgress = now;
    OnProgress();
}

// From the current record to the end: each record's key into the groups,
// a bookmark of each record that repeats an earlier key.
void TDuplicateScan::Collect()
{
    if (FTable.IsEmpty())
        return;
    do {
        FKey.clear();
        for (TStringField* f : FKeys) {
            // The stored bytes stand for the text one for one; a string
            // field's text ends at its last non-blank.
            std::string_view raw = f->RawBytes();
            const std::size_t end = raw.find_last_not_of(' ');
            raw = raw.substr(0, end == std::string_view::npos ? 0 : end + 1);
            FKey += static_cast<char>(raw.size());
            FKey += raw;
        }
        FMarks.push_back(FGroups.Add(FKey) ? FTable.GetBookmark() : nullptr);
        Tick();
        FTable.Next();
    } while (!FTable.Eof());
}

std::size_t TDuplicateScan::Remove(std::size_t firstCount)
{
    std::size_t deleted = 0;
    FGroups.Walk(
        [&](std::size_t, std::size_t s) {
            FTable.GotoBookmark(FMarks[s]);
            const bool remove = !OnDuplicate || OnDuplicate();
            if (remove) {
                FTable.Delete();
                ++deleted;
            }
            Tick();
            return remove;
        },
        firstCount);
    return deleted;
}

namespace {
struct ReleaseMarks {
    TTable& table;
    std::vector<void*>& marks;
    ~ReleaseMarks()
    {
        for (void* m : marks)
            table.FreeBookmark(m);
        marks.clear();
    }
};
} // namespace

std::size_t TDuplicateScan::Run()
{
    FGroups = {};
    FLastProgress = std::chrono::steady_clock::now();
    ControlsOff off(FTable);
    ReleaseMarks release{FTable, FMarks};
    FTable.First();
    Collect();
    const std::size_t deleted = Remove(FGroups.Size());
    FTable.Last();
    return deleted;
}

std::size_t TDuplicateScan::RunFromCurrent()
{
    FGroups = {};
    FLastProgress = std::chrono::steady_clock::now();
    ControlsOff off(FTable);
    ReleaseMarks release{FTable, FMarks};
    struct Home {
        TTable& table;
        TBookmark mark;
        ~Home() { table.FreeBookmark(mark); }
    } home{FTable, FTable.GetBookmark()};
    if (!home.mark)
        return 0;
    Collect();
    const std::size_t deleted = Remove(1);
    FTable.GotoBookmark(home.mark);
    return deleted;
}
