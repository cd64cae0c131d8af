#pragma once
// Builds every tag of a production index from the records of a table: the
// key expressions are compiled first, so an expression the engine cannot
// evaluate fails before any file is touched.
#include "CodePage.h"
#include "DbfFormat.h"
#include "KeyExpression.h"
#include "MdxFormat.h"

#include <string>
#include <vector>

namespace dbase {

struct TagSpec {
    TagSpec(std::string name, std::string expression, std::string forExpression = {}, bool descending = false,
            bool unique = false)
        : Name(std::move(name)), Expression(std::move(expression)), ForExpression(std::move(forExpression)),
          Descending(descending), Unique(unique)
    {
    }
    std::string Name;
    std::string Expression;
    std::string ForExpression;
    bool Descending = false;
    bool Unique = false;
};

// Tag definition for a new index: key type and length from the expression.
MdxTagDef MakeTagDef(const TagSpec& wanted, const std::vector<FieldDef>& fields, CodePage cp);

// Whether a tag's key expression is exactly one field name (descriptor
// byte 31 and tag header byte 480).
int BareFieldOfTag(const MdxTag& tag, const std::vector<FieldDef>& fields);

class IndexBuilder {
public:
    IndexBuilder(const MdxLayout& layout, const DbfHeader& header, const std::string& indexPath);

    // A record (deletion flag first) as record number recno of the new table.
    void Add(const std::uint8_t* record, std::uint32_t recno);

    // Sorts each tag's keys and writes the index into fd, the file at path
    // (named in errors: it may be a new file beside the index).
    void Write(int fd, const Date& date, const std::string& path);

    // The entries tag (slot order) holds after the records added so far: its
    // keys sorted in the tag's order, equal keys by record number, only the
    // first of equal keys in a unique tag. Takes the tag's keys: call it
    // once per tag, and not before Write.
    MdxTagKeys TakeSortedKeys(std::size_t tag);

    const MdxLayout& Layout() const { return FLayout; }

private:
    struct Tag {
        KeyExpression key;
        std::unique_ptr<KeyExpression> condition;
        MdxTagKeys keys;
    };
    MdxLayout FLayout;
    std::string FPath;
    std::vector<Tag> FTags;
    std::vector<std::uint8_t> FScratch;
};

} // namespace dbase
