#pragma once
// Key expressions and FOR conditions of index tags: field names, text and
// number literals, .T. .F., "+" "-", comparisons (= <> # < <= > >= $),
// .AND. .OR. .NOT., parentheses, DELETED() and the functions UPPER LOWER
// TRIM LTRIM RTRIM LEFT RIGHT SUBSTR STR VAL DTOS DTOC IIF. Compiled once
// against a table's fields, then evaluated on raw records.
#include "CodePage.h"
#include "DbfFormat.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {

enum class ExprType { Character, Numeric, Date, Logical };

struct ExprNode;

class KeyExpression {
public:
    // Throws DbError(KeyExpression) naming the expression and what in it
    // cannot be evaluated (unknown name, function, operator, argument types
    // or syntax).
    KeyExpression(std::string_view text, const std::vector<FieldDef>& fields, CodePage cp);
    ~KeyExpression();
    KeyExpression(KeyExpression&&) noexcept;
    KeyExpression& operator=(KeyExpression&&) noexcept;

    ExprType Type() const { return FType; }
    // The field index when the expression is one bare field name, else -1.
    int BareField() const { return FBareField; }
    // Width of a character result: the key length a new tag gets.
    std::size_t Width() const { return FWidth; }

    // Key bytes for a record (the whole record, deletion flag first):
    // character keys padded with blanks or cut to keyLength, numeric keys
    // as 12-byte BCD, date keys as 8-byte Julian day doubles. A damaged
    // number gives the value of its leading digits, a damaged date the
    // blank-date key. False only when keyLength is too short for the type.
    bool EvaluateKey(const std::uint8_t* record, std::size_t keyLength, std::uint8_t* out) const;
    // Truth of a logical expression (FOR conditions).
    bool EvaluateCondition(const std::uint8_t* record) const;

private:
    std::unique_ptr<ExprNode> FRoot;
    std::vector<FieldDef> FFields;
    CodePage FCodePage;
    ExprType FType = ExprType::Character;
    int FBareField = -1;
    std::size_t FWidth = 0;
};

// Upper/lower case of a byte in a code page (ASCII letters, and the accented
// letters of Windows-1252).
unsigned char UpperByte(CodePage cp, unsigned char c);
unsigned char LowerByte(CodePage cp, unsigned char c);

} // namespace dbase
