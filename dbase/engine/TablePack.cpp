// Packing a table: the live records are copied into a new table, every tag
// of the index is rebuilt from its definition in the tag's header (so a
// damaged tag body or a record written behind the index's back is repaired),
// and the new pair takes the old one's place through the engine's one
// replacement (TableReplace.h).
#include "DbError.h"
#include "DbfTable.h"
#include "FileUtil.h"
#include "IndexBuilder.h"
#include "TableReplace.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace dbase {

// The pack itself, with access to the table's file handles.
class TablePacker {
public:
    explicit TablePacker(DbfTable& t) : t(t) {}
    void Run();

private:
    void CopyRecords(int out, const std::string& outPath, IndexBuilder* builder, DbfHeader& header);
    void CheckUnchanged();
    void Adopt();
    DbfTable& t;
};

void TablePacker::CopyRecords(int out, const std::string& outPath, IndexBuilder* builder, DbfHeader& nh)
{
    const std::uint32_t count = t.FHeader.RecordCount;
    const std::size_t len = t.FHeader.RecordLength;
    const std::size_t perChunk = std::max<std::size_t>(1, (1u << 20) / len);
    std::vector<std::uint8_t> in(perChunk * len), outBuf;
    outBuf.reserve(in.size() + 1);
    std::uint64_t inOff = t.FHeader.HeaderLength, outOff = nh.HeaderLength;
    std::uint32_t live = 0;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(perChunk, count - done));
        if (!ReadAt(t.Fd(), in.data(), n * len, inOff))
            ThrowOsError(rc::ReadFailed, "Cannot read table", t.FPath, errno ? errno : EIO);
        inOff += std::uint64_t(n) * len;
        outBuf.clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* rec = in.data() + std::size_t(i) * len;
            if (rec[0] == kRecordDeleted)
                continue;
            ++live;
            if (builder)
                builder->Add(rec, live);
            outBuf.insert(outBuf.end(), rec, rec + len);
        }
        done += n;
        if (done == count)
            outBuf.push_back(kEndOfFile);
        WriteAt(out, outBuf.data(), outBuf.size(), outOff, outPath);
        outOff += outBuf.size();
    }
    if (count == 0)
        WriteAt(out, &kEndOfFile, 1, outOff, outPath);
    nh.RecordCount = live;
    const std::vector<std::uint8_t> head = EncodeDbfHeader(nh);
    WriteAt(out, head.data(), head.size(), 0, outPath);
}

// A program that takes no lock may have appended to the table since it was
// opened: what the pack would then leave out is refused instead.
void TablePacker::CheckUnchanged()
{
    std::uint8_t prefix[kDbfPrefixSize];
    const std::uint64_t size = FileSizeOf(t.Fd(), t.FPath);
    if (!ReadAt(t.Fd(), prefix, sizeof prefix, 0))
        ThrowOsError(rc::ReadFailed, "Cannot read table", t.FPath, errno ? errno : EIO);
    const std::uint32_t count = GetU32(prefix + 4);
    if (count != t.FHeader.RecordCount || size != t.FFileSize)
        throw DbError(rc::TableDamaged, "Table " + t.FPath + " was changed by another program since it was opened: " +
                                            std::to_string(count) + " records in " + std::to_string(size) +
                                            " bytes, not " + std::to_string(t.FHeader.RecordCount) + " in " +
                                            std::to_string(t.FFileSize) + "; open it again to pack it");
}

void TablePacker::Adopt()
{
    // The lock already holds the new files under the table's names.
    t.FDateStamped = true;
    t.LoadHeader();
    t.LoadIndex();
    ++t.FGeneration;
}

void TablePacker::Run()
{
    t.CheckUsable();
    if (!t.FExclusive)
        throw DbError(rc::NeedExclAccess, "Table " + t.FPath + " must be open for exclusive use to be packed");
    if (t.FReadOnly)
        throw DbError(rc::WriteFailed, "Table " + t.FPath + " is read-only and cannot be packed");
    t.CheckChangeable("packed");

    // Everything that can be refused is checked before a file is created.
    // A dBase transaction left open would be rolled back by the product
    // onto record numbers that a pack has moved.
    if (t.FHeader.Raw.size() > 14 && t.FHeader.Raw[14] == 0x01)
        throw DbError(rc::NotSupported, "Table " + t.FPath + " is in an unfinished dBase transaction and cannot be packed");
    const bool withIndex = t.HasIndex();
    std::unique_ptr<IndexBuilder> builder;
    DbfHeader nh = t.FHeader;
    if (withIndex) {
        // Every tag is rebuilt from its header alone: only a header that
        // cannot be read stops the pack.
        const MdxLayout& L = t.Index();
        builder = std::make_unique<IndexBuilder>(L, t.FHeader, t.FIndexPath);
        for (FieldDef& f : nh.Fields)
            f.MdxFlag = 0;
        for (const MdxTag& tag : L.Tags) {
            const int field = BareFieldOfTag(tag, nh.Fields);
            if (field >= 0 && !tag.HasFor)
                nh.Fields[static_cast<std::size_t>(field)].MdxFlag = 1;
        }
        nh.MdxFlag = 1;
    } else {
        // No index file: neither the table nor its fields may claim one.
        nh.MdxFlag = 0;
        for (FieldDef& f : nh.Fields)
            f.MdxFlag = 0;
    }
    const Date today = Today();
    nh.LastUpdate = today;
    CheckUnchanged();

    std::unique_ptr<TableReplacement> replacement;
    try {
        replacement = std::make_unique<TableReplacement>(t.FLock);
        // The new files are locked from their creation: once renamed in, an
        // opener finds them held as the old ones were.
        CopyRecords(replacement->CreateNewTable(), replacement->NewTablePath(), builder.get(), nh);
        if (withIndex) {
            builder->Write(replacement->CreateNewIndex(), today, replacement->NewIndexPath());
            builder.reset();
        }
        CheckUnchanged();
        replacement->Commit(withIndex);
    } catch (const DbError& e) {
        // A replacement planned and not ended is finished by the next open;
        // this object no longer knows which files it holds.
        const bool planned = replacement && replacement->Committed();
        replacement.reset();
        if (!planned)
            throw;
        t.FBroken = "The pack of table " + t.FPath + " was interrupted (" + e.what() +
                    "); it will be finished when the table is opened again";
        throw DbError(e.Code(), t.FBroken);
    }
    Adopt();
}

void DbfTable::Pack()
{
    TablePacker(*this).Run();
}

} // namespace dbase
