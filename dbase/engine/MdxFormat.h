#pragma once
// The production index: its header, tag table and tag headers (decoded
// safely from any file), the walk of a tag's B-tree, and the writing of a
// whole index from sorted keys.
#include "DbfFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dbase {

constexpr std::uint32_t kMdxPage = 512;
constexpr std::uint32_t kMdxHeadBytes = 4 * kMdxPage; // header page and tag table
constexpr int kMdxMaxTags = 47;

struct MdxTag {
    std::string Name;
    std::uint32_t HeaderPage = 0;
    std::uint32_t RootPage = 0;
    std::uint8_t KeyFormat = 0x10;
    char KeyType = 'C';
    std::uint16_t KeyLength = 0;
    std::uint16_t MaxKeys = 0;
    std::uint16_t ItemLength = 0;
    bool Unique = false;
    bool Descending = false;
    bool HasFor = false;
    std::string Expression;
    std::string ForExpression;
};

struct MdxLayout {
    std::vector<std::uint8_t> Head;                     // bytes 0..2047
    std::vector<std::vector<std::uint8_t>> TagHeaders;  // one block per tag, slot order
    std::uint32_t BlockPages = 2;
    std::uint32_t BlockBytes = 1024;
    std::vector<MdxTag> Tags;
};

// Reads bytes of the index file; returns false on a short read.
using MdxReader = std::function<bool(std::uint64_t offset, std::uint8_t* buf, std::size_t size)>;

// Decodes header, tag table and tag headers. Throws DbError(IndexDamaged).
MdxLayout ReadMdxLayout(const MdxReader& read, std::uint64_t fileSize, const std::string& path);

// Calls visit(record number, key bytes) for every leaf entry of a tag in
// its stored order. Checks every node; a loop, a bad link or a node that
// does not fit throws DbError(IndexDamaged).
void WalkMdxTag(const MdxReader& read, std::uint64_t fileSize, const MdxLayout& layout, std::size_t tag,
                const std::string& path, const std::function<void(std::uint32_t, const std::uint8_t*)>& visit);

struct MdxTagDef {
    std::string Name;        // up to 10 characters
    std::string Expression;
    std::string ForExpression;
    bool Descending = false;
    bool Unique = false;
    char KeyType = 'C';
    std::uint16_t KeyLength = 0;
    bool BareField = false;
};

// A layout for a new index of a table (base name without path or extension).
MdxLayout NewMdxLayout(const std::string& baseName, const std::vector<MdxTagDef>& tags);

// Keys of one tag, sorted in the tag's order, one entry per indexed record.
struct MdxTagKeys {
    std::vector<std::uint8_t> Keys;        // KeyLength bytes per entry
    std::vector<std::uint32_t> Records;    // record number per entry
    std::size_t Count() const { return Records.size(); }
};

// Writes the whole index into fd (an empty file): tag headers, then each
// tag's leaves and upper levels. Updates the fields of the layout that a
// rebuild changes and keeps every other byte. Throws DbError(WriteFailed).
void WriteMdx(int fd, MdxLayout layout, const std::vector<MdxTagKeys>& keys, const Date& date,
              const std::string& path);

} // namespace dbase
