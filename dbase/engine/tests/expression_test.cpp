// Key and FOR expressions beyond bare fields: comparisons, logical
// operators and their order, '-' on texts, numbers and dates, DELETED(),
// DTOC and IIF; and the exact refusal of what the engine cannot evaluate.
#include "DbError.h"
#include "IndexKey.h"
#include "KeyExpression.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dbase;

namespace {

// The list comes out of MakeDbfHeader instead of being returned as typed, so records and
// expressions both work on the field list the header code produces. Record relies on this order:
// TITRE, AUTEUR, NUMERO, PARU, PRET.
std::vector<FieldDef> Fields()
{
    return MakeDbfHeader({{"TITRE", 'C', 20, 0}, {"AUTEUR", 'C', 12, 0}, {"NUMERO", 'N', 8, 2}, {"PARU", 'D', 8, 0},
                          {"PRET", 'L', 1, 0}},
                         3)
        .Fields;
}

// Joins the delete flag ('*' or a blank) and the formatted fields without separators, as a record
// lies in the table. values needs an entry for every field, in the order of Fields(): values[i] is
// not range-checked, so a shorter list would be read past its end.
std::vector<std::uint8_t> Record(const std::vector<std::string>& values, bool deleted)
{
    const auto fields = Fields();
    std::string r(1, deleted ? '*' : ' ');
    for (std::size_t i = 0; i < fields.size(); ++i)
        r += FormatFieldValue(fields[i], values[i]);
    return std::vector<std::uint8_t>(r.begin(), r.end());
}

// The cases refer to these by index from 0. Record 0 is live, and its title starts with two
// blanks, so LEFT(TITRE,3) must give two blanks and 'L'. Record 1 is the deleted one. Record 2 is
// blank throughout, for the rules on blank numbers and dates. Changing a value here changes what
// many rows below expect.
const std::vector<std::vector<std::uint8_t>> kRecords = {
    Record({"  Le Petit Prince", "Saint-Ex\xE9", "12.5", "19430406", "T"}, false),
    Record({"ABC", "abc", "150", "20240315", "F"}, true),
    Record({"", "", "", "", ""}, false),
};

} // namespace

// Compiles the expression of a row afresh, then checks its type, and for texts its width, before
// the value. For TITRE-AUTEUR on record 1, 'ABC' with 17 blanks and 'abc' with 9 give 'ABCabc' and
// 26 blanks, which keeps the full width of 20 + 12 = 32.
TEST(Expressions, EvaluateOnRecords)
{
    // kind: 'C' key text (of the expression's width), 'N' number, 'D' stored
    // date, 'L' "T" or "F".
    const struct {
        const char* expr;
        int record;
        char kind;
        // For kind 'C' the length counts too, since it is compared with Width(): 'oui ' carries a
        // blank because the other branch, 'non!', is four characters wide. A blank date is written
        // as eight blanks.
        std::string want;
    } cases[] = {
        // '-' on texts moves the left text's trailing blanks to the end.
        {"TITRE-AUTEUR", 1, 'C', "ABCabc" + std::string(26, ' ')},
        {"TRIM(AUTEUR)-'/'+LEFT(TITRE,3)", 0, 'C', "Saint-Ex\xE9/  L   "},
        {"DTOC(PARU)", 0, 'C', "04/06/43"},
        {"DTOC(PARU)", 2, 'C', "  /  /  "},
        {"DTOS(PARU+30)", 1, 'C', "20240414"},
        {"DTOS(PARU-15)", 1, 'C', "20240229"},
        {"STR(-NUMERO,6,1)", 0, 'C', " -12.5"},
        {"IIF(PRET,'oui','non!')", 0, 'C', "oui "},
        {"IIF(PRET,'oui','non!')", 1, 'C', "non!"},
        {"IIF(NUMERO > 100, LEFT(TITRE,3), AUTEUR)", 1, 'C', "ABC         "},
        {"IIF(NUMERO > 100, LEFT(TITRE,3), AUTEUR)", 0, 'C', "Saint-Ex\xE9   "},
        {"NUMERO-2", 0, 'N', "10.5"},
        {"-NUMERO+1", 1, 'N', "-149"},
        {"PARU-(PARU-31)", 1, 'N', "31"},
        {"PARU+1", 1, 'D', "20240316"},
        {"1+PARU", 1, 'D', "20240316"},
        {"PARU-1", 2, 'D', "        "},
        {"IIF(PRET, PARU, PARU+1)", 1, 'D', "20240316"},
        // Comparisons; a blank number is zero.
        {"NUMERO > 100", 0, 'L', "F"},
        {"NUMERO > 100", 1, 'L', "T"},
        {"NUMERO > 100", 2, 'L', "F"},
        {"NUMERO>=150", 1, 'L', "T"},
        {"NUMERO<=12.5", 0, 'L', "T"},
        {"NUMERO<12.5", 0, 'L', "F"},
        {"NUMERO<>150", 1, 'L', "F"},
        {"NUMERO#150", 0, 'L', "T"},
        {"NUMERO=12.5", 0, 'L', "T"},
        {"NUMERO > .5", 0, 'L', "T"},
        // Texts compare padded with blanks, with no prefix match.
        {"TITRE = 'ABC'", 1, 'L', "T"},
        {"'ABC' = TITRE", 1, 'L', "T"},
        {"TITRE = 'AB'", 1, 'L', "F"},
        {"TITRE < 'ABD'", 1, 'L', "T"},
        {"TITRE > 'ABC'", 1, 'L', "F"},
        {"'bc' $ AUTEUR", 1, 'L', "T"},
        {"'BC' $ AUTEUR", 1, 'L', "F"},
        {"'Prince' $ TITRE", 0, 'L', "T"},
        {"PARU > PARU-1", 1, 'L', "T"},
        {"PARU < PARU-1", 1, 'L', "F"},
        {"PARU < PARU+1", 2, 'L', "F"},
        {"DELETED()", 1, 'L', "T"},
        {".NOT. DELETED()", 0, 'L', "T"},
        {".NOT. DELETED()", 1, 'L', "F"},
        // Order: + - before comparisons, then .NOT., .AND., .OR.
        {"NUMERO + 1 > 150", 1, 'L', "T"},
        {".NOT. NUMERO > 100 .AND. PRET", 0, 'L', "T"},
        {".NOT. NUMERO > 100 .AND. PRET", 1, 'L', "F"},
        {".T. .OR. .F. .AND. .F.", 0, 'L', "T"},
        {"(.T. .OR. .F.) .AND. .F.", 0, 'L', "F"},
        {".not. .f.", 0, 'L', "T"},
        {"PRET .and. .not.deleted()", 0, 'L', "T"},
        {"PRET.AND.NUMERO>1", 0, 'L', "T"},
        {"IIF(DELETED(), .F., PRET)", 0, 'L', "T"},
        {"IIF(DELETED(), .F., PRET)", 1, 'L', "F"},
    };
    for (const auto& c : cases) {
        // An ASSERT that fails in the switch leaves the whole test, so the rows after it do not
        // run; the trace tells which expression and record stopped it.
        SCOPED_TRACE(c.expr + std::string(" on record ") + std::to_string(c.record));
        const auto& rec = kRecords[static_cast<std::size_t>(c.record)];
        KeyExpression e(c.expr, Fields(), CodePage::cp1252);
        switch (c.kind) {
        case 'C': {
            ASSERT_EQ(e.Type(), ExprType::Character);
            // The width belongs to the expression and not to the record's value.
            // TRIM(AUTEUR)-'/'+LEFT(TITRE,3) is 12 + 1 + 3 = 16 wide although the trimmed name has
            // only 9 characters; the three missing blanks come at the end of the key.
            ASSERT_EQ(e.Width(), c.want.size());
            // Filled with zero bytes, not blanks, so that padding EvaluateKey failed to write
            // would show up as a difference.
            std::string key(e.Width(), '\0');
            ASSERT_TRUE(e.EvaluateKey(rec.data(), key.size(), reinterpret_cast<std::uint8_t*>(key.data())));
            EXPECT_EQ(key, c.want);
            break;
        }
        case 'N': {
            ASSERT_EQ(e.Type(), ExprType::Numeric);
            std::uint8_t key[12], want[12];
            ASSERT_TRUE(e.EvaluateKey(rec.data(), 12, key));
            ASSERT_TRUE(EncodeNumericKey(c.want, want));
            // Comparing bytes is stricter than CompareNumericKeys, which also accepts another form
            // of the same number: the result must be encoded just as EncodeNumericKey encodes the
            // expected text. On failure the key is printed as a number.
            EXPECT_EQ(std::memcmp(key, want, 12), 0) << DecodeNumericKey(key);
            break;
        }
        case 'D': {
            ASSERT_EQ(e.Type(), ExprType::Date);
            std::uint8_t key[8], want[8];
            // Day arithmetic on a blank date leaves it blank: PARU-1 on record 2 must give the
            // same key as eight blanks.
            ASSERT_TRUE(e.EvaluateKey(rec.data(), 8, key));
            ASSERT_TRUE(EncodeDateKey(c.want, want));
            EXPECT_EQ(std::memcmp(key, want, 8), 0);
            break;
        }
        // Any kind other than 'C', 'N' and 'D' lands here. Logical results are read through
        // EvaluateCondition, so no key buffer is involved.
        default:
            ASSERT_EQ(e.Type(), ExprType::Logical);
            EXPECT_EQ(e.EvaluateCondition(rec.data()) ? "T" : "F", c.want);
        }
    }
}

// The refusal has to come from the constructor, before any record is seen. Positions in the
// messages count from 1: in 'NUMERO > 1 > 0' the second '>' is the twelfth character.
TEST(Expressions, RefusalsNameWhatCannotBeEvaluated)
{
    // The parentheses balance, so depth is the only thing left to refuse. The test shows that 70
    // levels are too many, not where the limit lies.
    const std::string deep = std::string(70, '(') + "TITRE" + std::string(70, ')');
    const struct {
        // A std::string, unlike in the table above, because one row holds the text built at run
        // time.
        std::string expr;
        const char* why;
    } cases[] = {
        {"NUMERO * 2", "operator '*' is not supported"},
        {"NUMERO / 2 > 1", "operator '/' is not supported"},
        {"UPPER(TITRE * 2)", "operator '*' is not supported"},
        {"TITRE == 'A'", "operator '==' is not supported"},
        {"TITRE != 'A'", "operator '!=' is not supported"},
        {"NUMERO > 'A'", "'>' needs two texts, two numbers or two dates"},
        {"PRET = .T.", "'=' needs two texts, two numbers or two dates"},
        {"NUMERO $ TITRE", "'$' needs two texts"},
        {"PRET .AND. NUMERO", ".AND. needs two logical values"},
        {"NUMERO .OR. PRET", ".OR. needs two logical values"},
        {".NOT. TITRE", ".NOT. needs a logical value"},
        {"PRET .XOR. PRET", "unknown operator .XOR."},
        {".AND. PRET", "'.AND.' at position 1 has no value before it"},
        {"= 3", "'=' at position 1 cannot start a value"},
        {"NUMERO > 1 > 0", "'>' at position 12 cannot follow a comparison"},
        {"TITRE AUTEUR", "missing operator before 'AUTEUR' at position 7"},
        {"PRET .T.", "missing operator before '.T.' at position 6"},
        {"TITRE)", "')' at position 6 has no '(' before it"},
        {"TITRE, AUTEUR", "',' at position 6 is outside the arguments of a function"},
        {"NUMERO @ 2", "unexpected character '@' at position 8"},
        {"TITRE - NUMERO", "'-' needs two texts or two numbers"},
        {"NUMERO - PARU", "'-' needs two texts or two numbers"},
        {"PARU + PARU", "'+' needs two texts or two numbers"},
        {"-TITRE", "'-' needs a number after it"},
        {"IIF(PRET, TITRE, NUMERO)", "IIF needs two results of one type"},
        {"IIF(NUMERO, 1, 2)", "wrong argument type to IIF"},
        {"IIF(PRET, 1)", "wrong number of arguments to IIF"},
        {"DELETED(TITRE)", "wrong number of arguments to DELETED"},
        {"DTOC(TITRE)", "wrong argument type to DTOC"},
        {"DELETED", "no field named DELETED"},
        {"(TITRE", "')' missing"},
        {deep, "it is nested too deeply"},
    };
    for (const auto& c : cases) {
        try {
            KeyExpression e(c.expr, Fields(), CodePage::cp1252);
            // Records the failure without leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << c.expr << " compiled";
        } catch (const DbError& e) {
            // The refusals share one code, so only the text compared next tells one reason from
            // another.
            EXPECT_EQ(e.Code(), rc::KeyExpression);
            EXPECT_EQ(std::string(e.what()), "Key expression '" + c.expr + "' cannot be evaluated: " + c.why);
        }
    }
}
