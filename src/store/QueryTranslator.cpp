/*
 * Turns a query of text pieces and bound parameters into one SQLite SELECT that yields the oids of
 * the matching records. dbTranslateSelect cuts the pieces into tokens, the parser builds a tree
 * from them, and the emitter walks the tree, checks types against the table descriptors and writes
 * SQL. Scopes hold the joins and the exists variable of each SELECT level, while one binding list
 * and one alias counter serve the whole statement. Faults in the query travel as exceptions inside
 * and come out as a false result with a message. dbRefreshBindings puts current parameter values
 * into an existing binding list without building the SQL again.
 */
#include "store/QueryTranslator.h"

#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "store/Query.h"
#include "store/Schema.h"

namespace {

// A type of its own, so that dbTranslateSelect catches faults in the query and lets other
// exceptions, such as a failed allocation, pass to its caller.
struct QueryError : std::runtime_error {
    explicit QueryError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

[[noreturn]] void fail(const QString& m) { throw QueryError(m); }

// ---------------------------------------------------------------------------------------------- tokens

struct Tok {
    // End is the default kind, so a default-built token serves as the end marker. Keywords have no
    // kind: they arrive as Ident and the parser tells them apart.
    enum Kind { End, Ident, Int, Real, Str, Op, Param };
    Kind kind = End;
    QString text; // Ident (as written), Op, Str (unquoted)
    qint64 i = 0;
    double r = 0;
    int param = -1; // index into the query's elements
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Each piece is read by itself, so a name, number or quoted text cannot run on into the next
// piece: "acc" followed by "Code" gives two names, not accCode.
void tokenizeText(const QString& s, std::vector<Tok>& out)
{
    int p = 0;
    const int n = int(s.size());
    while (p < n) {
        const QChar c = s[p];
        if (c.isSpace()) {
            ++p;
            continue;
        }
        Tok t;
        // A dot starts a number only when a digit follows, so ".5" is a real while the dot in
        // "category.name" stays an operator.
        if (c.isDigit() || (c == QLatin1Char('.') && p + 1 < n && s[p + 1].isDigit())) {
            int q = p;
            while (q < n && s[q].isDigit()) ++q;
            bool real = false;
            if (q < n && s[q] == QLatin1Char('.') && q + 1 < n && s[q + 1].isDigit()) {
                real = true;
                ++q;
                while (q < n && s[q].isDigit()) ++q;
            }
            if (q < n && (s[q] == QLatin1Char('e') || s[q] == QLatin1Char('E'))) {
                // The exponent is taken only if a digit follows the optional sign: "2e-3" is one
                // real, but "2e" gives the integer 2 and the name e.
                int e = q + 1;
                if (e < n && (s[e] == QLatin1Char('+') || s[e] == QLatin1Char('-'))) ++e;
                if (e < n && s[e].isDigit()) {
                    real = true;
                    q = e;
                    while (q < n && s[q].isDigit()) ++q;
                }
            }
            const QString num = s.mid(p, q - p);
            bool ok = false;
            if (real) {
                t.kind = Tok::Real;
                t.r = num.toDouble(&ok);
            } else {
                t.kind = Tok::Int;
                t.i = num.toLongLong(&ok);
            }
            // A whole number beyond 64 bits ends here: 9223372036854775807 passes,
            // 9223372036854775808 does not.
            if (!ok) fail(QStringLiteral("bad number %1").arg(num));
            p = q;
        } else if (isIdentStart(c)) {
            int q = p + 1;
            while (q < n && isIdentChar(s[q])) ++q;
            t.kind = Tok::Ident;
            t.text = s.mid(p, q - p);
            p = q;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote inside the text is written twice: 'it''s' gives it's. A backslash stands for
            // itself, which is what lets a query say escape '\'.
            const QChar quote = c;
            QString v;
            int q = p + 1;
            for (;;) {
                if (q >= n) fail(QStringLiteral("unterminated text"));
                if (s[q] == quote) {
                    if (q + 1 < n && s[q + 1] == quote) {
                        v += quote;
                        q += 2;
                        continue;
                    }
                    ++q;
                    break;
                }
                v += s[q++];
            }
            t.kind = Tok::Str;
            t.text = v;
            p = q;
        } else {
            // Two-character operators are tried first; otherwise "<=" would come out as "<" and
            // "=", and the parser would reject the second.
            static const char* const two[] = {"<=", ">=", "<>", "!=", "||", "=="};
            t.kind = Tok::Op;
            bool matched = false;
            for (const char* op : two) {
                if (p + 1 < n && s[p] == QLatin1Char(op[0]) && s[p + 1] == QLatin1Char(op[1])) {
                    t.text = QString::fromLatin1(op);
                    p += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                if (QStringLiteral("=<>+-*/()[],.:").contains(c)) {
                    t.text = QString(c);
                    ++p;
                } else {
                    fail(QStringLiteral("unexpected character '%1'").arg(c));
                }
            }
            // Both spellings are folded here, so the parser and the emitter need to know only "="
            // and "!=".
            if (t.text == QLatin1String("==")) t.text = QStringLiteral("=");
            if (t.text == QLatin1String("<>")) t.text = QStringLiteral("!=");
        }
        out.push_back(std::move(t));
    }
}

// ----------------------------------------------------------------------------------------------- tree

struct Seg {
    // childs[i].accCode is held as two segments, the first with index i and the second with none.
    QString name;
    QString index; // the exists variable in name[index], or empty
};

struct Node;
using P = std::shared_ptr<Node>;

// One node type for all kinds; the kind decides which fields mean something. op serves Cmp and
// Arith, negated serves Like, Between and IsNull, and i holds the value of IntLit and BoolLit. The
// order of kids counts: Between holds value, low and high; Like holds text, pattern and, if given,
// the escape text.
struct Node {
    enum Kind {
        Or,
        And,
        Not,
        Cmp,
        Like,
        Between,
        IsNull,
        Arith,
        Neg,
        IntLit,
        RealLit,
        StrLit,
        BoolLit,
        NullLit,
        Param,
        Path,
        Length,
        Exists
    };
    Kind kind;
    QString op;
    bool negated = false;
    std::vector<P> kids;
    qint64 i = 0;
    double r = 0;
    QString s;
    int param = -1;
    std::vector<Seg> path;
    QString var;
    explicit Node(Kind k) : kind(k) {}
};

P mk(Node::Kind k) { return std::make_shared<Node>(k); }
P mk2(Node::Kind k, const QString& op, P a, P b)
{
    P n = mk(k);
    n->op = op;
    n->kids = {std::move(a), std::move(b)};
    return n;
}

struct OrderItem {
    P expr;
    int dir = 0; // 0 unspecified, 1 asc, -1 desc
};

// Recursive descent with a method for each level of precedence, loosest first: or, and, not,
// comparison, add, multiply, unary, primary. A method starts at token p and leaves p on the first
// token it did not use.
class Parser {
public:
    // The End token closes the list. Since p is moved on only from other tokens, cur() stays in
    // range without a check.
    explicit Parser(std::vector<Tok> toks) : t(std::move(toks)) { t.push_back(Tok{}); }

    void parseQuery(P& cond, std::vector<OrderItem>& order)
    {
        // A query may consist of an order clause alone; cond then stays null and no WHERE is
        // written.
        if (!isKw("order")) cond = parseOr();
        if (acceptKw("order")) {
            if (!acceptKw("by")) fail(QStringLiteral("'by' expected after 'order'"));
            parseOrderList(order);
        }
        // Leftover tokens are an error: in "a=1 b=2" the condition ends after 1 and b is reported.
        if (cur().kind != Tok::End) fail(QStringLiteral("unexpected '%1'").arg(show(cur())));
    }

private:
    std::vector<Tok> t;
    size_t p = 0;

    const Tok& cur() const { return t[p]; }
    static QString show(const Tok& k)
    {
        switch (k.kind) {
        case Tok::End: return QStringLiteral("end");
        case Tok::Int: return QString::number(k.i);
        case Tok::Real: return QString::number(k.r);
        case Tok::Param: return QStringLiteral("parameter");
        default: return k.text;
        }
    }
    bool isKw(const char* kw, size_t at) const
    {
        return t[at].kind == Tok::Ident && t[at].text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isKw(const char* kw) const { return isKw(kw, p); }
    bool acceptKw(const char* kw)
    {
        if (!isKw(kw)) return false;
        ++p;
        return true;
    }
    bool isOp(const char* op) const { return cur().kind == Tok::Op && cur().text == QLatin1String(op); }
    bool acceptOp(const char* op)
    {
        if (!isOp(op)) return false;
        ++p;
        return true;
    }
    void expectOp(const char* op)
    {
        if (!acceptOp(op)) fail(QStringLiteral("'%1' expected, found '%2'").arg(QLatin1String(op), show(cur())));
    }
    static bool isKeyword(const QString& w)
    {
        // Kept in lower case, the form isKeyword compares with. These words are reserved: they are
        // not accepted as a field name or an exists variable, even after a dot.
        static const std::set<QString> kws = {"and",  "or",     "not",    "like", "between", "order", "by", "asc",
                                              "desc", "exists", "length", "true", "false",   "null",  "is", "escape"};
        return kws.count(w.toLower()) != 0;
    }

    void parseOrderList(std::vector<OrderItem>& out)
    {
        do {
            // A parenthesis at this point opens a group of items. A direction after the group
            // reaches just the items without their own: "(a, b asc) desc" sorts a descending and b
            // ascending.
            if (acceptOp("(")) {
                std::vector<OrderItem> inner;
                parseOrderList(inner);
                expectOp(")");
                const int dir = acceptKw("desc") ? -1 : (acceptKw("asc") ? 1 : 0);
                for (auto& it : inner) {
                    if (dir != 0 && it.dir == 0) it.dir = dir;
                    out.push_back(it);
                }
            } else {
                OrderItem it;
                it.expr = parseAdd();
                it.dir = acceptKw("desc") ? -1 : (acceptKw("asc") ? 1 : 0);
                out.push_back(it);
            }
        } while (acceptOp(","));
    }

    P parseOr()
    {
        // Both sides are read by parseAnd, so "a or b and c" becomes a or (b and c).
        P l = parseAnd();
        while (acceptKw("or")) l = mk2(Node::Or, QString(), l, parseAnd());
        return l;
    }
    P parseAnd()
    {
        P l = parseNot();
        while (acceptKw("and")) l = mk2(Node::And, QString(), l, parseNot());
        return l;
    }
    P parseNot()
    {
        // Covers a whole comparison, so "not a=1" negates a=1 and not a. The call to itself lets
        // several nots nest.
        if (acceptKw("not")) {
            P n = mk(Node::Not);
            n->kids = {parseNot()};
            return n;
        }
        return parseCmp();
    }
    P parseCmp()
    {
        P l = parseAdd();
        if (cur().kind == Tok::Op) {
            for (const char* op : {"=", "!=", "<=", ">=", "<", ">"}) {
                // Comparisons do not chain. The method returns after one operator, so in "a=b=c"
                // the second "=" is left over and reported as unexpected.
                if (isOp(op)) {
                    ++p;
                    return mk2(Node::Cmp, QString::fromLatin1(op), l, parseAdd());
                }
            }
        }
        bool neg = false;
        // Looks one token ahead before taking "not". That token exists, because p stands on a name
        // and the End token comes last.
        if (isKw("not") && (isKw("like", p + 1) || isKw("between", p + 1))) {
            ++p;
            neg = true;
        }
        if (acceptKw("like")) {
            P n = mk2(Node::Like, QString(), l, parseAdd());
            // The emitter recognises an escape text by the presence of this third kid.
            if (acceptKw("escape")) n->kids.push_back(parseAdd());
            n->negated = neg;
            return n;
        }
        if (acceptKw("between")) {
            // parseAdd stops at "and", so the first "and" belongs to the range and a later one to
            // the condition: "x between 1 and 5 and y=2" is a range joined with y=2.
            P lo = parseAdd();
            if (!acceptKw("and")) fail(QStringLiteral("'and' expected in between"));
            P hi = parseAdd();
            P n = mk(Node::Between);
            n->kids = {l, lo, hi};
            n->negated = neg;
            return n;
        }
        if (acceptKw("is")) {
            P n = mk(Node::IsNull);
            n->negated = acceptKw("not");
            if (!acceptKw("null")) fail(QStringLiteral("'null' expected after 'is'"));
            n->kids = {l};
            return n;
        }
        // A bare value is passed up as it is, which lets a bool field stand as a condition. The
        // emitter refuses other types in that place.
        return l;
    }
    P parseAdd()
    {
        // The loop builds to the left, so "a-b-c" means (a-b)-c. Joining texts with "||" has the
        // same rank as + and -.
        P l = parseMul();
        for (;;) {
            if (acceptOp("+"))
                l = mk2(Node::Arith, QStringLiteral("+"), l, parseMul());
            else if (acceptOp("-"))
                l = mk2(Node::Arith, QStringLiteral("-"), l, parseMul());
            else if (acceptOp("||"))
                l = mk2(Node::Arith, QStringLiteral("||"), l, parseMul());
            else
                return l;
        }
    }
    P parseMul()
    {
        P l = parseUnary();
        for (;;) {
            if (acceptOp("*"))
                l = mk2(Node::Arith, QStringLiteral("*"), l, parseUnary());
            else if (acceptOp("/"))
                l = mk2(Node::Arith, QStringLiteral("/"), l, parseUnary());
            else
                return l;
        }
    }
    P parseUnary()
    {
        // Tokens carry no sign, so -5 is an integer token wrapped in a Neg node here.
        if (acceptOp("-")) {
            P n = mk(Node::Neg);
            n->kids = {parseUnary()};
            return n;
        }
        if (acceptOp("+")) return parseUnary();
        return parsePrimary();
    }
    P parsePrimary()
    {
        // k refers into the token list, which does not change while parsing, so it still names the
        // starting token after p has moved on.
        const Tok& k = cur();
        switch (k.kind) {
        case Tok::Int: {
            P n = mk(Node::IntLit);
            n->i = k.i;
            ++p;
            return n;
        }
        case Tok::Real: {
            P n = mk(Node::RealLit);
            n->r = k.r;
            ++p;
            return n;
        }
        case Tok::Str: {
            P n = mk(Node::StrLit);
            n->s = k.text;
            ++p;
            return n;
        }
        case Tok::Param: {
            P n = mk(Node::Param);
            n->param = k.param;
            ++p;
            return n;
        }
        // fail does not return, so neither this case nor the end of the Op case runs on into the
        // next one.
        case Tok::End: fail(QStringLiteral("unexpected end of query"));
        case Tok::Op:
            if (acceptOp("(")) {
                P e = parseOr();
                expectOp(")");
                return e;
            }
            fail(QStringLiteral("unexpected '%1'").arg(k.text));
        case Tok::Ident: break;
        }
        if (acceptKw("true")) {
            P n = mk(Node::BoolLit);
            n->i = 1;
            return n;
        }
        if (acceptKw("false")) {
            P n = mk(Node::BoolLit);
            n->i = 0;
            return n;
        }
        if (acceptKw("null")) return mk(Node::NullLit);
        if (acceptKw("length")) {
            expectOp("(");
            P n = mk(Node::Length);
            n->kids = {parseAdd()};
            expectOp(")");
            return n;
        }
        if (acceptKw("exists")) {
            if (cur().kind != Tok::Ident || isKeyword(cur().text))
                fail(QStringLiteral("variable expected after 'exists'"));
            P n = mk(Node::Exists);
            n->var = cur().text;
            ++p;
            expectOp(":");
            // The body is a single parseNot and ends before an "and" or "or". In "exists i:
            // a[i].x=1 and y=2" the test on y stands outside the exists; parentheses around both
            // draw it in.
            n->kids = {parseNot()};
            return n;
        }
        if (isKeyword(k.text)) fail(QStringLiteral("unexpected '%1'").arg(k.text));
        P n = mk(Node::Path);
        for (;;) {
            if (cur().kind != Tok::Ident || isKeyword(cur().text)) fail(QStringLiteral("field name expected"));
            Seg seg;
            seg.name = cur().text;
            ++p;
            if (acceptOp("[")) {
                if (cur().kind != Tok::Ident || isKeyword(cur().text))
                    fail(QStringLiteral("only an exists variable may index an array"));
                seg.index = cur().text;
                ++p;
                expectOp("]");
            }
            n->path.push_back(seg);
            if (!acceptOp(".")) break;
        }
        return n;
    }
};

// --------------------------------------------------------------------------------------------- emitter

enum class Ty { Bool, Int, Real, Str, Ref, Null, Blob, Array };

// A piece of SQL with the type it is checked by. An Array value has no SQL: it names the field and
// the owner's alias, from which length() and exists build their subqueries.
struct Val {
    Val() = default;
    Val(QString s, Ty t) : sql(std::move(s)), ty(t) {}
    QString sql;
    Ty ty = Ty::Null;
    dbTableDescriptor* refTable = nullptr; // Ref: the table referred to (null: unknown)
    bool nullRef = false;                  // a null reference value
    // Array: where it lives
    QString ownerAlias;
    const dbFieldDescriptor* arrayField = nullptr;
    dbTableDescriptor* ownerTable = nullptr;
};

// Bool counts as a number because it is written and bound as 1 or 0, so a bool field may be
// compared with an integer.
bool numeric(Ty t) { return t == Ty::Bool || t == Ty::Int || t == Ty::Real; }

// Quoting lets a table or field bear a name that SQL reserves, such as order or group.
QString q(const QString& ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

// One level of SELECT: the outer selection or the subquery of one exists. Joins are kept per level
// because each belongs in the FROM of its own SELECT; parent leads outward when a variable is
// looked up.
struct Scope {
    Scope* parent = nullptr;
    QString var;                // exists variable (empty for the outer selection)
    std::vector<Seg> arrayPath; // the array the variable ranges over
    QString elemAlias;
    dbTableDescriptor* elemTable = nullptr;
    QStringList joins;
    // Keyed by "alias.field", so two uses of category.name at one level share a join.
    std::map<QString, QString> joinAlias;
};

// Keeps references to the table, the query's elements and the binding list, so all three must
// outlive it. One emitter serves one statement, since bindings and alias numbers keep growing.
class Emitter {
public:
    Emitter(dbTableDescriptor& root, const std::vector<dbQueryElement>& elems, std::vector<dbSqlBinding>& binds)
        : root(root), elems(elems), binds(binds)
    {}

    QString condition(const P& n, Scope& s)
    {
        Val v = gen(n, s);
        // A bool field or literal passes as a condition by itself; a plain number does not,
        // although SQLite would accept it.
        if (v.ty != Ty::Bool) fail(QStringLiteral("condition expected"));
        return v.sql;
    }
    QString orderItem(const OrderItem& it, Scope& s)
    {
        Val v = gen(it.expr, s);
        if (v.ty == Ty::Array) fail(QStringLiteral("cannot order by an array"));
        if (v.ty == Ty::Null) fail(QStringLiteral("cannot order by a constant"));
        // Ascending is SQL's default, so directions 0 and 1 give the same text.
        return v.sql + (it.dir < 0 ? QStringLiteral(" DESC") : QString());
    }

private:
    dbTableDescriptor& root;
    const std::vector<dbQueryElement>& elems;
    std::vector<dbSqlBinding>& binds;
    // Shared by joins, array elements and side tables at all levels, so that aliases such as j1,
    // e2 and s3 do not clash in nested SELECTs.
    int aliasSeq = 0;

    QString bind(dbSqlBinding b)
    {
        // The number is the list size after adding, so ?1 takes binds[0]. Numbered placeholders
        // keep a value tied to its place even if values are not bound in the order they appear in
        // the SQL.
        binds.push_back(std::move(b));
        return QStringLiteral("?%1").arg(binds.size());
    }

    Val gen(const P& n, Scope& s)
    {
        switch (n->kind) {
        case Node::Or:
        case Node::And: {
            Val a = gen(n->kids[0], s), b = gen(n->kids[1], s);
            if (a.ty != Ty::Bool || b.ty != Ty::Bool) fail(QStringLiteral("'and'/'or' need conditions"));
            // The parentheses preserve the shape of the tree, whatever precedence SQLite gives the
            // operators.
            return {QStringLiteral("(%1 %2 %3)")
                        .arg(a.sql, n->kind == Node::Or ? QStringLiteral("OR") : QStringLiteral("AND"), b.sql),
                    Ty::Bool};
        }
        case Node::Not: {
            Val a = gen(n->kids[0], s);
            if (a.ty != Ty::Bool) fail(QStringLiteral("'not' needs a condition"));
            return {QStringLiteral("(NOT %1)").arg(a.sql), Ty::Bool};
        }
        // C++ does not fix which argument is generated first, so either side may be bound first.
        // The numbered placeholders make both orders correct.
        case Node::Cmp: return compare(n->op, gen(n->kids[0], s), gen(n->kids[1], s));
        case Node::Like: {
            Val a = gen(n->kids[0], s), b = gen(n->kids[1], s);
            if (a.ty != Ty::Str || b.ty != Ty::Str) fail(QStringLiteral("'like' needs texts"));
            QString escape;
            if (n->kids.size() > 2) {
                Val e = gen(n->kids[2], s);
                if (e.ty != Ty::Str) fail(QStringLiteral("'escape' needs a text"));
                escape = QStringLiteral(" ESCAPE ") + e.sql;
            }
            return {QStringLiteral("(%1 %2LIKE %3%4)")
                        .arg(a.sql, n->negated ? QStringLiteral("NOT ") : QString(), b.sql, escape),
                    Ty::Bool};
        }
        case Node::Between: {
            Val x = gen(n->kids[0], s), lo = gen(n->kids[1], s), hi = gen(n->kids[2], s);
            // The bounds follow the rules of a comparison: a date, being a real here, may lie
            // between numbers but not between texts.
            checkComparable(x, lo);
            checkComparable(x, hi);
            return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                        .arg(x.sql, n->negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql),
                    Ty::Bool};
        }
        case Node::IsNull: {
            Val x = gen(n->kids[0], s);
            if (x.ty == Ty::Array) fail(QStringLiteral("an array is never null"));
            return {QStringLiteral("(%1 IS %2NULL)").arg(x.sql, n->negated ? QStringLiteral("NOT ") : QString()),
                    Ty::Bool};
        }
        case Node::Arith: {
            Val a = gen(n->kids[0], s), b = gen(n->kids[1], s);
            if (n->op == QLatin1String("||")) {
                if (a.ty != Ty::Str || b.ty != Ty::Str) fail(QStringLiteral("'||' needs texts"));
                return {QStringLiteral("(%1 || %2)").arg(a.sql, b.sql), Ty::Str};
            }
            if (!numeric(a.ty) || !numeric(b.ty)) fail(QStringLiteral("arithmetic needs numbers"));
            const Ty t = (a.ty == Ty::Real || b.ty == Ty::Real) ? Ty::Real : Ty::Int;
            return {QStringLiteral("(%1 %2 %3)").arg(a.sql, n->op, b.sql), t};
        }
        case Node::Neg: {
            Val a = gen(n->kids[0], s);
            if (!numeric(a.ty)) fail(QStringLiteral("'-' needs a number"));
            // The parentheses also keep two signs apart: --a becomes (-(-a)), whereas a bare "--"
            // would begin a comment in SQL.
            return {QStringLiteral("(-%1)").arg(a.sql), a.ty == Ty::Real ? Ty::Real : Ty::Int};
        }
        case Node::IntLit: return {QString::number(n->i), Ty::Int};
        case Node::RealLit: return {QString::number(n->r, 'g', 17), Ty::Real};
        case Node::StrLit: {
            // Literal texts are bound as well, so quotes within them need no escaping in the SQL.
            dbSqlBinding b;
            b.type = dbSqlBinding::Text;
            b.s = n->s;
            return {bind(b), Ty::Str};
        }
        case Node::BoolLit: return {n->i ? QStringLiteral("1") : QStringLiteral("0"), Ty::Bool};
        case Node::NullLit: {
            Val v{QStringLiteral("NULL"), Ty::Null};
            // Lets compare() treat the word null like a reference with oid 0 and write an IS test.
            v.nullRef = true;
            return v;
        }
        case Node::Param: return param(n->param);
        case Node::Path: return path(n->path, s);
        case Node::Length: {
            Val a = gen(n->kids[0], s);
            // SQLite's length() counts characters in a text and bytes in a blob. For an array the
            // rows are counted by a subquery instead.
            if (a.ty == Ty::Str || a.ty == Ty::Blob) return {QStringLiteral("length(%1)").arg(a.sql), Ty::Int};
            if (a.ty != Ty::Array) fail(QStringLiteral("length() needs an array or a text"));
            return {arrayCount(a), Ty::Int};
        }
        case Node::Exists: return exists(n, s);
        }
        fail(QStringLiteral("bad query"));
    }

    Val param(int element)
    {
        const dbQueryElement& e = elems[size_t(element)];
        dbSqlBinding b;
        // Remembers the element the value came from, so that dbRefreshBindings can read it again.
        b.element = element;
        switch (e.kind) {
        case dbQueryElement::Int:
            b.type = dbSqlBinding::Int;
            b.i = e.intNow();
            return {bind(b), Ty::Int};
        case dbQueryElement::Bool:
            b.type = dbSqlBinding::Int;
            b.i = e.intNow();
            return {bind(b), Ty::Bool};
        case dbQueryElement::Real:
            b.type = dbSqlBinding::Real;
            b.r = e.realNow();
            return {bind(b), Ty::Real};
        case dbQueryElement::String:
            b.type = dbSqlBinding::Text;
            b.s = e.text;
            return {bind(b), Ty::Str};
        case dbQueryElement::Reference: {
            const oid_t oid = e.oidNow();
            Val v;
            v.ty = Ty::Ref;
            v.refTable = e.refTable ? &e.refTable() : nullptr;
            // Oid 0 is the null reference. It goes into the SQL as NULL and adds no binding, so
            // the placeholders after it are numbered one lower than with a set reference.
            if (oid == 0) {
                v.sql = QStringLiteral("NULL");
                v.nullRef = true;
            } else {
                b.type = dbSqlBinding::Int;
                b.i = oid;
                v.sql = bind(b);
            }
            return v;
        }
        case dbQueryElement::Text: break;
        }
        fail(QStringLiteral("bad parameter"));
    }

    void checkComparable(const Val& a, const Val& b)
    {
        // Null may be compared with any type but an array; compare() has its own form for it.
        if (a.ty == Ty::Null || b.ty == Ty::Null) {
            if (a.ty == Ty::Array || b.ty == Ty::Array) fail(QStringLiteral("cannot compare an array"));
            return;
        }
        if (numeric(a.ty) && numeric(b.ty)) return;
        if (a.ty == Ty::Str && b.ty == Ty::Str) return;
        if (a.ty == Ty::Ref && b.ty == Ty::Ref) {
            // Descriptors are compared by address, which relies on one descriptor object for each
            // table. If either table is unknown, the comparison is let through.
            if (a.refTable && b.refTable && a.refTable != b.refTable)
                fail(QStringLiteral("reference to %1 compared with reference to %2")
                         .arg(a.refTable->name, b.refTable->name));
            return;
        }
        // Text against number, reference against integer and blob against blob all end here.
        fail(QStringLiteral("type mismatch"));
    }

    Val compare(QString op, const Val& a, const Val& b)
    {
        checkComparable(a, b);
        if (op == QLatin1String("=") || op == QLatin1String("!=")) {
            const bool eq = op == QLatin1String("=");
            // In SQL "x = NULL" is never true, so a null side becomes an IS test: "category =
            // null" gives (t0."category" IS NULL). With null on both sides the answer is already
            // known and a constant is written.
            if (a.nullRef || b.nullRef) {
                const Val& x = a.nullRef ? b : a;
                if (x.nullRef) return {eq ? QStringLiteral("1") : QStringLiteral("0"), Ty::Bool};
                return {QStringLiteral("(%1 IS %2NULL)").arg(x.sql, eq ? QString() : QStringLiteral("NOT ")), Ty::Bool};
            }
            // Two reference columns may both be null, and "=" would then yield NULL and not a
            // match; IS treats two nulls as equal. A bound oid is not null, so it takes the plain
            // operator below.
            if (a.ty == Ty::Ref && b.ty == Ty::Ref && (isColumnish(a) && isColumnish(b)))
                return {QStringLiteral("(%1 IS %2%3)").arg(a.sql, eq ? QString() : QStringLiteral("NOT "), b.sql),
                        Ty::Bool};
        }
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), Ty::Bool};
    }
    // Judges by the text alone: a bound value begins with '?', a column with its alias.
    static bool isColumnish(const Val& v) { return !v.sql.startsWith(QLatin1Char('?')); }

    // Joins the record that reference field f of alias refers to (once per scope).
    QString join(Scope& s, const QString& alias, const dbFieldDescriptor& f)
    {
        // The alias is part of the key because one field name can be reached through different
        // records: t0.category and j1.category need a join each.
        const QString key = alias + QLatin1Char('.') + f.name;
        auto it = s.joinAlias.find(key);
        if (it != s.joinAlias.end()) return it->second;
        const QString a = QStringLiteral("j%1").arg(++aliasSeq);
        // A LEFT JOIN keeps records whose reference is null and reads their joined fields as NULL.
        // An inner join would drop them even where another part of the condition matches, as in
        // "a=1 or category.name='x'".
        s.joins << QStringLiteral("LEFT JOIN %1 %2 ON %2.oid = %3.%4").arg(q(f.refTable().name), a, alias, q(f.name));
        s.joinAlias[key] = a;
        return a;
    }

    static Scope* findVar(Scope& s, const QString& var)
    {
        // Searches from the innermost level outward, so an inner variable hides an outer one of
        // the same name.
        for (Scope* c = &s; c; c = c->parent)
            if (!c->var.isEmpty() && c->var == var) return c;
        return nullptr;
    }

    static bool samePath(const std::vector<Seg>& a, const std::vector<Seg>& b, size_t count)
    {
        if (a.size() < count || b.size() < count) return false;
        for (size_t i = 0; i < count; ++i)
            if (a[i].name != b[i].name || a[i].index != b[i].index) return false;
        return true;
    }

    Val path(const std::vector<Seg>& segs, Scope& s)
    {
        // Without an exists variable the path starts at the selected record. For
        // "supplier.category.name" the second loop joins supplier as j1 and category as j2, then
        // returns j2."name".
        QString alias = QStringLiteral("t0");
        dbTableDescriptor* tbl = &root;
        size_t i = 0;
        // A path through an exists variable starts at the array element.
        for (size_t k = 0; k < segs.size(); ++k) {
            if (segs[k].index.isEmpty()) continue;
            Scope* vs = findVar(s, segs[k].index);
            if (!vs) fail(QStringLiteral("unknown variable %1").arg(segs[k].index));
            // A variable belongs to the array it was opened on. If i ranges over a[i], then b[i]
            // is refused, because the alias stands for an element of a.
            if (vs->arrayPath.size() != k + 1 || !samePath(segs, vs->arrayPath, k + 1))
                fail(QStringLiteral("variable %1 ranges over another array").arg(segs[k].index));
            alias = vs->elemAlias;
            tbl = vs->elemTable;
            i = k + 1;
            break;
        }
        if (i == segs.size()) { // the element itself: a reference to it
            Val v{alias + QStringLiteral(".oid"), Ty::Ref};
            v.refTable = tbl;
            return v;
        }
        for (; i < segs.size(); ++i) {
            const Seg& seg = segs[i];
            if (!seg.index.isEmpty()) fail(QStringLiteral("unexpected index on %1").arg(seg.name));
            const dbFieldDescriptor* f = tbl->find(seg.name);
            if (!f) fail(QStringLiteral("no field %1 in %2").arg(seg.name, tbl->name));
            const bool last = i + 1 == segs.size();
            const QString col = alias + QLatin1Char('.') + q(f->name);
            switch (f->kind) {
            case dbFieldKind::Reference:
                // A path that ends in a reference gives the stored oid and needs no join; only
                // going on into the referenced record adds one.
                if (last) {
                    Val v{col, Ty::Ref};
                    v.refTable = &f->refTable();
                    return v;
                }
                alias = join(s, alias, *f);
                tbl = &f->refTable();
                // Continues the for loop, not the switch: the next name is looked up in the joined
                // table.
                continue;
            case dbFieldKind::Date: {
                if (last) return {col, Ty::Real};
                // One component may follow a date and it must close the path: dueDate.year passes,
                // dueDate.year.x does not.
                if (i + 2 != segs.size()) fail(QStringLiteral("bad date path"));
                return dateComponent(col, segs[i + 1].name);
            }
            case dbFieldKind::OwnerArray:
            case dbFieldKind::RefArray: {
                if (!last) fail(QStringLiteral("array %1 needs an index variable").arg(f->name));
                Val v{QString(), Ty::Array};
                v.ownerAlias = alias;
                v.arrayField = f;
                v.ownerTable = tbl;
                return v;
            }
            default:
                if (!last) fail(QStringLiteral("%1 has no components").arg(f->name));
                return {col, scalarType(f->kind)};
            }
        }
        fail(QStringLiteral("bad path"));
    }

    static Ty scalarType(dbFieldKind k)
    {
        switch (k) {
        case dbFieldKind::Bool: return Ty::Bool;
        case dbFieldKind::Real4:
        case dbFieldKind::Real8: return Ty::Real;
        case dbFieldKind::String: return Ty::Str;
        case dbFieldKind::ByteArray: return Ty::Blob;
        // path() has already dealt with references, dates and arrays, so the kinds left over are
        // treated as integers.
        default: return Ty::Int;
        }
    }

    static Val dateComponent(const QString& col, const QString& comp)
    {
        // Shifts the stored day number to the Julian day number that strftime takes: 2.25 becomes
        // 2415020.75.
        const QString jd = QStringLiteral("(%1 + 2415018.5)").arg(col);
        auto part = [&](const char* fmt) {
            // strftime returns text. The cast makes "07" compare as the number 7.
            return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(fmt), jd);
        };
        if (comp == QLatin1String("stamp")) return {col, Ty::Real};
        if (comp == QLatin1String("year")) return {part("%Y"), Ty::Int};
        if (comp == QLatin1String("month")) return {part("%m"), Ty::Int};
        if (comp == QLatin1String("day")) return {part("%d"), Ty::Int};
        if (comp == QLatin1String("hour")) return {part("%H"), Ty::Int};
        if (comp == QLatin1String("minute")) return {part("%M"), Ty::Int};
        if (comp == QLatin1String("second")) return {part("%S"), Ty::Int};
        // %w counts from 0 for Sunday, so the result runs from 1 for Sunday to 7 for Saturday.
        if (comp == QLatin1String("dayOfWeek")) return {QStringLiteral("(%1 + 1)").arg(part("%w")), Ty::Int};
        if (comp == QLatin1String("dayOfYear")) {
            // The day number plus the time of day, rounded half to even (noon of an odd day counts as the next).
            const QString day = part("%j");
            // The fraction above the next lower whole number. CAST cuts toward zero, so a negative
            // value needs the added 1: -1.25 gives -0.25 + 1 = 0.75, while 3.25 gives 0.25.
            const QString frac = QStringLiteral("(%1 - CAST(%1 AS INTEGER) + (%1 < CAST(%1 AS INTEGER)))").arg(col);
            // Day 45 at noon gives 46, day 46 at noon stays 46, and day 46 at 18:00 gives 47.
            return {QStringLiteral("(%1 + (CASE WHEN %2 > 0.5 OR (%2 = 0.5 AND %1 % 2 = 1) THEN 1 ELSE 0 END))")
                        .arg(day, frac),
                    Ty::Int};
        }
        fail(QStringLiteral("a date has no component %1").arg(comp));
    }

    QString arrayCount(const Val& a)
    {
        const dbFieldDescriptor& f = *a.arrayField;
        // Elements of an owner array are records that point back through the inverse field; those
        // of a reference array are rows of a side table holding the owner's oid. Either count is
        // tied to the owner's alias, so an owner missing after a LEFT JOIN counts 0.
        if (f.kind == dbFieldKind::OwnerArray)
            return QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 = %3.oid)")
                .arg(q(f.refTable().name), q(f.inverse), a.ownerAlias);
        return QStringLiteral("(SELECT count(*) FROM %1 WHERE owner = %2.oid)")
            .arg(q(a.ownerTable->sideTable(f)), a.ownerAlias);
    }

    // The first path in the tree indexed by var: the array the variable ranges over.
    static const std::vector<Seg>* findIndexed(const P& n, const QString& var)
    {
        if (n->kind == Node::Path) {
            for (const Seg& seg : n->path)
                if (seg.index == var) return &n->path;
        }
        // Only this branch is given up; the search goes on in the kids next to it.
        if (n->kind == Node::Exists && n->var == var) return nullptr; // shadowed
        for (const P& k : n->kids)
            if (const auto* r = findIndexed(k, var)) return r;
        return nullptr;
    }

    Val exists(const P& n, Scope& s)
    {
        // The syntax does not say what the variable ranges over, so its first use in the body
        // decides: "exists i: childs[i].accCode='x'" ranges over childs. Without such a use there
        // is no array, which is an error.
        const std::vector<Seg>* indexed = findIndexed(n->kids[0], n->var);
        if (!indexed) fail(QStringLiteral("exists %1: no array indexed by %1").arg(n->var));
        size_t k = 0;
        while ((*indexed)[k].index != n->var) ++k;
        // arrayPath keeps the index, because path() later checks uses of the variable against it.
        // owner is the same route with the last index taken off, so that path() returns the array
        // itself.
        std::vector<Seg> arrayPath(indexed->begin(), indexed->begin() + long(k) + 1);
        std::vector<Seg> owner(arrayPath.begin(), arrayPath.end() - 1);
        owner.push_back(Seg{arrayPath.back().name, QString()});
        // Resolved in the surrounding scope: joins on the way to the array go into the outer
        // SELECT, and the subquery's link can refer to the owner's alias there.
        Val arr = path(owner, s);
        if (arr.ty != Ty::Array) fail(QStringLiteral("%1 is not an array").arg(arrayPath.back().name));
        const dbFieldDescriptor& f = *arr.arrayField;

        Scope inner;
        inner.parent = &s;
        inner.var = n->var;
        inner.arrayPath = arrayPath;
        inner.elemAlias = QStringLiteral("e%1").arg(++aliasSeq);
        inner.elemTable = &f.refTable();
        QString from, link;
        if (f.kind == dbFieldKind::OwnerArray) {
            from = QStringLiteral("%1 %2").arg(q(inner.elemTable->name), inner.elemAlias);
            link = QStringLiteral("%1.%2 = %3.oid").arg(inner.elemAlias, q(f.inverse), arr.ownerAlias);
        } else {
            // A side table pairs owner and child oids, so the element is reached by a join on
            // child. If the element became e1, the side table becomes s2.
            const QString side = QStringLiteral("s%1").arg(++aliasSeq);
            from = QStringLiteral("%1 %2 JOIN %3 %4 ON %4.oid = %2.child")
                       .arg(q(arr.ownerTable->sideTable(f)), side, q(inner.elemTable->name), inner.elemAlias);
            link = QStringLiteral("%1.owner = %2.oid").arg(side, arr.ownerAlias);
        }
        // Must run before inner.joins is read, because generating the body is what fills that
        // list.
        const QString cond = condition(n->kids[0], inner);
        const QString joins = inner.joins.isEmpty() ? QString() : QLatin1Char(' ') + inner.joins.join(QLatin1Char(' '));
        return {QStringLiteral("EXISTS (SELECT 1 FROM %1%2 WHERE %3 AND %4)").arg(from, joins, link, cond), Ty::Bool};
    }
};

} // namespace

// For a table Customer whose reference category leads to CustomerCategory, "category.name=", a
// text and "order by name desc" give: SELECT t0.oid FROM "Customer" t0 LEFT JOIN
// "CustomerCategory" j1 ON j1.oid = t0."category" WHERE (j1."name" = ?1) ORDER BY t0."name" DESC,
// t0.oid.
bool dbTranslateSelect(dbTableDescriptor& table, const dbQuery* query, dbTranslation& out, QString& error)
{
    // Emptied here and again on failure, so the caller does not receive half-built bindings. error
    // is written only on failure.
    out = dbTranslation();
    try {
        std::vector<Tok> toks;
        if (query) {
            const auto& elems = query->elements();
            for (size_t i = 0; i < elems.size(); ++i) {
                if (elems[i].kind == dbQueryElement::Text) {
                    tokenizeText(elems[i].text, toks);
                } else {
                    Tok t;
                    t.kind = Tok::Param;
                    // Just the position goes into the token; the value is read when the emitter
                    // reaches it.
                    t.param = int(i);
                    toks.push_back(t);
                }
            }
        }
        P cond;
        std::vector<OrderItem> order;
        // A null query or blank text yields no tokens and thus no condition, which selects all
        // records of the table.
        if (!toks.empty()) Parser(toks).parseQuery(cond, order);

        // The emitter keeps a reference to the element list, so a null query needs an empty list
        // that outlives the call.
        static const std::vector<dbQueryElement> none;
        Emitter em(table, query ? query->elements() : none, out.binds);
        Scope outer;
        QString where;
        if (cond) where = em.condition(cond, outer);
        QStringList orderBy;
        // Order items use the same scope as the condition and so reuse its joins.
        for (const auto& it : order) orderBy << em.orderItem(it, outer);
        // Ending on the oid gives records with equal keys a fixed order; without an order clause
        // the result is sorted by oid alone.
        orderBy << QStringLiteral("t0.oid");

        QString sql = QStringLiteral("SELECT t0.oid FROM %1 t0").arg(q(table.name));
        // Read only now, since the condition and the order items may both have added joins.
        if (!outer.joins.isEmpty()) sql += QLatin1Char(' ') + outer.joins.join(QLatin1Char(' '));
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
        sql += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
        out.sql = sql;
        return true;
    } catch (const QueryError& e) {
        error = QString::fromStdString(e.what());
        out = dbTranslation();
        return false;
    }
}

// Describes a query by its texts and the kinds of its parameters, leaving their values out, so
// that the same query run with another number keeps its shape.
QString dbQueryShape(const dbQuery* query)
{
    QString shape;
    if (!query) return shape;
    for (const auto& e : query->elements()) {
        switch (e.kind) {
        case dbQueryElement::Text:
            // Marks where a piece begins: "acc" followed by "Code" must not look like "accCode",
            // as the two are tokenized differently.
            shape += QChar(u'\x01');
            shape += e.text;
            break;
        case dbQueryElement::Int: shape += QLatin1String("\x02i"); break;
        case dbQueryElement::Bool: shape += QLatin1String("\x02b"); break;
        case dbQueryElement::Real: shape += QLatin1String("\x02r"); break;
        case dbQueryElement::String: shape += QLatin1String("\x02s"); break;
        case dbQueryElement::Reference:
            // A null reference is written as NULL, not bound: it is a shape of its own.
            shape += QLatin1String(e.oidNow() == 0 ? "\x02n" : "\x02R");
            // The table takes part because translation checks it in comparisons. It is written as
            // a function address, so a shape has meaning only within the running process.
            shape += QString::number(quintptr(e.refTable), 16);
            break;
        }
    }
    return shape;
}

// Overwrites values in place and leaves types and order alone. The query must therefore be built
// like the one that was translated, with the same kind of parameter at each element index.
void dbRefreshBindings(const dbQuery* query, std::vector<dbSqlBinding>& binds)
{
    for (auto& b : binds) {
        // A binding with no parameter behind it keeps the value it was given in translation.
        if (b.element < 0) continue;
        const dbQueryElement& e = query->elements()[size_t(b.element)];
        switch (e.kind) {
        case dbQueryElement::Int:
        case dbQueryElement::Bool: b.i = e.intNow(); break;
        case dbQueryElement::Real: b.r = e.realNow(); break;
        case dbQueryElement::String: b.s = e.text; break;
        // A reference is in the list only if it was set when translated. If it has become null
        // since, the SQL needs an IS NULL test in place of a bound oid, so the query has to be
        // translated again.
        case dbQueryElement::Reference: b.i = e.oidNow(); break;
        case dbQueryElement::Text: break;
        }
    }
}
