#pragma once
// The table file's header and field descriptors: decoding from bytes (safe
// on any input) and encoding for the files the engine writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {

struct Date {
    int Year = 0, Month = 0, Day = 0;
    bool operator==(const Date&) const = default;
};

// Today's local date.
Date Today();

struct FieldDef {
    std::string Name;      // upper case, at most 10 characters
    char Type = 'C';       // C N F D L M
    std::uint8_t Length = 0;
    std::uint8_t Decimals = 0;
    std::uint8_t MdxFlag = 0;    // descriptor byte 31
    std::uint32_t Offset = 0;    // of the value inside the record (byte 0 is the deletion flag)
};

constexpr std::uint8_t kRecordLive = 0x20;
constexpr std::uint8_t kRecordDeleted = 0x2A;
constexpr std::uint8_t kEndOfFile = 0x1A;

struct DbfHeader {
    std::uint8_t Version = 0x03;
    Date LastUpdate;
    std::uint32_t RecordCount = 0;
    std::uint16_t HeaderLength = 0;
    std::uint16_t RecordLength = 0;
    std::uint8_t MdxFlag = 0;
    std::uint8_t LanguageDriver = 0x03;
    std::vector<FieldDef> Fields;
    // Bytes as read, so a rewrite keeps what the engine does not interpret.
    std::vector<std::uint8_t> Raw;

    // Index of the field of that name (any letter case), or -1.
    int FieldIndex(std::string_view name) const;
};

constexpr std::size_t kDbfPrefixSize = 32;

// Header length stored in the first 32 bytes (size checked by the caller).
std::uint16_t StoredHeaderLength(const std::uint8_t* prefix);

// Decodes the whole header area (HeaderLength bytes). fileSize is the size
// of the file on disk; path only names the file in error messages. Throws
// DbError(TableDamaged / NotSupported) on anything inconsistent.
DbfHeader ParseDbfHeader(const std::uint8_t* data, std::size_t size, std::uint64_t fileSize,
                         const std::string& path);

// A new header from field definitions (offsets, lengths and record length
// computed here). Fields are checked: names, types, lengths.
DbfHeader MakeDbfHeader(const std::vector<FieldDef>& fields, std::uint8_t languageDriver);

// The header bytes: Raw (when present) with the interpreted values patched in.
std::vector<std::uint8_t> EncodeDbfHeader(const DbfHeader& header);

// Stored text of a value for a field: C left-aligned and blank-padded (cut
// to the length), N/F right-aligned, D as given (8 characters), L one letter.
std::string FormatFieldValue(const FieldDef& field, std::string_view value);

// Little-endian helpers shared by both file formats.
inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = v >> 24;
}
// Date bytes YY MM DD, YY counted from 1900.
void PutDate(std::uint8_t* p, const Date& d);
Date GetDate(const std::uint8_t* p);

} // namespace dbase
