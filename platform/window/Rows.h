#pragma once

// The rows of a control table as a form's table writes them:
// `using namespace window::rows;` then `entry("Name:", "Company", "@s40")`.

#include "platform/window/Controls.h"

namespace window::rows {

// An entry shown through its picture; Kind::Number and Kind::Date read it back as a number.
inline Control entry(const QString& prompt, const QString& field, const QString& picture = {}, unsigned flags = 0,
                     Kind kind = Kind::Text)
{
    return {{}, {}, kind, field, prompt, picture, {}, flags};
}
inline Control number(const QString& prompt, const QString& field, const QString& picture = {}, unsigned flags = 0)
{
    return entry(prompt, field, picture, flags, Kind::Number);
}
inline Control date(const QString& prompt, const QString& field, const QString& picture, unsigned flags = 0)
{
    return entry(prompt, field, picture, flags, Kind::Date);
}
// A check box bound to a number field: checked is 1.
inline Control check(const QString& caption, const QString& field, unsigned flags = 0)
{
    return {{}, {}, Kind::Check, field, caption, {}, {}, flags};
}
// A check box over a text field: the mark ("D") when checked, blank when not.
inline Control checkMark(const QString& caption, const QString& field, const QString& mark, unsigned flags = 0)
{
    return {{}, {}, Kind::Check, field, caption, {}, {}, flags, textItems({mark})};
}
// A drop list of fixed texts, each storing itself.
inline Control choice(const QString& prompt, const QString& field, const QStringList& items, unsigned flags = 0)
{
    return {{}, {}, Kind::Choice, field, prompt, {}, {}, flags, textItems(items)};
}
inline Control button(const QString& caption, const QString& name, const QString& tip = {})
{
    Control c{{}, {}, Kind::Button, {}, caption, {}, name};
    c.tip = tip;
    return c;
}
// A figure shown, never typed: a field through its picture; without a field
// (named()), a value of the form's own that Form::show() puts there.
inline Control display(const QString& prompt, const QString& field, const QString& picture = {})
{
    return {{}, {}, Kind::Display, field, prompt, picture};
}
// A fixed caption by its object name (a sign, a mark); the rules may change its text.
inline Control label(const QString& name, const QString& text)
{
    return {{}, {}, Kind::Display, {}, text, {}, name, flag::Caption};
}
// The control under another object name than its field's.
inline Control named(const QString& name, Control c)
{
    c.name = name;
    return c;
}
// The row, on a page and in a group.
inline Control at(const QString& page, const QString& group, Control c)
{
    c.page = page;
    c.group = group;
    return c;
}

} // namespace window::rows
