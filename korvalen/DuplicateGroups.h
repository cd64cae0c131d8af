#pragma once
// Records grouped by equal keys, fed once in table order, and the order in
// which a record-by-record comparison meets the duplicates: for each record
// still standing, in table order, the later standing records of its group.
// Finding the groups costs one hash look-up per record, whatever the size
// of the table.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

class DuplicateGroups {
public:
    // Adds the next record's key; true when an earlier record has the same.
    bool Add(const std::string& key);
    std::size_t Size() const { return FGroup.size(); }

    // Calls visit(r, s) for each record s whose key equals that of a record
    // r before it, both standing, by r then by s; visit returns true when it
    // removed s, which then takes part in no later pair. Only the records r
    // below firstCount are compared with the later ones.
    void Walk(const std::function<bool(std::size_t r, std::size_t s)>& visit,
              std::size_t firstCount = std::numeric_limits<std::size_t>::max());

private:
    std::unordered_map<std::string, std::uint32_t> FGroupOf; // key -> group
    std::vector<std::uint32_t> FGroup;                     // record -> group
    std::vector<std::uint32_t> FRank;                      // record -> place in its group
    std::vector<std::uint32_t> FCount;                     // group -> records
};
