#pragma once
// Writes a new table file and, when tags are given, its production index
// (the demo base, the benchmark and the tests make their tables with it).
#include "DbfFormat.h"
#include "IndexBuilder.h"

#include <string>
#include <vector>

namespace dbase {

class TableCreator {
public:
    // Creates (or empties) path; the index is NAME.mdx beside it.
    TableCreator(const std::string& path, const std::vector<FieldDef>& fields, std::uint8_t languageDriver,
                 const std::vector<TagSpec>& tags, const Date& date = Today());
    ~TableCreator();
    TableCreator(const TableCreator&) = delete;
    TableCreator& operator=(const TableCreator&) = delete;

    const DbfHeader& Header() const { return FHeader; }
    // One record: the stored bytes of each field (see EncodeText), formatted
    // to the field's length here. deleted marks it as deleted.
    void Append(const std::vector<std::string>& values, bool deleted = false);
    // Writes the header, the end mark and the index; flushes both files.
    void Finish();

private:
    void FlushRecords();
    std::string FPath;
    std::string FIndexPath;
    DbfHeader FHeader;
    Date FDate;
    int FFd = -1;
    std::unique_ptr<IndexBuilder> FBuilder;
    std::vector<std::uint8_t> FBuffer;
    std::uint64_t FOffset = 0;
    bool FFinished = false;
};

} // namespace dbase
