/*
 * Turns the records of a table into the sorted entries of its index tags. The constructor compiles
 * each tag's key and condition, Add appends one key per tag the record belongs to, and
 * TakeSortedKeys puts a tag's entries in order and hands them over. Write does this for the whole
 * layout and passes the result to WriteMdx. FTags and FLayout.Tags run in parallel: the same index
 * means the same tag in both, so neither may be reordered alone.
 */
#include "IndexBuilder.h"

#include "DbError.h"
#include "IndexKey.h"

#include <algorithm>
#include <numeric>

namespace dbase {

namespace {

// A logical result has no key type and gives 0, which MakeTagDef turns into an error.
char KeyTypeOf(ExprType t)
{
    switch (t) {
    case ExprType::Character: return 'C';
    case ExprType::Numeric: return 'N';
    case ExprType::Date: return 'D';
    case ExprType::Logical: break;
    }
    return 0;
}

} // namespace

// Compiles the key only to learn its type and width, then drops it. The condition is compiled just
// to reject a bad one now, before an index is defined with it.
MdxTagDef MakeTagDef(const TagSpec& wanted, const std::vector<FieldDef>& fields, CodePage cp)
{
    KeyExpression e(wanted.Expression, fields, cp);
    MdxTagDef d;
    d.Name = wanted.Name;
    d.Expression = wanted.Expression;
    d.ForExpression = wanted.ForExpression;
    d.Descending = wanted.Descending;
    d.Unique = wanted.Unique;
    d.KeyType = KeyTypeOf(e.Type());
    if (d.KeyType == 0)
        throw DbError(rc::KeyExpression, "Key expression '" + wanted.Expression + "' cannot be evaluated: a logical value is no key");
    d.KeyLength = static_cast<std::uint16_t>(d.KeyType == 'N' ? 12 : d.KeyType == 'D' ? 8 : e.Width());
    // Tests the full width, not d.KeyLength: that is already cut to 16 bits, where a width of
    // 65541 would look like 5.
    if (d.KeyType == 'C' && (e.Width() == 0 || e.Width() > 100))
        throw DbError(rc::KeyExpression, "Key expression '" + wanted.Expression + "' gives keys of a bad length");
    d.BareField = e.BareField() >= 0;
    if (!wanted.ForExpression.empty()) {
        KeyExpression cond(wanted.ForExpression, fields, cp);
        if (cond.Type() != ExprType::Logical)
            throw DbError(rc::KeyExpression, "Condition '" + wanted.ForExpression + "' cannot be evaluated: it is not logical");
    }
    return d;
}

// Compares text instead of parsing: blanks are dropped and a-z raised, so " name " finds the field
// NAME. The result is the field's index, or -1 for a real expression.
int BareFieldOfTag(const MdxTag& tag, const std::vector<FieldDef>& fields)
{
    std::string e;
    for (char c : tag.Expression)
        if (c != ' ')
            e += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name == e)
            return static_cast<int>(i);
    return -1;
}

IndexBuilder::IndexBuilder(const MdxLayout& layout, const DbfHeader& header, const std::string& indexPath)
    : FLayout(layout), FPath(indexPath)
{
    const CodePage cp = CodePageOfDriver(header.LanguageDriver);
    for (const MdxTag& t : FLayout.Tags) {
        const std::string where = " (tag " + t.Name + " of " + indexPath + ")";
        try {
            KeyExpression key(t.Expression, header.Fields, cp);
            if (KeyTypeOf(key.Type()) != t.KeyType)
                throw DbError(rc::KeyExpression, "Key expression '" + t.Expression +
                                                     "' cannot be evaluated: its type differs from the tag's keys");
            std::unique_ptr<KeyExpression> cond;
            if (t.HasFor) {
                if (t.ForExpression.empty())
                    throw DbError(rc::KeyExpression, "Condition of the tag cannot be evaluated: it is empty");
                cond = std::make_unique<KeyExpression>(t.ForExpression, header.Fields, cp);
                if (cond->Type() != ExprType::Logical)
                    throw DbError(rc::KeyExpression, "Condition '" + t.ForExpression + "' cannot be evaluated: it is not logical");
            }
            FTags.push_back({std::move(key), std::move(cond), {}});
        } catch (const DbError& e) {
            // Rethrown with the same code, so callers can still tell errors apart, but now naming
            // the tag and the index.
            throw DbError(e.Code(), e.what() + where);
        }
    }
    std::size_t longest = 0;
    for (const MdxTag& t : FLayout.Tags)
        longest = std::max<std::size_t>(longest, t.KeyLength);
    // One buffer as long as the longest key serves all tags; Add uses only the first KeyLength
    // bytes of it.
    FScratch.resize(longest);
}

void IndexBuilder::Add(const std::uint8_t* record, std::uint32_t recno)
{
    for (std::size_t i = 0; i < FTags.size(); ++i) {
        Tag& t = FTags[i];
        const MdxTag& m = FLayout.Tags[i];
        if (t.condition && !t.condition->EvaluateCondition(record))
            continue;
        if (!t.key.EvaluateKey(record, m.KeyLength, FScratch.data()))
            throw DbError(rc::KeyExpression, "Record " + std::to_string(recno) + " has a value that cannot be a key of tag " +
                                                 m.Name + " (" + FPath + ")");
        // Keys are packed without separators: entry k is the KeyLength bytes from k * KeyLength,
        // and its record number is Records[k]. Both must grow together.
        t.keys.Keys.insert(t.keys.Keys.end(), FScratch.begin(), FScratch.begin() + m.KeyLength);
        t.keys.Records.push_back(recno);
    }
}

MdxTagKeys IndexBuilder::TakeSortedKeys(std::size_t i)
{
    const MdxTag& m = FLayout.Tags.at(i);
    MdxTagKeys& in = FTags.at(i).keys;
    const std::size_t len = m.KeyLength;
    // Sorts entry numbers instead of the keys themselves, so that a key and its record number
    // cannot come apart.
    std::vector<std::uint32_t> order(in.Count());
    std::iota(order.begin(), order.end(), 0u);
    const std::uint8_t* keys = in.Keys.data();
    const bool desc = m.Descending;
    const char type = m.KeyType;
    // Equal keys keep record order (entries were added in record order).
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        int c = CompareKeys(type, keys + a * len, keys + b * len, len);
        // Only the key order is reversed. Equal keys of a descending tag still go by ascending
        // record number.
        if (desc)
            c = -c;
        return c != 0 ? c < 0 : a < b;
    });
    MdxTagKeys out;
    out.Keys.reserve(in.Keys.size());
    out.Records.reserve(in.Count());
    for (std::uint32_t k : order) {
        // Equal keys are neighbours after the sort, so comparing with the last key kept is enough.
        // Keys 5, 5, 7 of records 3, 9, 4 leave records 3 and 4.
        if (m.Unique && !out.Records.empty() &&
            CompareKeys(type, out.Keys.data() + out.Keys.size() - len, keys + k * len, len) == 0)
            continue;
        out.Keys.insert(out.Keys.end(), keys + k * len, keys + (k + 1) * len);
        out.Records.push_back(in.Records[k]);
    }
    // Free the unsorted copy early: the pack's peak memory counts.
    in = MdxTagKeys{};
    return out;
}

// Empties the collected keys of each tag while sorting, so it can write the added records only
// once.
void IndexBuilder::Write(int fd, const Date& date, const std::string& path)
{
    std::vector<MdxTagKeys> sorted(FTags.size());
    for (std::size_t i = 0; i < FTags.size(); ++i)
        sorted[i] = TakeSortedKeys(i);
    WriteMdx(fd, FLayout, sorted, date, path);
}

} // namespace dbase
