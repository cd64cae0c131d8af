/*
 * Compiles the text of a key or condition into a tree of nodes and evaluates that tree on raw
 * records. The parser has one method per level of operator precedence; they share the reading
 * position, check types as they build, and note the width of character results. The KeyExpression
 * constructor runs the parser, so a faulty text throws there. After that EvaluateKey and
 * EvaluateCondition only walk the tree through Eval, where damaged field contents become zero or
 * blank values instead of errors. A key that is just one field skips the tree and is made straight
 * from the field's bytes.
 */
#include "KeyExpression.h"

#include "DbError.h"
#include "IndexKey.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dbase {

enum class Op {
    Field, String, Number, Truth, Add, Sub, Neg, Compare, Contains, And, Or, Not, Deleted,
    Upper, Lower, Trim, LTrim, Left, Right, Substr, Str, Dtos, Dtoc, Val, Iif
};

enum class Rel { Eq, Ne, Lt, Le, Gt, Ge };

// Which members count depends on op: field for Field, text for String, number for Number, truth
// for Truth, rel for Compare. The operands are in args, left to right. The parser has already
// settled their number and types, so Eval uses them unchecked.
struct ExprNode {
    Op op;
    ExprType type;
    // Index into the field list the expression was parsed with; it means nothing with another
    // list.
    int field = -1;
    std::string text;
    double number = 0;
    bool truth = false;
    Rel rel = Rel::Eq;
    std::size_t width = 0; // width of a character result, as a new tag's key length
    std::vector<std::unique_ptr<ExprNode>> args;
};

namespace {

// Result of one node. Only the member that fits type is filled: s for texts and dates, n for
// numbers, b for logical values.
struct Value {
    ExprType type = ExprType::Character;
    std::string s;     // character value, or a date as YYYYMMDD / blanks
    double n = 0;
    bool b = false;
};

struct FuncInfo {
    const char* name;
    Op op;
    int minArgs, maxArgs;
};

// Names are in capitals because ParseCall gets the name upper-cased. A new function needs a row
// here, its type and width rules in ParseCall and a case in Eval.
constexpr FuncInfo kFuncs[] = {
    {"UPPER", Op::Upper, 1, 1}, {"LOWER", Op::Lower, 1, 1}, {"TRIM", Op::Trim, 1, 1},
    {"RTRIM", Op::Trim, 1, 1},  {"LTRIM", Op::LTrim, 1, 1}, {"LEFT", Op::Left, 2, 2},
    {"RIGHT", Op::Right, 2, 2}, {"SUBSTR", Op::Substr, 2, 3}, {"STR", Op::Str, 1, 3},
    {"DTOS", Op::Dtos, 1, 1},   {"VAL", Op::Val, 1, 1},     {"DTOC", Op::Dtoc, 1, 1},
    {"IIF", Op::Iif, 3, 3},     {"DELETED", Op::Deleted, 0, 0},
};

// Parentheses, function calls and .NOT. / unary minus chains deeper than
// this are refused: evaluation recurses as deep as the text nests.
constexpr int kMaxDepth = 64;

// Cuts a computed number down to a usable length or position from 0 to hi: with hi 5, 2.9 gives 2,
// 7 gives 5 and -1 gives 0. The first test is written so that NaN gives 0 too, and both tests come
// before the cast, which is undefined for values out of range.
std::size_t Clamp(double v, std::size_t hi)
{
    if (!(v > 0))
        return 0;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<std::size_t>(v);
}

// The cast is needed because isalpha is undefined for negative values, which bytes above 0x7F are
// where char is signed.
bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Recursive descent over t, with p at the next unread character. A method leaves p after what it
// consumed and throws through Fail when the text is wrong. The text and the field list are only
// referenced, so both must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldDef>& fields) : t(text), f(fields) {}

    std::unique_ptr<ExprNode> Parse()
    {
        auto node = ParseOr();
        Skip();
        // Text left over after a complete expression is an error, as in "NAME CITY" or "NAME)".
        if (p != t.size())
            Unexpected();
        return node;
    }

    [[noreturn]] void Fail(const std::string& why) const
    {
        throw DbError(rc::KeyExpression, "Key expression '" + std::string(t) + "' cannot be evaluated: " + why);
    }

private:
    // Counts one level for as long as it lives. If the constructor throws, the destructor does not
    // run and depth stays raised, which does not matter because the exception ends the parse.
    struct Nesting {
        Parser& parser;
        explicit Nesting(Parser& pr) : parser(pr)
        {
            if (++parser.depth > kMaxDepth)
                parser.Fail("it is nested too deeply");
        }
        ~Nesting() { --parser.depth; }
    };

    void Skip()
    {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t'))
            ++p;
    }

    std::string Position(std::size_t at) const { return "at position " + std::to_string(at + 1); }

    // A word between dots at p (".AND.", ".t."), upper-cased, with the
    // position after its closing dot; empty when there is none.
    std::string DotWord(std::size_t& end) const
    {
        // Looks exactly at p without skipping blanks and moves nothing; end is set only when a
        // word is found. ".5" and ".AND" without its closing dot give an empty word.
        if (p >= t.size() || t[p] != '.')
            return {};
        std::size_t q = p + 1;
        while (q < t.size() && std::isalpha(static_cast<unsigned char>(t[q])))
            ++q;
        if (q == p + 1 || q >= t.size() || t[q] != '.')
            return {};
        std::string w(t.substr(p + 1, q - p - 1));
        for (char& ch : w)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        end = q + 1;
        return w;
    }

    // Moves past the word only if it is the wanted one. Otherwise just the blanks are skipped, and
    // the word stays for the next level up to try: ParseAnd leaves ".OR." for ParseOr.
    bool TakeDotWord(const char* word)
    {
        Skip();
        std::size_t end = 0;
        if (DotWord(end) != word)
            return false;
        p = end;
        return true;
    }

    // Says what stands at p where an operator or the end was expected.
    [[noreturn]] void Unexpected()
    {
        // Needs p to be inside the text; callers handle the end of the text themselves.
        const char c = t[p];
        const std::string at = Position(p);
        auto token = [&](std::size_t end) { return "'" + std::string(t.substr(p, end - p)) + "'"; };
        if (c == ')')
            Fail("')' " + at + " has no '(' before it");
        if (c == ',')
            Fail("',' " + at + " is outside the arguments of a function");
        // Must come before the tests for single characters, or "==" would be reported as a second
        // comparison and "!=" as the operator '!'.
        if (t.substr(p, 2) == "==" || t.substr(p, 2) == "!=")
            Fail("operator '" + std::string(t.substr(p, 2)) + "' is not supported");
        if (c == '*' || c == '/' || c == '^' || c == '%' || c == '!')
            Fail(std::string("operator '") + c + "' is not supported");
        // ParseComparison takes one comparison only, so the second '=' of "A = B = C" ends up
        // here.
        if (c == '=' || c == '<' || c == '>' || c == '#' || c == '$')
            Fail(std::string("'") + c + "' " + at + " cannot follow a comparison");
        std::size_t end = 0;
        const std::string word = DotWord(end);
        if (!word.empty() && word != "AND" && word != "OR" && word != "NOT" && word != "T" && word != "F")
            Fail("unknown operator ." + word + ".");
        if (!word.empty())
            Fail("missing operator before " + token(end) + " " + at);
        if (IsNameStart(c)) {
            end = p;
            while (end < t.size() && IsNameChar(t[end]))
                ++end;
            Fail("missing operator before " + token(end) + " " + at);
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '"' || c == '\'' || c == '(')
            Fail("missing operator before " + token(p + 1) + " " + at);
        Fail(std::string("unexpected character '") + c + "' " + at);
    }

    std::unique_ptr<ExprNode> Binary(Op op, ExprType type, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b)
    {
        auto n = std::make_unique<ExprNode>();
        n->op = op;
        n->type = type;
        // Joining texts with + or - keeps all their bytes, so the widths add up: fields of 10 and
        // 15 characters make a key of 25.
        if (type == ExprType::Character)
            n->width = a->width + b->width;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // dBase's order: + and - bind tighter than comparisons, then .NOT.,
    // then .AND., then .OR.
    std::unique_ptr<ExprNode> ParseOr()
    {
        // Brackets and function arguments come back in through here, so this is where their
        // nesting is counted.
        Nesting nest(*this);
        auto left = ParseAnd();
        // The loop groups from the left: A .OR. B .OR. C becomes (A .OR. B) .OR. C. The levels
        // below work the same way for .AND., + and -.
        while (TakeDotWord("OR")) {
            auto right = ParseAnd();
            if (left->type != ExprType::Logical || right->type != ExprType::Logical)
                Fail(".OR. needs two logical values");
            left = Binary(Op::Or, ExprType::Logical, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<ExprNode> ParseAnd()
    {
        auto left = ParseNot();
        while (TakeDotWord("AND")) {
            auto right = ParseNot();
            if (left->type != ExprType::Logical || right->type != ExprType::Logical)
                Fail(".AND. needs two logical values");
            left = Binary(Op::And, ExprType::Logical, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<ExprNode> ParseNot()
    {
        // What follows is parsed as a whole comparison, so ".NOT. A = B" negates the result of A =
        // B, not A.
        if (!TakeDotWord("NOT"))
            return ParseComparison();
        Nesting nest(*this);
        auto operand = ParseNot();
        if (operand->type != ExprType::Logical)
            Fail(".NOT. needs a logical value");
        auto n = std::make_unique<ExprNode>();
        n->op = Op::Not;
        n->type = ExprType::Logical;
        n->args.push_back(std::move(operand));
        return n;
    }

    std::unique_ptr<ExprNode> ParseComparison()
    {
        auto left = ParseSum();
        Skip();
        // The two-character operators come first: if "<" were tried before "<=", the "=" would be
        // left over and the right side would fail to parse.
        static const struct {
            const char* text;
            Rel rel;
        } kRels[] = {{"<>", Rel::Ne}, {"<=", Rel::Le}, {">=", Rel::Ge}, {"=", Rel::Eq},
                     {"#", Rel::Ne},  {"<", Rel::Lt},  {">", Rel::Gt}};
        if (t.substr(p, 2) == "==")
            Fail("operator '==' is not supported");
        // "A $ B" asks whether A occurs in B; both sides keep their places as args[0] and args[1].
        if (p < t.size() && t[p] == '$') {
            ++p;
            auto right = ParseSum();
            if (left->type != ExprType::Character || right->type != ExprType::Character)
                Fail("'$' needs two texts");
            return Binary(Op::Contains, ExprType::Logical, std::move(left), std::move(right));
        }
        for (const auto& r : kRels) {
            const std::string_view op(r.text);
            if (t.substr(p, op.size()) != op)
                continue;
            p += op.size();
            auto right = ParseSum();
            // Both sides must have one type, since Eval chooses how to compare by the left side
            // alone.
            if (left->type != right->type || left->type == ExprType::Logical)
                Fail("'" + std::string(op) + "' needs two texts, two numbers or two dates");
            auto n = Binary(Op::Compare, ExprType::Logical, std::move(left), std::move(right));
            n->rel = r.rel;
            return n;
        }
        return left;
    }

    std::unique_ptr<ExprNode> ParseSum()
    {
        auto left = ParseUnary();
        while (true) {
            Skip();
            if (p >= t.size() || (t[p] != '+' && t[p] != '-'))
                return left;
            const bool plus = t[p] == '+';
            ++p;
            auto right = ParseUnary();
            // Both types are noted before Binary takes the nodes over. The left side already holds
            // the whole sum so far, so 10 - 3 - 2 is 5.
            const ExprType a = left->type, b = right->type;
            using T = ExprType;
            // With '+' the date may stand on either side; with '-' it must be on the left, as a
            // number minus a date has no meaning here.
            if (plus) {
                // A date plus a number of days is a date.
                if (a == b && (a == T::Character || a == T::Numeric))
                    left = Binary(Op::Add, a, std::move(left), std::move(right));
                else if ((a == T::Date && b == T::Numeric) || (a == T::Numeric && b == T::Date))
                    left = Binary(Op::Add, T::Date, std::move(left), std::move(right));
                else
                    Fail("'+' needs two texts or two numbers");
            } else {
                // A date minus days is a date, minus a date the days between.
                if (a == b && (a == T::Character || a == T::Numeric))
                    left = Binary(Op::Sub, a, std::move(left), std::move(right));
                else if (a == T::Date && (b == T::Numeric || b == T::Date))
                    left = Binary(Op::Sub, b == T::Date ? T::Numeric : T::Date, std::move(left), std::move(right));
                else
                    Fail("'-' needs two texts or two numbers");
            }
        }
    }

    std::unique_ptr<ExprNode> ParseUnary()
    {
        Skip();
        if (p < t.size() && (t[p] == '-' || t[p] == '+')) {
            // A sign binds to the next value only: -A + B is (-A) + B. Each sign recurses, so a
            // run of them counts toward the depth limit.
            Nesting nest(*this);
            const char sign = t[p++];
            auto operand = ParseUnary();
            if (operand->type != ExprType::Numeric)
                Fail(std::string("'") + sign + "' needs a number after it");
            if (sign == '+')
                return operand;
            auto n = std::make_unique<ExprNode>();
            n->op = Op::Neg;
            n->type = ExprType::Numeric;
            n->args.push_back(std::move(operand));
            return n;
        }
        return ParseTerm();
    }

    std::unique_ptr<ExprNode> ParseTerm()
    {
        Skip();
        if (p >= t.size())
            Fail("expression ends too early");
        const char c = t[p];
        if (c == '(') {
            ++p;
            auto n = ParseOr();
            Skip();
            if (p >= t.size())
                Fail("')' missing");
            if (t[p] != ')')
                Unexpected();
            ++p;
            return n;
        }
        if (c == '"' || c == '\'') {
            // The text runs to the next quote of the same kind and there is no escape, but the
            // other kind may stand inside, as in "it's".
            const std::size_t end = t.find(c, p + 1);
            if (end == std::string_view::npos)
                Fail("unterminated text");
            auto n = std::make_unique<ExprNode>();
            n->op = Op::String;
            n->type = ExprType::Character;
            n->text = std::string(t.substr(p + 1, end - p - 1));
            n->width = n->text.size();
            p = end + 1;
            return n;
        }
        std::size_t wordEnd = 0;
        const std::string word = DotWord(wordEnd);
        if (word == "T" || word == "F") {
            p = wordEnd;
            auto n = std::make_unique<ExprNode>();
            n->op = Op::Truth;
            n->type = ExprType::Logical;
            n->truth = word == "T";
            return n;
        }
        // Reached when a dotted word stands where a value should: a misspelled operator, or a real
        // one with nothing to its left, as in ".AND. A".
        if (!word.empty()) {
            if (word != "AND" && word != "OR" && word != "NOT")
                Fail("unknown operator ." + word + ".");
            Fail("'." + word + ".' " + Position(p) + " has no value before it");
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && p + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[p + 1])))) {
            const std::size_t start = p;
            while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p])))
                ++p;
            // The point belongs to the number unless a dotted word follows.
            if (p < t.size() && t[p] == '.' && !(p + 1 < t.size() && std::isalpha(static_cast<unsigned char>(t[p + 1])))) {
                ++p;
                while (p < t.size() && (std::isdigit(static_cast<unsigned char>(t[p])) || t[p] == '.'))
                    ++p;
            }
            auto n = std::make_unique<ExprNode>();
            n->op = Op::Number;
            n->type = ExprType::Numeric;
            // strtod needs a terminated string, which a piece of a string_view is not, hence the
            // copy.
            n->number = std::strtod(std::string(t.substr(start, p - start)).c_str(), nullptr);
            return n;
        }
        if (IsNameStart(c)) {
            const std::size_t start = p;
            while (p < t.size() && IsNameChar(t[p]))
                ++p;
            std::string name(t.substr(start, p - start));
            for (char& ch : name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            Skip();
            // The bracket decides between function and field, so a field named LEFT can still be
            // used as a key. Blanks before the bracket are allowed.
            if (p < t.size() && t[p] == '(') {
                ++p;
                // A call with arguments takes two levels, one here and one in ParseOr for the
                // argument. With the outermost ParseOr counted too, 31 calls fit inside each
                // other.
                Nesting nest(*this);
                return ParseCall(name);
            }
            // The name was upper-cased above, so only field names stored in capitals are found.
            for (std::size_t i = 0; i < f.size(); ++i)
                if (f[i].Name == name) {
                    auto n = std::make_unique<ExprNode>();
                    n->op = Op::Field;
                    n->field = static_cast<int>(i);
                    n->width = f[i].Length;
                    switch (f[i].Type) {
                    case 'C': n->type = ExprType::Character; break;
                    case 'N': case 'F': n->type = ExprType::Numeric; break;
                    case 'D': n->type = ExprType::Date; break;
                    case 'L': n->type = ExprType::Logical; break;
                    // Fail never returns, so a node that leaves this switch has its type set.
                    default: Fail("memo field " + name + " cannot be a key");
                    }
                    return n;
                }
            Fail("no field named " + name);
        }
        if (c == '*' || c == '/' || c == '^' || c == '%' || c == '!')
            Fail(std::string("operator '") + c + "' is not supported");
        Fail(std::string("'") + c + "' " + Position(p) + " cannot start a value");
    }

    // Starts with p just after the opening bracket and ends with p just after the closing one.
    std::unique_ptr<ExprNode> ParseCall(const std::string& name)
    {
        const FuncInfo* info = nullptr;
        for (const FuncInfo& fi : kFuncs)
            if (name == fi.name)
                info = &fi;
        if (!info)
            Fail("unknown function " + name);
        auto n = std::make_unique<ExprNode>();
        n->op = info->op;
        Skip();
        // An empty argument list is taken here, because ParseOr would refuse the ')' as the start
        // of a value. The count check below decides whether the function may have none.
        if (p < t.size() && t[p] == ')') {
            ++p;
        } else {
            while (true) {
                n->args.push_back(ParseOr());
                Skip();
                if (p < t.size() && t[p] == ',') {
                    ++p;
                    continue;
                }
                if (p < t.size() && t[p] == ')') {
                    ++p;
                    break;
                }
                if (p < t.size())
                    Unexpected();
                Fail("')' missing after the arguments of " + name);
            }
        }
        const int count = static_cast<int>(n->args.size());
        if (count < info->minArgs || count > info->maxArgs)
            Fail("wrong number of arguments to " + name);
        auto need = [&](int i, ExprType type) {
            if (n->args[i]->type != type)
                Fail("wrong argument type to " + name);
        };
        // A width is needed before there is a record, so only a plain number in the text can
        // narrow it. For a field or a computed argument the fallback, the widest case, applies: on
        // a 10-character NAME, LEFT(NAME, 3) is 3 wide, but LEFT(NAME, N) is 10.
        auto literal = [&](int i, double fallback) {
            return i < count && n->args[i]->op == Op::Number ? n->args[i]->number : fallback;
        };
        switch (info->op) {
        case Op::Upper: case Op::Lower: case Op::Trim: case Op::LTrim:
            need(0, ExprType::Character);
            n->type = ExprType::Character;
            n->width = n->args[0]->width;
            break;
        case Op::Left: case Op::Right: case Op::Substr: {
            need(0, ExprType::Character);
            for (int i = 1; i < count; ++i)
                need(i, ExprType::Numeric);
            n->type = ExprType::Character;
            const std::size_t w = n->args[0]->width;
            if (info->op == Op::Substr) {
                // Mirrors what Eval does with the value. For a 10-character field, SUBSTR(NAME, 3,
                // 20) has start 3 and rest 8, so its width is 8. A start of 0 or one past the end
                // gives width 0.
                const std::size_t start = Clamp(literal(1, 1), w + 1);
                const std::size_t rest = start == 0 ? 0 : w - (start - 1);
                n->width = Clamp(literal(2, double(rest)), rest);
            } else {
                n->width = Clamp(literal(1, double(w)), w);
            }
            break;
        }
        case Op::Str:
            for (int i = 0; i < count; ++i)
                need(i, ExprType::Numeric);
            n->type = ExprType::Character;
            n->width = Clamp(literal(1, 10), 255);
            break;
        case Op::Dtos: case Op::Dtoc:
            need(0, ExprType::Date);
            n->type = ExprType::Character;
            // YYYYMMDD and MM/DD/YY are both eight characters long.
            n->width = 8;
            break;
        case Op::Val:
            need(0, ExprType::Character);
            n->type = ExprType::Numeric;
            break;
        case Op::Iif:
            need(0, ExprType::Logical);
            if (n->args[1]->type != n->args[2]->type)
                Fail("IIF needs two results of one type");
            n->type = n->args[1]->type;
            // The wider result sets the width, so that neither is cut: IIF(A, "X", "XYZ") is 3
            // wide.
            n->width = std::max(n->args[1]->width, n->args[2]->width);
            break;
        case Op::Deleted:
            n->type = ExprType::Logical;
            break;
        default:
            break;
        }
        return n;
    }

    std::string_view t;
    const std::vector<FieldDef>& f;
    std::size_t p = 0;
    int depth = 0;
};

// Reads the number a text begins with and ignores the rest: "12AB" gives 12, "*****" gives 0.
double NumberOfText(std::string_view s)
{
    std::string buf(s);
    return std::strtod(buf.c_str(), nullptr);
}

// Right-aligns the number in len characters: 3.14159 with 6 and 2 gives "  3.14". One that does
// not fit, such as 12345 in 3, becomes asterisks, so the length stays what the key expects.
std::string StrOf(double v, int len, int dec)
{
    if (len < 1) len = 1;
    if (len > 255) len = 255;
    if (dec < 0) dec = 0;
    if (dec > len) dec = len;
    // Halves round away from zero, as the number functions do.
    const double scale = std::pow(10.0, dec);
    // Rounded before printing because printf works on the exact binary value and usually takes
    // ties to even: 2.5 without decimals would print as 2, while here it gives 3.
    const double rounded = std::round(v * scale) / scale;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", len, dec, rounded);
    std::string s(buf);
    // A huge number may be cut short by the buffer, but what remains is still longer than the 255
    // allowed for len, so it becomes asterisks as well.
    if (static_cast<int>(s.size()) > len)
        return std::string(static_cast<std::size_t>(len), '*');
    return s;
}

// Julian day of a stored date (YYYYMMDD), false for a blank or damaged one.
bool DayOf(const std::string& s, long& day)
{
    if (s.size() != 8)
        return false;
    // Checked first so that stoi below cannot throw. When the result is false, day is left as it
    // was.
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(4, 2)), d = std::stoi(s.substr(6, 2));
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    day = JulianDay(y, m, d);
    return true;
}

// The stored text of a Julian day; blanks outside the years 1-9999.
std::string DateOfDay(long jdn)
{
    // The inverse of JulianDay, in integer steps: b counts the centuries, d the years within the
    // century, e the days within a year that starts in March, m the months since March. Day
    // 2451545 gives b 67, d 99, e 306 and m 10, hence 20000101.
    const long a = jdn + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    const long day = e - (153 * m + 2) / 5 + 1;
    const long month = m + 3 - 12 * (m / 10);
    const long year = 100 * b + d - 4800 + m / 10;
    if (jdn < 0 || year < 1 || year > 9999)
        return std::string(8, ' ');
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", year, month, day);
    return buf;
}

// In comparisons and differences a blank or damaged date counts as day 0,
// before every real date.
long DayOrZero(const std::string& s)
{
    long day = 0;
    return DayOf(s, day) ? day : 0;
}

// Texts compare byte by byte, the shorter one padded with blanks: "AB" and
// "AB  " are equal, "ABC" and "AB" are not (no prefix match).
int CompareTexts(const std::string& a, const std::string& b)
{
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so that bytes above 0x7F come after the ASCII ones, as memcmp
        // orders them in the keys.
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Evaluates the operands first and combines them, without changing the record or the tree. rec
// starts with the deletion flag, and fields must be the list the tree was parsed with. The code
// page matters only to UPPER and LOWER.
Value Eval(const ExprNode& n, const std::uint8_t* rec, const std::vector<FieldDef>& fields, CodePage cp)
{
    Value v;
    v.type = n.type;
    switch (n.op) {
    case Op::Field: {
        const FieldDef& fd = fields[static_cast<std::size_t>(n.field)];
        std::string_view raw(reinterpret_cast<const char*>(rec) + fd.Offset, fd.Length);
        // For logical fields T and Y in either case are true and anything else, blank included, is
        // false. The test against 0 is needed because strchr also finds the terminator, which
        // would make a zero byte true.
        if (n.type == ExprType::Numeric)
            v.n = NumberOfText(raw);
        else if (n.type == ExprType::Logical)
            v.b = !raw.empty() && std::strchr("TtYy", raw[0]) != nullptr && raw[0] != 0;
        else
            v.s = std::string(raw);
        break;
    }
    case Op::String: v.s = n.text; break;
    case Op::Number: v.n = n.number; break;
    case Op::Truth: v.b = n.truth; break;
    case Op::Deleted: v.b = rec[0] == kRecordDeleted; break;
    case Op::Add: case Op::Sub: {
        Value a = Eval(*n.args[0], rec, fields, cp), b = Eval(*n.args[1], rec, fields, cp);
        const bool add = n.op == Op::Add;
        if (n.type == ExprType::Date) {
            // Whole days; a blank date stays blank.
            const Value& date = a.type == ExprType::Date ? a : b;
            const double days = a.type == ExprType::Date ? b.n : a.n;
            // The limit on days keeps the cast to long within range, and NaN fails it too, giving
            // a blank date. The cast drops fractions: adding 1.9 days adds 1.
            long day = 0;
            if (DayOf(date.s, day) && std::fabs(days) < 1e7)
                v.s = DateOfDay(day + (add ? 1 : -1) * static_cast<long>(days));
            else
                v.s = std::string(8, ' ');
        } else if (n.type == ExprType::Numeric) {
            // Numeric with a date on the left can only be a difference, as the parser makes date
            // plus number a date. 20000103 minus 20000101 is 2.
            if (a.type == ExprType::Date)
                v.n = static_cast<double>(DayOrZero(a.s) - DayOrZero(b.s));
            else
                v.n = add ? a.n + b.n : a.n - b.n;
        } else if (add) {
            v.s = a.s + b.s;
        } else {
            // The left text's trailing blanks move to the end.
            const std::size_t keep = a.s.find_last_not_of(' ') + 1; // npos + 1 == 0
            // "AB  " - "CD" gives "ABCD  ": keep is 2 and the two blanks go last. The length is
            // the same as with '+', as the width set in Binary assumes.
            v.s = a.s.substr(0, keep) + b.s + std::string(a.s.size() - keep, ' ');
        }
        break;
    }
    case Op::Neg: v.n = -Eval(*n.args[0], rec, fields, cp).n; break;
    case Op::Compare: {
        const Value a = Eval(*n.args[0], rec, fields, cp), b = Eval(*n.args[1], rec, fields, cp);
        int c = 0;
        if (a.type == ExprType::Character)
            c = CompareTexts(a.s, b.s);
        else if (a.type == ExprType::Numeric)
            c = a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
        else {
            // A blank date is the smallest here, though as a key it sorts last, so DATE < another
            // date also selects records with a blank DATE.
            const long x = DayOrZero(a.s), y = DayOrZero(b.s);
            c = x < y ? -1 : x > y ? 1 : 0;
        }
        switch (n.rel) {
        case Rel::Eq: v.b = c == 0; break;
        case Rel::Ne: v.b = c != 0; break;
        case Rel::Lt: v.b = c < 0; break;
        case Rel::Le: v.b = c <= 0; break;
        case Rel::Gt: v.b = c > 0; break;
        case Rel::Ge: v.b = c >= 0; break;
        }
        break;
    }
    case Op::Contains: {
        // The left text as it is (blanks included) inside the right one.
        const Value a = Eval(*n.args[0], rec, fields, cp), b = Eval(*n.args[1], rec, fields, cp);
        // An empty left text, such as TRIM of a blank field, is found in every text and gives
        // true.
        v.b = b.s.find(a.s) != std::string::npos;
        break;
    }
    case Op::And:
        // The right side is evaluated only when the left one is true; for .OR. below, only when it
        // is false.
        v.b = Eval(*n.args[0], rec, fields, cp).b && Eval(*n.args[1], rec, fields, cp).b;
        break;
    case Op::Or:
        v.b = Eval(*n.args[0], rec, fields, cp).b || Eval(*n.args[1], rec, fields, cp).b;
        break;
    case Op::Not: v.b = !Eval(*n.args[0], rec, fields, cp).b; break;
    case Op::Iif:
        // Only the chosen result, as it is: like TRIM, a shorter text shifts
        // what follows it in the key.
        v = Eval(*n.args[Eval(*n.args[0], rec, fields, cp).b ? 1 : 2], rec, fields, cp);
        break;
    case Op::Upper: case Op::Lower: {
        v.s = Eval(*n.args[0], rec, fields, cp).s;
        for (char& c : v.s)
            c = static_cast<char>(n.op == Op::Upper ? UpperByte(cp, static_cast<unsigned char>(c))
                                                    : LowerByte(cp, static_cast<unsigned char>(c)));
        break;
    }
    case Op::Trim: {
        v.s = Eval(*n.args[0], rec, fields, cp).s;
        while (!v.s.empty() && v.s.back() == ' ')
            v.s.pop_back();
        break;
    }
    case Op::LTrim: {
        v.s = Eval(*n.args[0], rec, fields, cp).s;
        // A text of blanks only has no first other character, so it is erased whole.
        v.s.erase(0, v.s.find_first_not_of(' ') == std::string::npos ? v.s.size() : v.s.find_first_not_of(' '));
        break;
    }
    case Op::Left: {
        std::string s = Eval(*n.args[0], rec, fields, cp).s;
        // Limited by the actual length, which can be less than the width the parser noted, for
        // example after TRIM.
        v.s = s.substr(0, Clamp(Eval(*n.args[1], rec, fields, cp).n, s.size()));
        break;
    }
    case Op::Right: {
        std::string s = Eval(*n.args[0], rec, fields, cp).s;
        // The limit also keeps the subtraction below from wrapping when more characters are asked
        // for than there are.
        const std::size_t k = Clamp(Eval(*n.args[1], rec, fields, cp).n, s.size());
        v.s = s.substr(s.size() - k);
        break;
    }
    case Op::Substr: {
        std::string s = Eval(*n.args[0], rec, fields, cp).s;
        // Positions count from 1, and one past the end is allowed and gives an empty text.
        // SUBSTR("ABCDE", 2, 3) has start 2 and 4 characters left, cuts that to 3 and returns
        // "BCD".
        const std::size_t start = Clamp(Eval(*n.args[1], rec, fields, cp).n, s.size() + 1);
        if (start == 0) {
            v.s.clear();
            break;
        }
        std::size_t len = s.size() - (start - 1);
        if (n.args.size() > 2)
            len = Clamp(Eval(*n.args[2], rec, fields, cp).n, len);
        v.s = s.substr(start - 1, len);
        break;
    }
    case Op::Str: {
        const double x = Eval(*n.args[0], rec, fields, cp).n;
        const int len = n.args.size() > 1 ? static_cast<int>(Clamp(Eval(*n.args[1], rec, fields, cp).n, 255)) : 10;
        const int dec = n.args.size() > 2 ? static_cast<int>(Clamp(Eval(*n.args[2], rec, fields, cp).n, 255)) : 0;
        v.s = StrOf(x, len, dec);
        break;
    }
    // Nothing to convert: dates are already held as YYYYMMDD. A blank date stays eight blanks.
    case Op::Dtos: v.s = Eval(*n.args[0], rec, fields, cp).s; break;
    case Op::Dtoc: {
        // MM/DD/YY; a blank or damaged date gives the blank form.
        const std::string s = Eval(*n.args[0], rec, fields, cp).s;
        long day = 0;
        // Month first and no century, so keys built from this sort by month before year.
        v.s = DayOf(s, day) ? s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(2, 2) : "  /  /  ";
        break;
    }
    case Op::Val: v.n = NumberOfText(Eval(*n.args[0], rec, fields, cp).s); break;
    }
    return v;
}

} // namespace

// In code page 1252 the accented small letters lie 32 above their capitals, as in ASCII: 0xE9
// becomes 0xC9. The division sign 0xF7 lies among them and is left out. Three letters in the 0x9x
// row are 16 apart, and 0xFF has its capital at 0x9F. With other code pages only a-z change.
unsigned char UpperByte(CodePage cp, unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (cp == CodePage::cp1252) {
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<unsigned char>(c - 32);
        if (c == 0x9A || c == 0x9C || c == 0x9E)
            return static_cast<unsigned char>(c - 16);
        if (c == 0xFF)
            return 0x9F;
    }
    return c;
}

// The reverse of UpperByte and to be changed together with it. Here the multiplication sign 0xD7
// is the one left out of the range.
unsigned char LowerByte(CodePage cp, unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (cp == CodePage::cp1252) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<unsigned char>(c + 32);
        if (c == 0x8A || c == 0x8C || c == 0x8E)
            return static_cast<unsigned char>(c + 16);
        if (c == 0x9F)
            return 0xFF;
    }
    return c;
}

KeyExpression::KeyExpression(std::string_view text, const std::vector<FieldDef>& fields, CodePage cp)
    : FFields(fields), FCodePage(cp)
{
    // Parsed against FFields, the list evaluation uses later, so that the field indexes in the
    // tree fit. The text itself is needed only during construction, as the nodes copy what they
    // keep.
    Parser parser(text, FFields);
    FRoot = parser.Parse();
    FType = FRoot->type;
    FWidth = FRoot->width;
    // Brackets and a unary plus leave no node behind, so "(NAME)" counts as a bare field too.
    if (FRoot->op == Op::Field)
        FBareField = FRoot->field;
}

// Defaulted here, where ExprNode is a complete type, because destroying the tree needs that.
KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;

// Returns false only when keyLength is too short for a number or date, or when the result is
// logical. Character keys fill keyLength exactly; numbers write 12 bytes and dates 8, even if
// keyLength is larger.
bool KeyExpression::EvaluateKey(const std::uint8_t* record, std::size_t keyLength, std::uint8_t* out) const
{
    if (FBareField >= 0) {
        // Fast path, and numeric keys of a field are made from its text.
        const FieldDef& fd = FFields[static_cast<std::size_t>(FBareField)];
        std::string_view raw(reinterpret_cast<const char*>(record) + fd.Offset, fd.Length);
        switch (FType) {
        case ExprType::Numeric:
            if (keyLength < kNumericKeyLength)
                return false;
            // A damaged number ("*****" after an overflow) counts as the
            // value of its leading digits, as VAL reads it, zero if none.
            if (!EncodeNumericKey(raw, out))
                EncodeNumericKey(NumberOfText(raw), out);
            return true;
        case ExprType::Date:
            if (keyLength < kDateKeyLength)
                return false;
            if (!EncodeDateKey(raw, out))
                EncodeDateKey("        ", out); // a damaged date sorts as a blank one
            return true;
        case ExprType::Character: {
            // A longer text is cut and a shorter one filled with blanks, so that keys have one
            // length and a short text sorts before its extensions.
            const std::size_t n = std::min(keyLength, raw.size());
            std::memcpy(out, raw.data(), n);
            std::memset(out + n, ' ', keyLength - n);
            return true;
        }
        case ExprType::Logical: break;
        }
        return false;
    }
    const Value v = Eval(*FRoot, record, FFields, FCodePage);
    switch (FType) {
    case ExprType::Numeric:
        if (keyLength < kNumericKeyLength)
            return false;
        // Goes through ten decimals, while a bare field above keeps up to 20 digits of its own
        // text.
        EncodeNumericKey(v.n, out);
        return true;
    case ExprType::Date:
        if (keyLength < kDateKeyLength)
            return false;
        if (!EncodeDateKey(v.s, out))
            EncodeDateKey("        ", out);
        return true;
    case ExprType::Character: {
        const std::size_t n = std::min(keyLength, v.s.size());
        std::memcpy(out, v.s.data(), n);
        std::memset(out + n, ' ', keyLength - n);
        return true;
    }
    case ExprType::Logical: break;
    }
    return false;
}

// Meaningful only for an expression whose Type() is logical, which IndexBuilder checks beforehand;
// for other types b stays false.
bool KeyExpression::EvaluateCondition(const std::uint8_t* record) const
{
    return Eval(*FRoot, record, FFields, FCodePage).b;
}

} // namespace dbase
