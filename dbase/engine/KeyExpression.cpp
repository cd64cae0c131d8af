#include "KeyExpression.h"

#include "DbError.h"
#include "IndexKey.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dbase {

enum class Op { Field, String, Number, Add, Upper, Lower, Trim, LTrim, Left, Right, Substr, Str, Dtos, Val };

struct ExprNode {
    Op op;
    ExprType type;
    int field = -1;
    std::string text;
    double number = 0;
    std::size_t width = 0; // width of a character result, as a new tag's key length
    std::vector<std::unique_ptr<ExprNode>> args;
};

namespace {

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

constexpr FuncInfo kFuncs[] = {
    {"UPPER", Op::Upper, 1, 1}, {"LOWER", Op::Lower, 1, 1}, {"TRIM", Op::Trim, 1, 1},
    {"RTRIM", Op::Trim, 1, 1},  {"LTRIM", Op::LTrim, 1, 1}, {"LEFT", Op::Left, 2, 2},
    {"RIGHT", Op::Right, 2, 2}, {"SUBSTR", Op::Substr, 2, 3}, {"STR", Op::Str, 1, 3},
    {"DTOS", Op::Dtos, 1, 1},   {"VAL", Op::Val, 1, 1},
};

std::size_t Clamp(double v, std::size_t hi)
{
    if (!(v > 0))
        return 0;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<std::size_t>(v);
}

class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldDef>& fields) : t(text), f(fields) {}

    std::unique_ptr<ExprNode> Parse()
    {
        auto node = ParseSum();
        Skip();
        if (p != t.size())
            Fail("unexpected text at position " + std::to_string(p + 1));
        return node;
    }

    [[noreturn]] void Fail(const std::string& why) const
    {
        throw DbError(rc::KeyExpression, "Key expression '" + std::string(t) + "' cannot be evaluated: " + why);
    }

private:
    void Skip()
    {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t'))
            ++p;
    }

    std::unique_ptr<ExprNode> ParseSum()
    {
        auto left = ParseTerm();
        while (true) {
            Skip();
            if (p < t.size() && t[p] == '+') {
                ++p;
                auto right = ParseTerm();
                if (left->type != right->type || (left->type != ExprType::Character && left->type != ExprType::Numeric))
                    Fail("'+' needs two texts or two numbers");
                auto n = std::make_unique<ExprNode>();
                n->op = Op::Add;
                n->type = left->type;
                n->width = left->width + right->width;
                n->args.push_back(std::move(left));
                n->args.push_back(std::move(right));
                left = std::move(n);
            } else {
                return left;
            }
        }
    }

    std::unique_ptr<ExprNode> ParseTerm()
    {
        Skip();
        if (p >= t.size())
            Fail("expression ends too early");
        const char c = t[p];
        if (c == '(') {
            ++p;
            auto n = ParseSum();
            Skip();
            if (p >= t.size() || t[p] != ')')
                Fail("')' missing");
            ++p;
            return n;
        }
        if (c == '"' || c == '\'') {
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
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const std::size_t start = p;
            while (p < t.size() && (std::isdigit(static_cast<unsigned char>(t[p])) || t[p] == '.'))
                ++p;
            auto n = std::make_unique<ExprNode>();
            n->op = Op::Number;
            n->type = ExprType::Numeric;
            n->number = std::strtod(std::string(t.substr(start, p - start)).c_str(), nullptr);
            return n;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = p;
            while (p < t.size() && (std::isalnum(static_cast<unsigned char>(t[p])) || t[p] == '_'))
                ++p;
            std::string name(t.substr(start, p - start));
            for (char& ch : name)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            Skip();
            if (p < t.size() && t[p] == '(') {
                ++p;
                return ParseCall(name);
            }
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
                    default: Fail("memo field " + name + " cannot be a key");
                    }
                    return n;
                }
            Fail("no field named " + name);
        }
        Fail(std::string("unexpected character '") + c + "'");
    }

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
        if (p < t.size() && t[p] == ')') {
            ++p;
        } else {
            while (true) {
                n->args.push_back(ParseSum());
                Skip();
                if (p < t.size() && t[p] == ',') {
                    ++p;
                    continue;
                }
                if (p < t.size() && t[p] == ')') {
                    ++p;
                    break;
                }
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
        case Op::Dtos:
            need(0, ExprType::Date);
            n->type = ExprType::Character;
            n->width = 8;
            break;
        case Op::Val:
            need(0, ExprType::Character);
            n->type = ExprType::Numeric;
            break;
        default:
            break;
        }
        return n;
    }

    std::string_view t;
    const std::vector<FieldDef>& f;
    std::size_t p = 0;
};

double NumberOfText(std::string_view s)
{
    std::string buf(s);
    return std::strtod(buf.c_str(), nullptr);
}

std::string StrOf(double v, int len, int dec)
{
    if (len < 1) len = 1;
    if (len > 255) len = 255;
    if (dec < 0) dec = 0;
    if (dec > len) dec = len;
    // Halves round away from zero, as the number functions do.
    const double scale = std::pow(10.0, dec);
    const double rounded = std::round(v * scale) / scale;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", len, dec, rounded);
    std::string s(buf);
    if (static_cast<int>(s.size()) > len)
        return std::string(static_cast<std::size_t>(len), '*');
    return s;
}

Value Eval(const ExprNode& n, const std::uint8_t* rec, const std::vector<FieldDef>& fields, CodePage cp)
{
    Value v;
    v.type = n.type;
    switch (n.op) {
    case Op::Field: {
        const FieldDef& fd = fields[static_cast<std::size_t>(n.field)];
        std::string_view raw(reinterpret_cast<const char*>(rec) + fd.Offset, fd.Length);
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
    case Op::Add: {
        Value a = Eval(*n.args[0], rec, fields, cp), b = Eval(*n.args[1], rec, fields, cp);
        if (n.type == ExprType::Numeric)
            v.n = a.n + b.n;
        else
            v.s = a.s + b.s;
        break;
    }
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
        v.s.erase(0, v.s.find_first_not_of(' ') == std::string::npos ? v.s.size() : v.s.find_first_not_of(' '));
        break;
    }
    case Op::Left: {
        std::string s = Eval(*n.args[0], rec, fields, cp).s;
        v.s = s.substr(0, Clamp(Eval(*n.args[1], rec, fields, cp).n, s.size()));
        break;
    }
    case Op::Right: {
        std::string s = Eval(*n.args[0], rec, fields, cp).s;
        const std::size_t k = Clamp(Eval(*n.args[1], rec, fields, cp).n, s.size());
        v.s = s.substr(s.size() - k);
        break;
    }
    case Op::Substr: {
        std::string s = Eval(*n.args[0], rec, fields, cp).s;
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
    case Op::Dtos: v.s = Eval(*n.args[0], rec, fields, cp).s; break;
    case Op::Val: v.n = NumberOfText(Eval(*n.args[0], rec, fields, cp).s); break;
    }
    return v;
}

} // namespace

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
    Parser parser(text, FFields);
    FRoot = parser.Parse();
    FType = FRoot->type;
    FWidth = FRoot->width;
    if (FRoot->op == Op::Field)
        FBareField = FRoot->field;
}

KeyExpression::~KeyExpression() = default;
KeyExpression::KeyExpression(KeyExpression&&) noexcept = default;
KeyExpression& KeyExpression::operator=(KeyExpression&&) noexcept = default;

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

bool KeyExpression::EvaluateCondition(const std::uint8_t* record) const
{
    return Eval(*FRoot, record, FFields, FCodePage).b;
}

} // namespace dbase
