#pragma once

#include "platform/files/Types.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// How the expression language treats values; shared by evaluation and by the
// translation into SQL, which must agree with it exactly.
namespace expr {

// A text that reads as a number: blanks around it, an optional sign, digits
// with an optional decimal point. A blank text reads as 0.
std::optional<files::Value> readNumber(std::string_view s);
// Numbers stay, texts read as numbers (0 when they do not).
files::Value toNumber(const files::Value& v);
// Numbers in their plain text (12.5, -3).
std::string text(const files::Value& v);
// A number when not 0, a text when not blank.
bool truthy(const files::Value& v);
// Texts by their bytes without trailing blanks; numbers by value; a text
// against a number as numbers when the text reads as one, else as texts.
int compare(const files::Value& a, const files::Value& b);

files::Value negate(const files::Value& v);
// op is one of + - * /; whole numbers stay whole until they overflow; a
// division gives a real, and 0 when dividing by 0.
files::Value arithmetic(char op, const files::Value& a, const files::Value& b);

std::u32string chars(std::string_view utf8Text);
std::string utf8(std::u32string_view chars);

// Capitals letter by letter. A letter outside ASCII never turns into an ASCII
// one (dotless i, long s), so a capitalised text is pure ASCII exactly when the
// text was, and then matches it as NOCASE does.
std::string upper(std::string_view s);
// '*' any run of characters, '?' any one; trailing blanks never count.
bool wildcardMatch(std::string_view s, std::string_view pattern);
// The four-character sound code of a word (Robert, Rupert: R163).
std::string soundex(std::string_view s);

// A text as one literal of the language, which SQL writes the same way: in
// single quotes, each quote inside doubled. The only way a value goes into a
// filter text.
QString literal(const QString& text);
// The value of a text that is exactly one literal ('it''s' gives it's);
// nullopt for anything else, such as 'x' OR 'y', which must go in quoted whole.
std::optional<QString> literalValue(const QString& text);

} // namespace expr
