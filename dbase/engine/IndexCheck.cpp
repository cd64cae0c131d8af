/*
 * Checks an index by computing from the table what it should hold and comparing that with what it
 * does hold. The records go through an IndexBuilder, just as in a rebuild, and each tag's sorted
 * keys are then matched one by one against the tag's walk. The first difference ends the check
 * with an exception.
 */
#include "IndexCheck.h"

#include "DbError.h"
#include "IndexBuilder.h"
#include "IndexKey.h"

#include <algorithm>

namespace dbase {

namespace {

// Records read at a time.
constexpr std::size_t kChunkBytes = 1 << 20;

[[noreturn]] void Differs(const DbfTable& table, const std::string& what)
{
    throw DbError(rc::IndexDamaged, "Index file " + table.IndexPath() + " is damaged: " + what);
}

} // namespace

void CheckIndexKeys(const DbfTable& table)
{
    if (table.Header().MdxFlag == 0)
        return;
    const MdxLayout& layout = table.Index(); // missing, stale or unreadable: its own error
    IndexBuilder expected(layout, table.Header(), table.IndexPath());

    const std::uint32_t count = table.RecordCount();
    const std::size_t len = table.RecordLength();
    // A record longer than the chunk is still read, one at a time. With 100-byte records a chunk
    // holds 10485 of them.
    const std::uint32_t chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, kChunkBytes / len));
    std::vector<std::uint8_t> buf(std::size_t(std::min(chunk, std::max<std::uint32_t>(count, 1))) * len);
    // The counter has 64 bits so that stepping past a count near the 32-bit limit ends the loop
    // instead of wrapping to a small number.
    for (std::uint64_t first = 1; first <= count;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, count - first + 1));
        table.ReadRecords(static_cast<std::uint32_t>(first), n, buf.data());
        for (std::uint32_t i = 0; i < n; ++i)
            expected.Add(buf.data() + std::size_t(i) * len, static_cast<std::uint32_t>(first + i));
        first += n;
    }

    for (std::size_t ti = 0; ti < layout.Tags.size(); ++ti) {
        const MdxTag& tag = layout.Tags[ti];
        const MdxTagKeys want = expected.TakeSortedKeys(ti);
        const std::size_t keyLength = tag.KeyLength;
        std::uint64_t at = 0;
        table.WalkTag(static_cast<int>(ti), [&](std::uint32_t recno, const std::uint8_t* key) {
            // Keys beyond the expected ones are only counted here; the check after the walk then
            // reports the total.
            if (at < want.Count() &&
                (recno != want.Records[at] ||
                 CompareKeys(tag.KeyType, key, want.Keys.data() + at * keyLength, keyLength) != 0))
                Differs(table, "tag " + tag.Name + " does not match the table at key " + std::to_string(at + 1) +
                                   " (record " + std::to_string(recno) + ")");
            ++at;
        });
        if (at != want.Count())
            Differs(table, "tag " + tag.Name + " holds " + std::to_string(at) + " keys where the table gives " +
                               std::to_string(want.Count()));
    }
}

} // namespace dbase
