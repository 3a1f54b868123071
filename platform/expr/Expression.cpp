/*
 * Turns a filter or formula written as text into a tree of nodes, which can then be computed for a
 * record in memory or turned into an SQL condition. Lexer cuts the text into tokens, and Parser
 * builds the tree by recursive descent, resolving field and global names against the Scope as it
 * goes. eval() walks the finished tree; condition() splits it at its top ANDs, hands each term to
 * Translator, and leaves the refused terms to a per-record check that runs the same eval(). Errors
 * found while reading travel as ParseError and end in parse(). Globals are numbered while parsing,
 * and a snapshot of their values must keep that numbering.
 */
#include "platform/expr/Expression.h"

#include "platform/expr/Values.h"
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/world/World.h"

#include <QDate>

#include <algorithm>
#include <climits>
#include <cmath>

namespace expr {

using files::Value;

namespace {

// Eq to Ge must stay together and in this range, because isComparison() tests for them by
// position.
enum class Op { Or, And, Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div, Not, Neg, Plus };
enum class Fn {
    Upper, Clip, Left, Sub, Instring, Len, Int, Abs, Round, Today, Date, Year, Month, Day,
    Match, InRange, InList, Null, Format, Deformat
};

// min and max are the smallest and largest number of arguments accepted, both included.
struct FnInfo {
    const char* name;
    Fn fn;
    int min, max;
};
// Names are in capitals because the parser uppercases what was written before it looks here. The
// counts are what lets the evaluator take its required arguments without checking that they exist.
// A max above 4 is worded as "or more" in the error message.
constexpr FnInfo functions[] = {
    {"UPPER", Fn::Upper, 1, 1},     {"CLIP", Fn::Clip, 1, 1},         {"LEFT", Fn::Left, 1, 2},
    {"SUB", Fn::Sub, 2, 3},         {"INSTRING", Fn::Instring, 2, 4}, {"LEN", Fn::Len, 1, 1},
    {"INT", Fn::Int, 1, 1},         {"ABS", Fn::Abs, 1, 1},           {"ROUND", Fn::Round, 2, 2},
    {"TODAY", Fn::Today, 0, 0},     {"DATE", Fn::Date, 3, 3},         {"YEAR", Fn::Year, 1, 1},
    {"MONTH", Fn::Month, 1, 1},     {"DAY", Fn::Day, 1, 1},           {"MATCH", Fn::Match, 2, 3},
    {"INRANGE", Fn::InRange, 3, 3}, {"INLIST", Fn::InList, 2, 256},   {"NULL", Fn::Null, 1, 1},
    {"FORMAT", Fn::Format, 2, 2},   {"DEFORMAT", Fn::Deformat, 2, 2},
};

// MATCH modes: 1 wildcards, 3 sound-alike, plus 16 to ignore case.
constexpr int MatchWild = 1, MatchSoundex = 3, MatchNoCase = 16;

// Deep enough for any filter a person writes, shallow enough for a worker
// thread's stack.
constexpr int MaxDepth = 200;

// One step of the expression. kind decides which of the other members mean anything; the rest keep
// their defaults, so test kind before reading op, fn or field.
struct Node {
    enum class Kind { Literal, Field, Global, Unary, Binary, Call } kind = Kind::Literal;
    Value value;
    int table = 0;  // 0 the primary table, i the joined table i - 1
    // Not owned: it comes from the table descriptions in the Scope, which must outlive the tree.
    const files::FieldDesc* field = nullptr;
    // Index into Impl::globals, and into a snapshot made in the same order.
    int global = 0;
    Op op = Op::Eq;
    Fn fn = Fn::Upper;
    std::vector<std::unique_ptr<Node>> args;  // AND and OR hold their whole chain
    // Globals and TODAY() count as constant too, so Translator can compute them once and bind the
    // result.
    bool constant = true;                     // no field anywhere below
    // Levels from here down, kept within MaxDepth because eval() recurses once for each.
    int height = 1;
};

bool isComparison(Op op) { return op >= Op::Eq && op <= Op::Ge; }
// Whether a comparison with this outcome of compare() holds.
bool holds(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    default: return c >= 0;
    }
}
// Covers the nodes whose operator makes the result exactly 0 or 1. Calls such as INRANGE give 0 or
// 1 as well but are not counted, so comparing one with a constant stays in the per-record check.
bool isBoolean(const Node& n)
{
    return (n.kind == Node::Kind::Binary && (n.op == Op::And || n.op == Op::Or || isComparison(n.op))) ||
           (n.kind == Node::Kind::Unary && n.op == Op::Not);
}

} // namespace

// Held through a shared pointer, so that a check made by condition() can keep the tree alive after
// the Expression itself is gone.
struct Expression::Impl {
    std::unique_ptr<Node> root;
    Scope scope;
    std::vector<std::string> globals;  // each name once, as first written
};

namespace {

// ---------------------------------------------------------------- reading

struct Token {
    enum Kind { End, Number, Text, Picture, Name, LParen, RParen, Comma, Operator } kind = End;
    // Counted from 1, as error messages show it.
    int column = 0;
    QString text;  // as written, for messages and names
    Value value;
};

// Not derived from std::exception, so parse() needs a handler of its own for it.
struct ParseError {
    int column;
    QString what;
};

// ASCII digits only; QChar's own test would also accept the digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
// The colon belongs to names, so a prefixed field such as CUS:Name arrives as one token and
// Parser::name() splits it.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u':'; }

// Keeps a view of the text, not a copy, so the text must live as long as the lexer.
class Lexer {
public:
    explicit Lexer(QStringView text) : s_(text) {}

    Token next()
    {
        // scan() leaves i_ just past the token, so the text runs from column - 1 up to i_. For
        // quoted text that includes the quotes; at the end of the input it is empty.
        Token t = scan();
        t.text = s_.mid(t.column - 1, i_ - (t.column - 1)).toString();
        return t;
    }

private:
    Token scan()
    {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\r' || s_[i_] == u'\n'))
            ++i_;
        Token t;
        t.column = int(i_) + 1;
        if (i_ >= s_.size())
            return t;
        const QChar c = s_[i_];
        // A point starts a number only when a digit follows, as in .5; alone it ends up as an
        // unexpected character.
        if (isDigit(c) || (c == u'.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1])))
            return number(t);
        if (c == u'\'')
            return text(t);
        if (isNameStart(c)) {
            qsizetype j = i_;
            while (j < s_.size() && isNameChar(s_[j]))
                ++j;
            t.kind = Token::Name;
            i_ = j;
            return t;
        }
        if (c == u'@' && i_ + 1 < s_.size() && s_[i_ + 1].isLetter()) {
            // A bare picture, as the query builder writes pictures into FORMAT and DEFORMAT.
            qsizetype j = i_;
            // A bare picture stops at a comma, a closing bracket or white space, so a picture
            // containing one of these has to be written as quoted text.
            while (j < s_.size() && s_[j] != u',' && s_[j] != u')' && !s_[j].isSpace())
                ++j;
            t.kind = Token::Picture;
            t.value = s_.mid(i_, j - i_).toString().toStdString();
            i_ = j;
            return t;
        }
        // The first match wins, so the two-character operators must come before the single
        // characters they begin with; otherwise <= would be read as < followed by =.
        static const char* const ops[] = {"<>", "<=", ">=", "=<", "=>", "=", "<", ">", "+", "-", "*", "/", "~"};
        for (const char* op : ops) {
            const QLatin1StringView o(op);
            if (s_.mid(i_).startsWith(o)) {
                t.kind = Token::Operator;
                i_ += o.size();
                return t;
            }
        }
        // End stands here for "nothing matched", since the real end of the text has already
        // returned above.
        t.kind = c == u'(' ? Token::LParen : c == u')' ? Token::RParen : c == u',' ? Token::Comma : Token::End;
        if (t.kind == Token::End)
            throw ParseError{t.column, QStringLiteral("unexpected character '%1'").arg(c)};
        ++i_;
        return t;
    }

    Token number(Token& t)
    {
        qsizetype j = i_;
        bool point = false;
        // Takes one decimal point at most. In 1.2.3 the number ends at 1.2, and the parser then
        // reports .3 as unexpected.
        while (j < s_.size() && (isDigit(s_[j]) || (s_[j] == u'.' && !point))) {
            point = point || s_[j] == u'.';
            ++j;
        }
        const std::string digits = s_.mid(i_, j - i_).toString().toStdString();
        i_ = j;
        t.kind = Token::Number;
        t.value = readNumber(digits).value_or(Value(std::int64_t(0)));
        return t;
    }

    Token text(Token& t)
    {
        QString out;
        qsizetype j = i_ + 1;
        for (;;) {
            // The error points at the opening quote rather than the end of the text, where the
            // column would tell the writer little.
            if (j >= s_.size())
                throw ParseError{t.column, QStringLiteral("text without its closing quote")};
            if (s_[j] == u'\'') {
                // Two quotes in a row stand for one inside the text: 'it''s' gives it's. A single
                // quote ends it.
                if (j + 1 < s_.size() && s_[j + 1] == u'\'') {
                    out += u'\'';
                    j += 2;
                    continue;
                }
                break;
            }
            out += s_[j++];
        }
        i_ = j + 1;
        t.kind = Token::Text;
        t.value = out.toStdString();
        return t;
    }

    QStringView s_;
    qsizetype i_ = 0;
};

// Recursive descent with one token of lookahead in tok_. From loosest to tightest the levels are
// OR, AND, comparisons, + and -, * and /, then prefixes; each level calls the next tighter one for
// its operands.
class Parser {
public:
    Parser(QStringView text, Expression::Impl& impl) : lex_(text), impl_(impl)
    {
        // Reads the first token at once and can therefore already throw, which is why parse()
        // constructs the parser inside its try block.
        tok_ = lex_.next();
    }

    std::unique_ptr<Node> parseAll()
    {
        if (tok_.kind == Token::End)
            fail(tok_, QStringLiteral("the expression is empty"));
        auto n = orExpr();
        // A complete expression must use up the whole text, so 1 2 fails at the 2. Text tokens are
        // shown without added quotes because they still carry their own.
        if (tok_.kind != Token::End)
            fail(tok_, tok_.kind == Token::Text ? QStringLiteral("unexpected text %1").arg(tok_.text)
                                                : QStringLiteral("unexpected '%1'").arg(tok_.text));
        return n;
    }

private:
    [[noreturn]] void fail(const Token& t, const QString& what) { throw ParseError{t.column, what}; }

    // Bounds the descent into brackets, calls and prefixes, before the stack does.
    struct Nested {
        Parser& p;
        Nested(Parser& parser, const Token& at) : p(parser)
        {
            // When this throws, the destructor does not run and the count stays one too high; that
            // has no effect, as the error ends the whole parse.
            if (++p.depth_ > MaxDepth)
                p.fail(at, QStringLiteral("the expression is nested too deeply"));
        }
        ~Nested() { --p.depth_; }
    };

    // AND, OR and NOT are ordinary Name tokens, recognised only where the grammar looks for them
    // and in either case.
    bool isWord(const char* w) const
    {
        return tok_.kind == Token::Name && tok_.text.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* o) const { return tok_.kind == Token::Operator && tok_.text == QLatin1StringView(o); }
    void advance() { tok_ = lex_.next(); }

    // Builds an operator or call node and derives constant and height from its arguments, so
    // neither has to be set by the caller.
    std::unique_ptr<Node> make(Node::Kind kind, Op op, std::vector<std::unique_ptr<Node>> args, const Token& at)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->op = op;
        int h = 0;
        for (const auto& a : args) {
            n->constant = n->constant && a->constant;
            h = std::max(h, a->height);
        }
        n->height = h + 1;
        // Catches depth that Nested does not see, since a row of + signs is read in a loop yet
        // builds a tree leaning left. A single value has height 1 and each + adds one, so 199 of
        // them reach 200 and the next one fails.
        if (n->height > MaxDepth)
            fail(at, QStringLiteral("the expression is nested too deeply"));
        n->args = std::move(args);
        return n;
    }

    // AND and OR keep their chains flat, so long filters stay shallow.
    std::unique_ptr<Node> chain(Op op, const char* word, std::unique_ptr<Node> (Parser::*operand)())
    {
        // Without the joining word the operand is handed up as it is, so a plain value or
        // comparison gains no level. a AND b AND c becomes one node with three arguments.
        auto first = (this->*operand)();
        if (!isWord(word))
            return first;
        std::vector<std::unique_ptr<Node>> args;
        args.push_back(std::move(first));
        Token at = tok_;
        while (isWord(word)) {
            advance();
            args.push_back((this->*operand)());
        }
        return make(Node::Kind::Binary, op, std::move(args), at);
    }
    // The operands of OR are whole AND chains, so a OR b AND c means a OR (b AND c).
    std::unique_ptr<Node> orExpr() { return chain(Op::Or, "OR", &Parser::andExpr); }
    std::unique_ptr<Node> andExpr() { return chain(Op::And, "AND", &Parser::comparison); }

    std::unique_ptr<Node> comparison()
    {
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt}, {">", Op::Gt},
                                                         {"<=", Op::Le}, {">=", Op::Ge}, {"=<", Op::Le}, {"=>", Op::Ge}};
        // Comparisons group from the left and yield 0 or 1: 5 > 4 > 3 is (5 > 4) > 3, then 1 > 3,
        // which does not hold.
        auto left = additive();
        for (;;) {
            const auto* found = std::find_if(std::begin(ops), std::end(ops), [&](const auto& o) { return isOp(o.first); });
            if (found == std::end(ops))
                return left;
            // Copied, because reading the right-hand operand replaces tok_ while an error should
            // still point at the operator.
            Token at = tok_;
            advance();
            left = binary(found->second, std::move(left), additive(), at);
        }
    }

    std::unique_ptr<Node> additive()
    {
        auto left = multiplicative();
        // Looping instead of recursing makes the operators group from the left: 10 - 3 - 2 is (10
        // - 3) - 2, or 5.
        while (isOp("+") || isOp("-")) {
            Token at = tok_;
            Op op = isOp("+") ? Op::Add : Op::Sub;
            advance();
            left = binary(op, std::move(left), multiplicative(), at);
        }
        return left;
    }

    std::unique_ptr<Node> multiplicative()
    {
        auto left = unary();
        while (isOp("*") || isOp("/")) {
            Token at = tok_;
            Op op = isOp("*") ? Op::Mul : Op::Div;
            advance();
            left = binary(op, std::move(left), unary(), at);
        }
        return left;
    }

    std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b, const Token& at)
    {
        std::vector<std::unique_ptr<Node>> args;
        args.push_back(std::move(a));
        args.push_back(std::move(b));
        return make(Node::Kind::Binary, op, std::move(args), at);
    }

    std::unique_ptr<Node> unary()
    {
        // Prefixes bind tighter than any two-sided operator, NOT included: NOT a = b is read as
        // (NOT a) = b, and negating the comparison takes brackets.
        Op op;
        if (isWord("NOT") || isOp("~"))
            op = Op::Not;
        else if (isOp("-"))
            op = Op::Neg;
        else if (isOp("+"))
            op = Op::Plus;
        else
            return primary();
        Token at = tok_;
        // A run of prefixes recurses here without passing through a bracket, so it needs its own
        // count against the stack.
        Nested nested(*this, at);
        advance();
        std::vector<std::unique_ptr<Node>> args;
        args.push_back(unary());
        return make(Node::Kind::Unary, op, std::move(args), at);
    }

    std::unique_ptr<Node> primary()
    {
        // A copy, since advance() overwrites tok_ and the token is still needed for the value, the
        // name and the messages.
        const Token t = tok_;
        switch (t.kind) {
        case Token::Number:
        case Token::Text:
        case Token::Picture: {
            advance();
            auto n = std::make_unique<Node>();
            n->value = t.value;
            return n;
        }
        case Token::LParen: {
            Nested nested(*this, t);
            advance();
            auto n = orExpr();
            // Brackets create no node, but they count as a level all the same.
            n->height += 1;
            if (n->height > MaxDepth)
                fail(t, QStringLiteral("the expression is nested too deeply"));
            expect(Token::RParen, "')'");
            return n;
        }
        case Token::Name:
            // AND and OR cannot serve as names; here they mean that an operand is missing. NOT
            // does not get this far, because unary() has already taken it.
            if (isWord("AND") || isWord("OR"))
                break;
            advance();
            // A name with a colon is a field or global even when a bracket follows, and a function
            // name without a bracket is looked up like any other name.
            if (tok_.kind == Token::LParen && !t.text.contains(u':'))
                return call(t);
            return name(t);
        default:
            break;
        }
        fail(t, t.kind == Token::End ? QStringLiteral("a value is missing at the end")
                                     : QStringLiteral("a value is expected before '%1'").arg(t.text));
    }

    void expect(Token::Kind kind, const char* what)
    {
        if (tok_.kind != kind)
            fail(tok_, QStringLiteral("%1 expected").arg(QLatin1StringView(what)));
        advance();
    }

    std::unique_ptr<Node> call(const Token& nameTok)
    {
        const QString upper = nameTok.text.toUpper();
        const auto* info = std::find_if(std::begin(functions), std::end(functions),
                                        [&](const FnInfo& f) { return upper == QLatin1StringView(f.name); });
        if (info == std::end(functions))
            fail(nameTok, QStringLiteral("unknown function '%1'").arg(nameTok.text));
        Nested nested(*this, nameTok);
        advance();  // '('
        std::vector<std::unique_ptr<Node>> args;
        // Empty brackets are accepted here, as TODAY() needs them; the count check below refuses
        // them for the other functions.
        if (tok_.kind != Token::RParen) {
            args.push_back(orExpr());
            while (tok_.kind == Token::Comma) {
                advance();
                args.push_back(orExpr());
            }
        }
        expect(Token::RParen, "')'");
        const int n = int(args.size());
        if (n < info->min || n > info->max) {
            // LEFT reports "1 to 2", INLIST "2 or more" and ROUND just "2".
            QString count = info->min == info->max ? QString::number(info->min)
                            : info->max > 4        ? QStringLiteral("%1 or more").arg(info->min)
                                                   : QStringLiteral("%1 to %2").arg(info->min).arg(info->max);
            fail(nameTok, QStringLiteral("%1 takes %2 argument%3")
                              .arg(QLatin1StringView(info->name), count, info->max == 1 ? "" : "s"));
        }
        // The mode has to be a literal so that it can be checked while reading; the evaluator
        // later takes the integer straight from the node without testing it. Removing the
        // ignore-case bit turns 17 into 1 and 19 into 3, while 0, 2 and negative modes are
        // refused.
        if (info->fn == Fn::Match && n == 3) {
            const Node& mode = *args[2];
            const auto* m = std::get_if<std::int64_t>(&mode.value);
            const std::int64_t kind = m ? *m & ~std::int64_t(MatchNoCase) : 0;
            const bool known = mode.kind == Node::Kind::Literal && m && *m >= 0 &&
                               (kind == MatchWild || kind == MatchSoundex);
            if (!known)
                fail(nameTok, QStringLiteral("MATCH mode 1, 3, 17 or 19 expected"));
        }
        // Op::Eq only fills the parameter; op has no meaning for a call.
        auto node = make(Node::Kind::Call, Op::Eq, std::move(args), nameTok);
        node->fn = info->fn;
        return node;
    }

    // Resolves a name first as prefix:field, then as a global. A name whose prefix matches none of
    // the tables also goes on to the globals.
    std::unique_ptr<Node> name(const Token& t)
    {
        const std::string text = t.text.toStdString();
        auto n = std::make_unique<Node>();
        const auto colon = text.find(':');
        // Splits at the first colon: CUS:Name gives CUS and Name. With nothing or a second colon
        // after it, as in GLO::User, the name can only be a global.
        if (colon != std::string::npos && colon + 1 < text.size() && text[colon + 1] != ':') {
            const QString prefix = QString::fromStdString(text.substr(0, colon));
            const std::string field = text.substr(colon + 1);
            const Scope& sc = impl_.scope;
            // Position 0 is the primary table and i is joined[i - 1], the numbering that
            // Node::table keeps. The first table with the prefix decides: if it lacks the field
            // the name is an error, and later tables are not tried.
            for (int i = 0; i <= int(sc.joined.size()); ++i) {
                const files::TableDesc* table = i == 0 ? sc.primary : sc.joined[std::size_t(i - 1)];
                if (!table || prefix.compare(QString::fromStdString(table->prefix()), Qt::CaseInsensitive) != 0)
                    continue;
                n->field = table->field(field);
                if (!n->field)
                    fail(t, QStringLiteral("%1 has no field '%2'")
                                .arg(QString::fromStdString(table->label()), QString::fromStdString(field)));
                // A joined table can come with a list of the fields actually read for it, and a
                // field outside that list is refused here. An empty or absent list sets no limit.
                // Names are looked up through the table before comparing, so they match by its own
                // rules.
                if (i > 0 && std::size_t(i) <= sc.joinedFields.size()) {
                    const auto& read = sc.joinedFields[std::size_t(i - 1)];
                    if (!read.empty() && std::none_of(read.begin(), read.end(), [&](const std::string& f) {
                            return table->field(f) == n->field;
                        }))
                        fail(t, QStringLiteral("the list does not read %1's field '%2'")
                                    .arg(QString::fromStdString(table->label()), QString::fromStdString(field)));
                }
                n->kind = Node::Kind::Field;
                n->table = i;
                n->constant = false;
                return n;
            }
        }
        const auto& names = impl_.globals;
        auto same = [&](const std::string& g) { return QString::fromStdString(g).compare(t.text, Qt::CaseInsensitive) == 0; };
        auto known = std::find_if(names.begin(), names.end(), same);
        if (known == names.end()) {
            // The callback is asked here only whether the name exists; the value it returns is
            // dropped and fetched again when the expression is computed.
            if (!impl_.scope.global || !impl_.scope.global(text))
                fail(t, QStringLiteral("unknown name '%1'").arg(t.text));
            impl_.globals.push_back(text);
            // Taken anew because push_back may move the vector's storage and leave the old
            // iterator dangling.
            known = impl_.globals.end() - 1;
        }
        n->kind = Node::Kind::Global;
        n->global = int(known - impl_.globals.begin());
        return n;
    }

    Lexer lex_;
    Expression::Impl& impl_;
    Token tok_;
    int depth_ = 0;
};

// ---------------------------------------------------------------- evaluating

struct Env {
    // Null when Translator computes constants, which contain no fields.
    const files::Row* row = nullptr;
    const Expression::Impl* impl = nullptr;
    const std::vector<Value>* snapshot = nullptr;  // globals read once; null: ask each time
};

Value blankOf(const files::FieldDesc& f)
{
    if (f.isText())
        return std::string();
    if (f.type == files::FieldType::Real)
        return 0.0;
    return std::int64_t(0);
}

// Converts a value to a day number. The range is tested first because casting a double that does
// not fit is undefined; such values, and NaN, become 0.
std::int32_t dayNumber(const Value& v)
{
    const double d = files::toReal(toNumber(v));
    return d >= INT32_MIN && d <= INT32_MAX ? std::int32_t(d) : 0;
}

// A current World decides what day it is; the computer's clock is used only when there is none.
std::int32_t today()
{
    if (const platform::World* w = platform::World::currentOrNull())
        return w->today();
    return picture::fromQDate(QDate::currentDate());
}

// DATE(m, d, y) rolls surplus months into years and surplus days into months,
// so DATE(m + 1, 0, y) is the last day of month m.
Value makeDate(std::int64_t m, std::int64_t d, std::int64_t y)
{
    // These limits keep the sums below well inside the integers and let the year be narrowed to
    // int.
    auto within = [](std::int64_t v, std::int64_t limit) { return v >= -limit && v <= limit; };
    if (!within(m, 120000) || !within(d, 4000000) || !within(y, 10000))
        return std::int64_t(0);
    // Counts months from 0 and divides rounding down, so months below 1 go back a year. DATE(14,
    // 0, 2023) has m0 = 13, giving month 2 of 2024, and day 0 then steps back to 31 January 2024.
    // DATE(0, 1, 2024) has m0 = -1, giving December 2023.
    const std::int64_t m0 = m - 1;
    y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m = ((m0 % 12) + 12) % 12 + 1;
    const std::int32_t first = picture::date(int(y), int(m), 1);
    if (first == picture::NoDate)
        return std::int64_t(0);
    const std::int64_t r = first + d - 1;
    return std::int64_t(r >= picture::FirstDay && r <= picture::LastDay ? r : 0);
}

Value roundTo(const Value& v, const Value& stepValue)
{
    const double x = files::toReal(toNumber(v));
    // The sign of the step does not matter, and a step of zero, infinity or NaN leaves the number
    // as it is.
    const double step = std::fabs(files::toReal(toNumber(stepValue)));
    if (step == 0 || !std::isfinite(step))
        return x;
    // Tells whether the step is a power of ten, allowing for the error of log10 and pow. For 0.01
    // k is 2, and the number is rounded directly to that many places. For 0.25 k is 1, but 0.1 is
    // not 0.25, so the number is rounded as a count of steps: 1.3 / 0.25 = 5.2, then 5, then 1.25.
    const int k = -int(std::lround(std::log10(step)));
    if (std::fabs(step - std::pow(10.0, -k)) <= step * 1e-12)
        return picture::round(x, k);
    return picture::round(picture::round(x / step, 0) * step, 15);
}

Value integer(const Value& v)
{
    Value n = toNumber(v);
    if (const double* d = std::get_if<double>(&n)) {
        // Cuts towards zero, so -2.7 gives -2. A result too large for 64 bits, or NaN, stays a
        // double instead of going through an undefined cast.
        const double t = std::trunc(*d);
        return std::fabs(t) < 9.2e18 ? Value(std::int64_t(t)) : Value(t);
    }
    return n;
}

// A whole number for a position or count; out-of-range values saturate.
std::int64_t whole(const Value& v)
{
    const Value n = integer(v);
    if (const auto* i = std::get_if<std::int64_t>(&n))
        return *i;
    // integer() leaves a double only when the number did not fit, so its sign picks the limit; NaN
    // ends up at the lower one.
    return std::get<double>(n) > 0 ? INT64_MAX : INT64_MIN;
}

Value absolute(const Value& v)
{
    Value n = toNumber(v);
    // The lowest 64-bit integer has no positive counterpart, so that one value is returned as a
    // double.
    if (const auto* i = std::get_if<std::int64_t>(&n))
        return *i == INT64_MIN ? Value(-double(*i)) : Value(*i < 0 ? -*i : *i);
    return std::fabs(std::get<double>(n));
}

Value sub(const std::string& s, std::int64_t start, std::optional<std::int64_t> length)
{
    // Works on whole characters instead of UTF-8 bytes, so positions count letters and a cut does
    // not split one.
    const std::u32string c = chars(s);
    const auto n = std::int64_t(c.size());
    // Every start outside this range gives what its end gives (nothing), and
    // inside it the sums below stay far from the integer's limits.
    start = std::clamp(start, -2 * (n + 1), n + 1);
    // In SUB('abcdef', -2) start becomes 6 - 2 + 1 = 5 and the result is "ef".
    if (start < 0)
        start = n + start + 1;  // counted from the end
    const std::int64_t len = length ? *length : n - start + 1;
    if (start > n || len <= 0)
        return std::string();
    // A start of 0 lies one place before the text and uses up one character of the length:
    // SUB('abcdef', 0, 3) runs from 1 to 2 and gives "ab". The length is capped before it is
    // added, as it may have saturated at the integer's limit.
    const std::int64_t from = std::max<std::int64_t>(start, 1);
    const std::int64_t to = std::min(start + std::min(len, n + 1) - 1, n);
    if (from > to)
        return std::string();
    return utf8(std::u32string_view(c).substr(std::size_t(from - 1), std::size_t(to - from + 1)));
}

Value instring(const std::string& needle, const std::string& hay, std::int64_t step, std::int64_t start)
{
    const std::u32string p = chars(needle), s = chars(hay);
    const auto m = std::int64_t(p.size());
    // The last position where the needle still fits: 3 characters in 7 can start no later than 5.
    const std::int64_t last = std::int64_t(s.size()) - m + 1;
    // A step of 0 would never leave its place, so it finds nothing, as does an empty needle.
    if (step == 0 || m == 0 || last < 1)
        return std::int64_t(0);
    // A step longer than the text looks at one place only, clamped or not; clamped, the sums stay in range.
    step = std::clamp(step, -(last + 1), last + 1);
    // A positive step searches forward from 1 at the earliest, a negative one backward from last
    // at the latest. INSTRING('a', 'banana', 1, 3) looks at 3 and then 4, and returns 4.
    start = step > 0 ? std::max<std::int64_t>(start, 1) : std::min(start, last);
    for (std::int64_t at = start; at >= 1 && at <= last; at += step)
        if (s.compare(std::size_t(at - 1), std::size_t(m), p) == 0)
            return at;
    return std::int64_t(0);
}

Value left(const std::string& s, std::optional<std::int64_t> length)
{
    std::u32string c = chars(s);
    // Text made up only of blanks has no first other character, so the size is used and everything
    // goes.
    c.erase(0, std::min(c.find_first_not_of(U' '), c.size()));
    if (length) {
        // With a length the result is cut or padded to exactly that many characters: LEFT('  ab',
        // 4) gives "ab" and two blanks. Negative lengths count as 0, and the upper bound stops a
        // huge one from claiming memory.
        const auto n = std::size_t(std::clamp<std::int64_t>(*length, 0, 65535));
        c.resize(n, U' ');
    }
    return utf8(c);
}

// Declared ahead because call() and eval() use each other.
Value eval(const Node& n, const Env& env);

Value call(const Node& n, const Env& env)
{
    // Arguments are computed only when asked for, so a function that has its answer early leaves
    // the rest uncomputed.
    auto arg = [&](std::size_t i) { return eval(*n.args[i], env); };
    auto textArg = [&](std::size_t i) { return text(arg(i)); };
    auto intArg = [&](std::size_t i, std::int64_t fallback) { return i < n.args.size() ? whole(arg(i)) : fallback; };
    switch (n.fn) {
    case Fn::Upper:
        return upper(textArg(0));
    case Fn::Clip:
        return std::string(files::rtrim(textArg(0)));
    case Fn::Left:
        return left(textArg(0), n.args.size() > 1 ? std::optional(intArg(1, 0)) : std::nullopt);
    case Fn::Sub:
        // A missing length is passed on as nullopt because 0 means something else: SUB(s, 2) runs
        // to the end, SUB(s, 2, 0) is empty.
        return sub(textArg(0), intArg(1, 1), n.args.size() > 2 ? std::optional(intArg(2, 0)) : std::nullopt);
    case Fn::Instring:
        return instring(textArg(0), textArg(1), intArg(2, 1), intArg(3, 1));
    case Fn::Len:
        return std::int64_t(chars(textArg(0)).size());
    case Fn::Int:
        return integer(arg(0));
    case Fn::Abs:
        return absolute(arg(0));
    case Fn::Round:
        return roundTo(arg(0), arg(1));
    case Fn::Today:
        return std::int64_t(today());
    case Fn::Date:
        return makeDate(intArg(0, 0), intArg(1, 0), intArg(2, 0));
    case Fn::Year:
        return std::int64_t(picture::year(dayNumber(arg(0))));
    case Fn::Month:
        return std::int64_t(picture::month(dayNumber(arg(0))));
    case Fn::Day:
        return std::int64_t(picture::day(dayNumber(arg(0))));
    case Fn::Match: {
        // Cannot fail on the type, since the parser admits only an integer literal as the mode.
        const int mode = n.args.size() > 2 ? int(std::get<std::int64_t>(n.args[2]->value)) : MatchWild;
        std::string s = textArg(0), pattern = textArg(1);
        if (mode & MatchNoCase) {
            s = upper(s);
            pattern = upper(pattern);
        }
        const bool hit = (mode & ~MatchNoCase) == MatchSoundex ? soundex(s) == soundex(pattern)
                                                               : wildcardMatch(s, pattern);
        return std::int64_t(hit);
    }
    // Both ends belong to the range, and the upper one is computed only if the lower one holds.
    case Fn::InRange: {
        const Value x = arg(0);
        return std::int64_t(compare(x, arg(1)) >= 0 && compare(x, arg(2)) <= 0);
    }
    // Gives the position in the list rather than plain true: INLIST('b', 'a', 'b') is 2. The first
    // equal entry wins, and 0 means none.
    case Fn::InList: {
        const Value x = arg(0);
        for (std::size_t i = 1; i < n.args.size(); ++i)
            if (compare(x, arg(i)) == 0)
                return std::int64_t(i);
        return std::int64_t(0);
    }
    case Fn::Null:
        return std::int64_t(0);  // every field holds a value
    case Fn::Format: {
        const Value v = arg(0);
        const QString pic = QString::fromStdString(textArg(1));
        // Text and numbers have separate formatting, so the value's own type chooses between them
        // before anything is converted.
        if (const auto* s = std::get_if<std::string>(&v))
            return picture::format(pic, QString::fromStdString(*s)).toStdString();
        return picture::format(pic, files::toReal(v)).toStdString();
    }
    case Fn::Deformat:
        // The picture goes first here, the reverse of the order in which DEFORMAT takes its
        // arguments.
        return picture::deformatText(QString::fromStdString(textArg(1)), QString::fromStdString(textArg(0)))
            .toStdString();
    }
    return std::int64_t(0);
}

Value eval(const Node& n, const Env& env)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.value;
    case Node::Kind::Field: {
        const files::Record* r = nullptr;
        if (env.row) {
            // Follows the numbering set in Parser::name(): 0 is the row's own record, i is
            // joined[i - 1].
            if (n.table == 0)
                r = env.row->record.get();
            else if (std::size_t(n.table - 1) < env.row->joined.size())
                r = env.row->joined[std::size_t(n.table - 1)].get();
        }
        // An outer join that found nothing reads as a blank record.
        return r ? n.field->get(*r) : blankOf(*n.field);
    }
    case Node::Kind::Global: {
        // With a snapshot each record sees the same values; without one the scope is asked at each
        // use, and a global it no longer knows reads as 0.
        if (env.snapshot)
            return (*env.snapshot)[std::size_t(n.global)];
        const auto& g = env.impl->scope.global;
        std::optional<Value> v = g ? g(env.impl->globals[std::size_t(n.global)]) : std::nullopt;
        return v ? *v : Value(std::int64_t(0));
    }
    case Node::Kind::Unary: {
        const Value v = eval(*n.args[0], env);
        if (n.op == Op::Not)
            return std::int64_t(!truthy(v));
        return n.op == Op::Neg ? negate(v) : toNumber(v);
    }
    case Node::Kind::Binary:
        if (n.op == Op::And || n.op == Op::Or) {
            // The truth value that settles the chain: true for OR, false for AND. The first
            // operand to have it ends the walk, so later ones are not computed. The result is 0 or
            // 1, not the operand's own value.
            const bool any = n.op == Op::Or;
            for (const auto& a : n.args)
                if (truthy(eval(*a, env)) == any)
                    return std::int64_t(any);
            return std::int64_t(!any);
        }
        if (isComparison(n.op))
            return std::int64_t(holds(n.op, compare(eval(*n.args[0], env), eval(*n.args[1], env))));
        return arithmetic(n.op == Op::Add ? '+' : n.op == Op::Sub ? '-' : n.op == Op::Mul ? '*' : '/',
                          eval(*n.args[0], env), eval(*n.args[1], env));
    case Node::Kind::Call:
        return call(n, env);
    }
    return std::int64_t(0);
}

// ---------------------------------------------------------------- SQL

struct Sql {
    // Holds one ? for each entry of binds, in the same order.
    std::string text;
    std::vector<Value> binds;
};

// A lone ? is how condition() recognises a term that came down to a constant.
Sql bound(Value v)
{
    return Sql{"?", {std::move(v)}};
}

const char* sqlOp(Op op)
{
    switch (op) {
    case Op::Eq: return " = ";
    case Op::Ne: return " <> ";
    case Op::Lt: return " < ";
    case Op::Gt: return " > ";
    case Op::Le: return " <= ";
    default: return " >= ";
    }
}

// Mirrors an operator for exchanged sides, 5 < x becoming x > 5. This is not negation, so < turns
// into > and not into >=.
Op flipped(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

// Translates the terms whose SQL meaning equals the expression's exactly.
// The primary table's text columns are stored right-trimmed and declared
// NOCASE (ASCII case folding only), so:
//   numeric column  op number              -> "col" op ?
//   text column     op text                -> "col" op ? COLLATE BINARY
//   UPPER(text col) = or <> upper ASCII    -> "col" = ?   (NOCASE: an index serves)
// CLIP around a text column changes nothing, since trailing blanks never count.
// Anything else stays in the per-record check.
class Translator {
public:
    // Keeps pointers to both arguments, which must outlive it. With no row set, only constant
    // nodes may be passed to eval() with this Env.
    Translator(const Expression::Impl& impl, const std::vector<Value>& snapshot) : env_{nullptr, &impl, &snapshot} {}

    // Returns SQL that is true for the same records as the node, or nullopt when that cannot be
    // promised. The caller then has to check the term itself for each record.
    std::optional<Sql> boolean(const Node& n)
    {
        if (n.constant)
            return bound(std::int64_t(truthy(eval(n, env_))));
        if (n.kind == Node::Kind::Binary && (n.op == Op::And || n.op == Op::Or)) {
            Sql out;
            int terms = 0;
            for (const auto& a : n.args) {
                if (a->constant) {
                    // A constant AND-term that holds, or OR-term that fails, drops out.
                    if (truthy(eval(*a, env_)) == (n.op == Op::And))
                        continue;
                    // The opposite constant settles the whole chain, and the terms gathered so far
                    // are dropped: x OR 1 is 1, x AND 0 is 0.
                    return bound(std::int64_t(n.op == Op::Or));
                }
                auto s = boolean(*a);
                // One operand that cannot be translated makes the whole chain untranslatable.
                // Leaving it out would change which records an OR, or a chain under NOT, lets
                // through.
                if (!s)
                    return std::nullopt;
                append(out, *s, n.op == Op::And ? " AND " : " OR ");
                ++terms;
            }
            if (terms == 0)
                return bound(std::int64_t(n.op == Op::And));
            // Without brackets an OR chain placed inside an AND would regroup, because AND binds
            // tighter in SQL.
            if (terms > 1)
                out.text = "(" + out.text + ")";
            return out;
        }
        if (n.kind == Node::Kind::Unary && n.op == Op::Not)
            return negated(*n.args[0]);
        if (n.kind == Node::Kind::Binary && isComparison(n.op))
            return comparison(n.op, *n.args[0], *n.args[1]);
        if (auto c = column(n))
            return truth(*c, " <> ?");  // a value alone is true when not blank or not zero
        return std::nullopt;
    }

private:
    struct Column {
        const files::FieldDesc* field;
        bool upper;
    };

    // Text and binds must grow together, since each ? is matched to its value by position.
    static void append(Sql& out, Sql& term, const char* joint)
    {
        if (!out.text.empty())
            out.text += joint;
        out.text += term.text;
        out.binds.insert(out.binds.end(), term.binds.begin(), term.binds.end());
    }

    // Ignores the UPPER flag, because changing case makes no text blank or non-blank.
    static Sql truth(const Column& c, const char* test)
    {
        return Sql{files::quoteName(c.field->name) + test,
                   {c.field->isText() ? Value(std::string()) : Value(std::int64_t(0))}};
    }

    // Translates NOT n. A bare column becomes a test for blank or zero, a second NOT cancels the
    // first, and other terms are wrapped in NOT (...) if they can be translated at all.
    std::optional<Sql> negated(const Node& n)
    {
        if (auto c = column(n))
            return truth(*c, " = ?");
        if (n.kind == Node::Kind::Unary && n.op == Op::Not)
            return boolean(*n.args[0]);
        auto s = boolean(n);
        if (s)
            s->text = "NOT (" + s->text + ")";
        return s;
    }

    // Looks through nested CLIP and UPPER calls to the column inside, remembering whether UPPER
    // occurred: UPPER(CLIP(field)) gives the field with upper set. Columns of joined tables are
    // refused, and so are numeric ones inside these calls, which turn their argument into text.
    static std::optional<Column> column(const Node& n)
    {
        const Node* p = &n;
        bool upper = false, wrapped = false;
        while (p->kind == Node::Kind::Call && (p->fn == Fn::Upper || p->fn == Fn::Clip)) {
            upper = upper || p->fn == Fn::Upper;
            wrapped = true;
            p = p->args[0].get();
        }
        if (p->kind != Node::Kind::Field || p->table != 0 || (wrapped && !p->field->isText()))
            return std::nullopt;
        return Column{p->field, upper};
    }

    std::optional<Sql> comparison(Op op, const Node& a, const Node& b)
    {
        // Puts the constant on the right, so that the rest has to deal with one arrangement only.
        // Two constants do not arrive here, as boolean() has computed them already.
        if (a.constant && !b.constant)
            return comparison(flipped(op), b, a);
        if (!b.constant) {
            auto ca = column(a), cb = column(b);
            // Two columns can be compared in SQL only when both are text or both numeric and
            // neither is under UPPER.
            if (!ca || !cb || ca->upper || cb->upper || ca->field->isText() != cb->field->isText())
                return std::nullopt;
            return Sql{files::quoteName(ca->field->name) + sqlOp(op) + files::quoteName(cb->field->name) +
                           (ca->field->isText() ? " COLLATE BINARY" : ""),
                       {}};
        }
        const Value v = eval(b, env_);
        if (isBoolean(a)) {
            // A truth value is 0 or 1: see which of them the comparison keeps.
            const bool if0 = holds(op, compare(Value(std::int64_t(0)), v));
            const bool if1 = holds(op, compare(Value(std::int64_t(1)), v));
            if (if0 == if1)
                return bound(std::int64_t(if0));
            return if1 ? boolean(a) : negated(a);
        }
        const auto c = column(a);
        if (!c)
            return std::nullopt;
        const std::string col = files::quoteName(c->field->name);
        const auto* s = std::get_if<std::string>(&v);
        if (!c->field->isText()) {
            // A quoted number is bound as a number: Qty > '10' compares with 10.
            std::optional<Value> number = s ? readNumber(*s) : std::optional<Value>(v);
            if (!number)
                return std::nullopt;  // compared as text
            return Sql{col + sqlOp(op) + "?", {*number}};
        }
        if (!s)
            return std::nullopt;  // a text column against a number compares as a number when it reads as one
        // Trimmed to match the stored columns; a trailing blank in the bound text would otherwise
        // make equal texts differ.
        const std::string t(files::rtrim(*s));
        if (!c->upper)
            return Sql{col + sqlOp(op) + "? COLLATE BINARY", {t}};
        // NOCASE equals UPPER only if the constant is itself in capitals. UPPER(name) = 'Abc' can
        // never hold, yet NOCASE would find abc; and letters outside ASCII are not folded by
        // NOCASE at all.
        const bool upperAscii = std::all_of(t.begin(), t.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80 && !(ch >= 'a' && ch <= 'z');
        });
        if ((op != Op::Eq && op != Op::Ne) || !upperAscii)
            return std::nullopt;
        return Sql{col + sqlOp(op) + "?", {t}};
    }

    Env env_;
};

} // namespace

// ---------------------------------------------------------------- Expression

std::optional<Expression> Expression::parse(QStringView text, const Scope& scope, QString* error)
{
    // Reads the text into a new tree. The result is nullopt on failure, with error set if the
    // caller passed one; on success error is left untouched.
    auto impl = std::make_shared<Impl>();
    impl->scope = scope;
    try {
        Parser p(text, *impl);
        impl->root = p.parseAll();
        return Expression(std::move(impl));
    } catch (const ParseError& e) {
        if (error)
            *error = QStringLiteral("column %1: %2").arg(e.column).arg(e.what);
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("the expression cannot be read: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (error)
            *error = QStringLiteral("the expression cannot be read");
    }
    return std::nullopt;
}

Value Expression::evaluate(const files::Row& row) const
{
    // Without a snapshot, so globals are asked for anew at each evaluation.
    return eval(*impl_->root, Env{&row, impl_.get(), nullptr});
}

bool Expression::test(const files::Row& row) const
{
    return truthy(evaluate(row));
}

// Splits the filter into SQL for the database and a check for the remainder; a record belongs to
// the result only if it passes both. Values of globals are fixed at this call, so a later change
// needs a new condition.
files::Condition Expression::condition() const
{
    // Shared because the check uses it after this call has returned. One value is added for each
    // name, 0 if it is unknown, since nodes find theirs by index.
    auto snapshot = std::make_shared<std::vector<Value>>();
    for (const std::string& name : impl_->globals) {
        std::optional<Value> v = impl_->scope.global ? impl_->scope.global(name) : std::nullopt;
        snapshot->push_back(v ? *v : Value(std::int64_t(0)));
    }

    // The AND-terms, with those of bracketed AND chains among them.
    std::vector<const Node*> terms;
    // A stack of its own replaces recursion. Operands are pushed in reverse so that they come off
    // in the order written.
    std::vector<const Node*> open{impl_->root.get()};
    while (!open.empty()) {
        const Node* n = open.back();
        open.pop_back();
        if (n->kind == Node::Kind::Binary && n->op == Op::And)
            for (auto a = n->args.rbegin(); a != n->args.rend(); ++a)
                open.push_back(a->get());
        else
            terms.push_back(n);
    }

    files::Condition c;
    Translator t(*impl_, *snapshot);
    std::vector<const Node*> rest;
    for (const Node* term : terms) {
        std::optional<Sql> s = t.boolean(*term);
        if (!s) {
            rest.push_back(term);
            continue;
        }
        // A constant that is false is not skipped: it stays as a ? bound to 0, which lets no
        // record through.
        if (s->text == "?" && truthy(s->binds[0]))
            continue;  // holds for every record
        c.sql += (c.sql.empty() ? "" : " AND ") + s->text;
        c.binds.insert(c.binds.end(), s->binds.begin(), s->binds.end());
    }
    // check stays empty when SQL covers every term. Otherwise the lambda holds a share of the
    // tree, because rest contains bare pointers into it.
    if (!rest.empty())
        c.check = [impl = impl_, snapshot, rest](const files::Row& row) {
            const Env env{&row, impl.get(), snapshot.get()};
            return std::all_of(rest.begin(), rest.end(), [&](const Node* n) { return truthy(eval(*n, env)); });
        };
    return c;
}

} // namespace expr
