/*
 * Builds a table from its start to its end: the constructor prepares the header and opens the
 * file, Append gathers formatted records in a buffer, and Finish writes the header at offset 0
 * once the record count is final. The index builder is fed each record as it is appended, and its
 * file is written after the table has been synced. Destroying the object without Finish closes the
 * table but writes neither header nor index.
 */
#include "TableCreator.h"

#include "DbError.h"
#include "FileUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dbase {

TableCreator::TableCreator(const std::string& path, const std::vector<FieldDef>& fields, std::uint8_t languageDriver,
                           const std::vector<TagSpec>& tags, const Date& date)
    : FPath(path), FDate(date)
{
    FHeader = MakeDbfHeader(fields, languageDriver);
    FHeader.LastUpdate = date;
    const CodePage cp = CodePageOfDriver(languageDriver);
    if (!tags.empty()) {
        std::vector<MdxTagDef> defs;
        for (const TagSpec& s : tags) {
            defs.push_back(MakeTagDef(s, FHeader.Fields, cp));
            std::string bare;
            for (char c : s.Expression)
                if (c != ' ')
                    bare += c;
            // Blanks are dropped first, so " NAME " still finds the field NAME. A tag with a FOR
            // condition does not flag its field.
            const int field = FHeader.FieldIndex(bare);
            if (defs.back().BareField && s.ForExpression.empty() && field >= 0)
                FHeader.Fields[static_cast<std::size_t>(field)].MdxFlag = 1;
        }
        const std::string file = FileNameOf(path);
        const std::size_t dot = file.rfind('.');
        const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
        // For "data/stock.dbf" the base is "stock" and the index "data/stock.mdx"; a name without
        // a dot is the base as it is.
        FIndexPath = path.substr(0, path.size() - file.size()) + base + ".mdx";
        FBuilder = std::make_unique<IndexBuilder>(NewMdxLayout(base, defs), FHeader, FIndexPath);
        FHeader.MdxFlag = 1;
    }
    FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FFd < 0)
        ThrowOsError(rc::WriteFailed, "Cannot create table", path, errno);
    FOffset = FHeader.HeaderLength;
}

TableCreator::~TableCreator()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TableCreator::Append(const std::vector<std::string>& values, bool deleted)
{
    if (FFinished)
        throw DbError(rc::InvalidParam, "Table " + FPath + " is already finished");
    // An offset rather than a pointer, because growing the buffer below may move its bytes.
    const std::size_t start = FBuffer.size();
    FBuffer.push_back(deleted ? kRecordDeleted : kRecordLive);
    for (std::size_t i = 0; i < FHeader.Fields.size(); ++i) {
        // Fields beyond the end of values are formatted from an empty string.
        const std::string v = FormatFieldValue(FHeader.Fields[i], i < values.size() ? values[i] : std::string());
        FBuffer.insert(FBuffer.end(), v.begin(), v.end());
    }
    // Counted before the builder sees it, so record numbers start at 1.
    ++FHeader.RecordCount;
    if (FBuilder)
        FBuilder->Add(FBuffer.data() + start, FHeader.RecordCount);
    if (FBuffer.size() >= (1u << 20))
        FlushRecords();
}

void TableCreator::FlushRecords()
{
    WriteAt(FFd, FBuffer.data(), FBuffer.size(), FOffset, FPath);
    FOffset += FBuffer.size();
    FBuffer.clear();
}

void TableCreator::Finish()
{
    if (FFinished)
        return;
    // The end mark goes through the same buffer, so FOffset ends up as the full file size: a
    // header of 100 bytes and two records of 10 give 121.
    FBuffer.push_back(kEndOfFile);
    FlushRecords();
    const std::vector<std::uint8_t> head = EncodeDbfHeader(FHeader);
    WriteAt(FFd, head.data(), head.size(), 0, FPath);
    if (::ftruncate(FFd, static_cast<off_t>(FOffset)) != 0)
        ThrowOsError(rc::WriteFailed, "Cannot write table", FPath, errno);
    SyncFile(FFd, FPath);
    if (FBuilder) {
        const int fd = ::open(FIndexPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            ThrowOsError(rc::WriteFailed, "Cannot create index", FIndexPath, errno);
        try {
            FBuilder->Write(fd, FDate, FIndexPath);
            SyncFile(fd, FIndexPath);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        FBuilder.reset();
    }
    FFinished = true;
}

} // namespace dbase
