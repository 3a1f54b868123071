#pragma once

#include "platform/files/Table.h"
#include "platform/files/View.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Filter expressions of lists, queries and reports, as their texts are written:
//
//   (Inv:Date>=Glo:StartDate and Inv:Date<=Glo:EndDate) and ~Inv:Quotes
//   UPPER(CUS:CustomerNo) = UPPER(GLO:CustomerNo) AND (Clip(FIN:DisplayPaymentTerms)<>'CREDIT')
//
// Names: PRE:Field of the scope's tables (without regard to case); any other
// name (GLO:StartDate, SET:HidePaidInvoices, ST::TagUsr) through the scope's
// globals. Literals: 'text' ('' for a quote), 12, 0.01, bare pictures (@d2) as
// arguments. Operators, loosest first: OR; AND; = <> < > <= >= (=< and => too);
// + -; * /; unary NOT ~ - +. NOT binds tighter than a comparison, as in the
// lists' paid rule "~Inv:AmountOwed<=0". Functions: UPPER CLIP LEFT SUB
// INSTRING LEN INT ABS ROUND TODAY DATE YEAR MONTH DAY MATCH INRANGE INLIST NULL
// FORMAT DEFORMAT.
//
// Values: text trailing blanks never matter; text compares case-sensitively
// (filters use UPPER to ignore case); a text compared with a number compares as
// a number when it reads as one (a blank text reads as 0, so "Cus:Date<>''"
// means "has a date"), else as text; a text is true when not blank, a number
// when not 0.
namespace expr {

// The names an expression may use: the fields of a primary table and of joined
// tables (in the order of the view's joins) by their prefixes, and globals.
struct Scope {
    const files::TableDesc* primary = nullptr;
    std::vector<const files::TableDesc*> joined;
    // The value of a name as the text writes it (match it without regard to
    // case); nullopt: no such name. A date is its day number.
    std::function<std::optional<files::Value>(std::string_view name)> global;
    // Per joined table, the fields its records carry (a join that reads a few);
    // none, or no entry: every field. Others are refused: they would read blank.
    std::vector<std::vector<std::string>> joinedFields;
};

class Expression {
public:
    // The parsed text, or nullopt with the place and reason in *error
    // ("column 12: ')' expected"). Names are resolved here; globals are asked
    // only whether they exist.
    static std::optional<Expression> parse(QStringView text, const Scope& scope, QString* error);

    // Per record; globals are read at each call.
    files::Value evaluate(const files::Row& row) const;
    bool test(const files::Row& row) const;

    // The filter for a view of the primary table: the AND-terms whose SQL
    // meaning is exactly the expression's, with every value bound, and a check
    // per record for the rest. Globals are read once, now, for both parts.
    files::Condition condition() const;

    struct Impl;

private:
    explicit Expression(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

} // namespace expr
