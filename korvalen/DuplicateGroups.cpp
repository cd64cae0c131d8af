/*
 * Add numbers the groups in order of first appearance and notes each record's place in its group.
 * Walk sorts the record indices by group with a counting sort, then visits the pairs, so the Add
 * calls come first. Walk leaves the groups as they were.
 */
#include "DuplicateGroups.h"

#include <algorithm>

bool DuplicateGroups::Add(const std::string& key)
{
    auto it = FGroupOf.find(key);
    if (it == FGroupOf.end()) {
        it = FGroupOf.emplace(key, static_cast<std::uint32_t>(FCount.size())).first;
        FCount.push_back(0);
    }
    const std::uint32_t g = it->second;
    FGroup.push_back(g);
    FRank.push_back(FCount[g]++);
    return FCount[g] > 1;
}

void DuplicateGroups::Walk(const std::function<bool(std::size_t, std::size_t)>& visit, std::size_t firstCount)
{
    const std::size_t n = FGroup.size();
    // Members of each group in table order, the groups one after the other.
    std::vector<std::uint32_t> start(FCount.size() + 1, 0);
    // Running totals: keys a, b, a, a, b give counts 3 and 2, so start is 0, 3, 5 and the members
    // are 0, 2, 3, 1, 4.
    for (std::size_t g = 0; g < FCount.size(); ++g)
        start[g + 1] = start[g] + FCount[g];
    std::vector<std::uint32_t> members(n);
    for (std::size_t i = 0; i < n; ++i)
        members[start[FGroup[i]] + FRank[i]] = static_cast<std::uint32_t>(i);
    std::vector<bool> removed(n, false);
    const std::size_t last = std::min(n, firstCount);
    for (std::size_t r = 0; r < last; ++r) {
        const std::uint32_t g = FGroup[r];
        if (removed[r] || FCount[g] == 1)
            continue;
        for (std::uint32_t k = start[g] + FRank[r] + 1; k < start[g + 1]; ++k) {
            const std::uint32_t s = members[k];
            if (!removed[s] && visit(r, s))
                removed[s] = true;
        }
    }
}
