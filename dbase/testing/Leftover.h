#pragma once
// What a replacement of a table (a pack, a restore) leaves beside it when
// its run dies, planted by a test: the marker, the directory of the new
// pair with its files, and the plan the run writes before its first rename.
#include "TableReplace.h"
#include "TestFiles.h"

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace leftover {

// The plan of a replacement of table by the new pair (index "-": none).
inline std::string Plan(const std::string& table, const std::string& index, const std::string& tableCopy = "-",
                        const std::string& indexCopy = "-", bool oldTable = true, bool oldIndex = true)
{
    return "DBF-REPLACE 1\ntable " + table + "\nindex " + index + "\ntable-copy " + tableCopy + "\nindex-copy " +
           indexCopy + "\nold-table " + (oldTable ? "present" : "absent") + "\nold-index " +
           (oldIndex ? "present" : "absent") + "\nEND\n";
}

inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// newFiles: file names in the directory of the new pair, with their bytes;
// plan empty: none written.
inline void Plant(const std::string& tablePath, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& newFiles,
                  const std::string& plan, bool marker = true)
{
    if (marker)
        WriteFileBytes(dbase::ReplaceMarkerPath(tablePath), {});
    const std::string aside = dbase::ReplaceAsidePath(tablePath);
    if (newFiles.empty() && plan.empty())
        return;
    ::mkdir(aside.c_str(), 0700);
    for (const auto& [name, bytes] : newFiles)
        WriteFileBytes(aside + "/" + name, bytes);
    if (!plan.empty())
        WriteFileBytes(aside + "/plan", Bytes(plan));
}

} // namespace leftover
