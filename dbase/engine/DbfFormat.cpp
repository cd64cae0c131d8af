/*
 * Converts the dBase table header between its bytes and a DbfHeader, and formats values for
 * storing in a record. ParseDbfHeader refuses inconsistent input, so later code can compute record
 * positions from the lengths without checking them again. MakeDbfHeader builds a header from field
 * definitions under the same length rules, but reports a breach as InvalidParam instead of
 * TableDamaged. EncodeDbfHeader serves both kinds: it patches the bytes of a parsed header and
 * lays out a new one from nothing.
 */
#include "DbfFormat.h"

#include "DbError.h"

#include <cctype>
#include <cstring>
#include <ctime>

namespace dbase {

Date Today()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void PutDate(std::uint8_t* p, const Date& d)
{
    // The year has one byte, so it is held within 0..255: 2024 is stored as 124, 1850 as 0 and
    // 2200 as 255.
    const int yy = d.Year - 1900;
    p[0] = static_cast<std::uint8_t>(yy < 0 ? 0 : yy > 255 ? 255 : yy);
    p[1] = static_cast<std::uint8_t>(d.Month);
    p[2] = static_cast<std::uint8_t>(d.Day);
}

Date GetDate(const std::uint8_t* p)
{
    // Some writers store year % 100: below 80 it is read as 20xx.
    const int yy = p[0];
    // Both 124 and 24 are read as 2024, and 99 as 1999. Years from 1980 to 2155 therefore survive
    // a round trip through PutDate.
    return {yy >= 80 ? 1900 + yy : 2000 + yy, p[1], p[2]};
}

int DbfHeader::FieldIndex(std::string_view name) const
{
    // Names of different length are passed over first, so a prefix never matches. The casts to
    // unsigned char are needed because toupper is undefined for negative values. With duplicate
    // names the first field wins.
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const std::string& f = Fields[i].Name;
        if (f.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < f.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(f[k])) == std::toupper(static_cast<unsigned char>(name[k]));
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

std::uint16_t StoredHeaderLength(const std::uint8_t* prefix)
{
    // Lets the caller learn how many bytes to read before the whole header area is there to be
    // parsed.
    return GetU16(prefix + 8);
}

namespace {

[[noreturn]] void Damaged(const std::string& path, const std::string& what)
{
    throw DbError(rc::TableDamaged, "Table file " + path + " is damaged: " + what);
}

bool ValidType(char t)
{
    return t == 'C' || t == 'N' || t == 'F' || t == 'D' || t == 'L' || t == 'M';
}

// Length rules of the types the engine handles.
const char* CheckLength(char type, unsigned length, unsigned decimals)
{
    // Returns null when the length is acceptable, otherwise the reason, which the callers put
    // behind the field's name.
    switch (type) {
    case 'C':
        if (length < 1 || length > 254) return "character field length out of 1..254";
        if (decimals != 0) return "character field with a decimal count";
        break;
    case 'N': case 'F':
        if (length < 1 || length > 20) return "numeric field length out of 1..20";
        // Decimals need room for the point and one digit before it: a field of length 5 takes at
        // most 3 decimals, as in "1.234".
        if (decimals > 18 || (decimals > 0 && decimals + 2 > length)) return "bad numeric decimal count";
        break;
    case 'D': if (length != 8) return "date field not 8 bytes long"; break;
    case 'L': if (length != 1) return "logical field not 1 byte long"; break;
    case 'M': if (length != 10) return "memo field not 10 bytes long"; break;
    default: return "unknown field type";
    }
    return nullptr;
}

} // namespace

DbfHeader ParseDbfHeader(const std::uint8_t* data, std::size_t size, std::uint64_t fileSize,
                         const std::string& path)
{
    // The prefix and at least one byte after it must be present before the fixed offsets below are
    // read.
    if (size < kDbfPrefixSize + 1)
        Damaged(path, "header too short");
    DbfHeader h;
    h.Version = data[0];
    if (h.Version == 0x04 || h.Version == 0x8C)
        throw DbError(rc::NotSupported, "Table file " + path + " is a level-7 table, which this engine does not read");
    if (h.Version != 0x03 && h.Version != 0x83 && h.Version != 0x8B)
        throw DbError(rc::NotSupported, "Table file " + path + " is not a dBase III/IV table (version byte " +
                                            std::to_string(h.Version) + ")");
    // The records of an encrypted table are not plain text: reading them
    // would show garbage, and a deletion flag written or a pack deciding on
    // one would damage them.
    if (data[15] == 0x01)
        throw DbError(rc::NotSupported, "Table file " + path + " is encrypted, which this engine does not read");
    h.LastUpdate = GetDate(data + 1);
    h.RecordCount = GetU32(data + 4);
    h.HeaderLength = GetU16(data + 8);
    h.RecordLength = GetU16(data + 10);
    h.MdxFlag = data[28];
    h.LanguageDriver = data[29];
    if (h.HeaderLength != size)
        Damaged(path, "header length does not match");
    if (h.HeaderLength > fileSize)
        Damaged(path, "header longer than the file");

    // Byte 0 of a record is the deletion flag, so the first field starts at 1.
    std::uint32_t offset = 1;
    std::size_t pos = kDbfPrefixSize;
    while (true) {
        // Descriptors end at 0x0D or at the last byte of the header area.
        if (pos + 1 >= size || data[pos] == 0x0D)
            break;
        // Guarantees that all 32 bytes of the descriptor, up to the index flag at d[31], lie
        // inside the buffer.
        if (pos + 32 > size)
            Damaged(path, "field descriptor cut short");
        const std::uint8_t* d = data + pos;
        FieldDef f;
        std::size_t n = 0;
        // The name area has 11 bytes including a terminating zero. Reaching 11 means that the zero
        // is missing, and 0 means an empty name; both are refused.
        while (n < 11 && d[n] != 0)
            ++n;
        if (n == 0 || n > 10)
            Damaged(path, "bad field name in descriptor " + std::to_string(h.Fields.size() + 1));
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned char c = d[k];
            if (c <= 0x20 || c >= 0x7F)
                Damaged(path, "bad field name in descriptor " + std::to_string(h.Fields.size() + 1));
            f.Name += static_cast<char>(std::toupper(c));
        }
        f.Type = static_cast<char>(d[11]);
        f.Length = d[16];
        f.Decimals = d[17];
        f.MdxFlag = d[31];
        if (!ValidType(f.Type))
            Damaged(path, "field " + f.Name + " has an unknown type");
        if (const char* why = CheckLength(f.Type, f.Length, f.Decimals))
            Damaged(path, "field " + f.Name + ": " + why);
        f.Offset = offset;
        offset += f.Length;
        h.Fields.push_back(f);
        if (h.Fields.size() > 255)
            Damaged(path, "too many fields");
        pos += 32;
    }
    if (h.Fields.empty())
        Damaged(path, "no fields");
    // The offset is now one more than the sum of the field lengths: a single field of 40 gives 41.
    // The match also proves that the record length is not zero, which matters because
    // DbfTable::LoadHeader divides by it.
    if (offset != h.RecordLength)
        Damaged(path, "record length does not match the fields");
    // Computed in 64 bits, since record count times record length can exceed 32 bits and a wrapped
    // value would pass the check.
    const std::uint64_t need = std::uint64_t(h.HeaderLength) + std::uint64_t(h.RecordCount) * h.RecordLength;
    if (need > fileSize)
        Damaged(path, "file shorter than its " + std::to_string(h.RecordCount) + " records");
    h.Raw.assign(data, data + size);
    return h;
}

DbfHeader MakeDbfHeader(const std::vector<FieldDef>& fields, std::uint8_t languageDriver)
{
    DbfHeader h;
    h.Version = 0x03;
    h.LanguageDriver = languageDriver;
    std::uint32_t offset = 1;
    for (const FieldDef& in : fields) {
        FieldDef f = in;
        if (f.Name.empty() || f.Name.size() > 10)
            throw DbError(rc::InvalidParam, "Bad field name: " + f.Name);
        for (char& c : f.Name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // One memo field is enough to change the version byte of the whole table.
        if (f.Type == 'M')
            h.Version = 0x8B;
        if (const char* why = CheckLength(f.Type, f.Length, f.Decimals))
            throw DbError(rc::InvalidParam, "Field " + f.Name + ": " + why);
        f.Offset = offset;
        offset += f.Length;
        h.Fields.push_back(f);
    }
    if (h.Fields.empty() || h.Fields.size() > 255 || offset > 0xFFFF)
        throw DbError(rc::InvalidParam, "Bad number or size of fields");
    h.RecordLength = static_cast<std::uint16_t>(offset);
    // Prefix, one descriptor of 32 bytes per field and the end mark: three fields give 129.
    h.HeaderLength = static_cast<std::uint16_t>(32 + 32 * h.Fields.size() + 1);
    return h;
}

std::vector<std::uint8_t> EncodeDbfHeader(const DbfHeader& h)
{
    std::vector<std::uint8_t> out = h.Raw;
    // Parsed headers carry exactly HeaderLength raw bytes. Any other size, such as the empty Raw
    // of a new header, means that the descriptors must be laid out here.
    if (out.size() != h.HeaderLength) {
        out.assign(h.HeaderLength, 0);
        for (std::size_t i = 0; i < h.Fields.size(); ++i) {
            std::uint8_t* d = out.data() + 32 + 32 * i;
            // At most 10 bytes are copied into the zeroed area, which leaves the eleventh as the
            // terminator.
            std::memcpy(d, h.Fields[i].Name.data(), std::min<std::size_t>(10, h.Fields[i].Name.size()));
            d[11] = static_cast<std::uint8_t>(h.Fields[i].Type);
            d[16] = h.Fields[i].Length;
            d[17] = h.Fields[i].Decimals;
        }
        out[32 + 32 * h.Fields.size()] = 0x0D;
    }
    out[0] = h.Version;
    PutDate(out.data() + 1, h.LastUpdate);
    PutU32(out.data() + 4, h.RecordCount);
    PutU16(out.data() + 8, h.HeaderLength);
    PutU16(out.data() + 10, h.RecordLength);
    out[28] = h.MdxFlag;
    out[29] = h.LanguageDriver;
    // The index flag is the one descriptor byte patched in both cases. When Raw is used, a changed
    // name, type or length in Fields does not reach the output.
    for (std::size_t i = 0; i < h.Fields.size(); ++i)
        out[32 + 32 * i + 31] = h.Fields[i].MdxFlag;
    return out;
}

std::string FormatFieldValue(const FieldDef& f, std::string_view value)
{
    // Cutting comes first, so that the padding counts below cannot go under zero. "12.5" in a
    // numeric field of 8 gets four blanks in front; "Alpha" in a character field of 8 gets three
    // behind.
    std::string v(value.substr(0, f.Length));
    switch (f.Type) {
    case 'N': case 'F': case 'M':
        return std::string(f.Length - v.size(), ' ') + v;
    case 'L':
        return v.empty() ? std::string(" ") : v;
    default:
        return v + std::string(f.Length - v.size(), ' ');
    }
}

} // namespace dbase
