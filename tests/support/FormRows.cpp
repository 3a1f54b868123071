/*
 * Opens a form as its FormRows describes it, types into its rows, and checks what was saved, what
 * is shown again, which blanks are refused and which help page F1 brings. The rows come from the
 * form's own built control list, so a new row is covered without a change here. typeInto notes a
 * Typed for a row it filled; the first test compares these with the stored record and then, after
 * reopening, with the screen.
 */
#include "tests/support/FormRows.h"

#include "platform/help/HelpWindow.h"
#include "tests/support/HelpWords.h"
#include "platform/picture/Picture.h"
#include "tests/support/Operator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace testing_support {

// Becomes part of the test's name, so it must be unique among the forms and hold just letters,
// digits and underscores.
std::string formName(const testing::TestParamInfo<FormRows>& info)
{
    return info.param.name;
}

void PrintTo(const FormRows& form, std::ostream* os)
{
    *os << form.name;
}

FormProgram::~FormProgram()
{
    runtime::Runtime::get().closeAll();
    settle();
}

window::Form* FormProgram::changeThrough(const char* name)
{
    lists::ListFrame* list = open(name);
    if (!list)
        return nullptr;
    settle();
    QTest::mouseClick(list->button(QStringLiteral("Change")), Qt::LeftButton);
    return shownForm<window::Form>();
}

namespace {

using window::Kind;

// A row as it was typed into: what its field must hold and what it showed once left.
struct Typed {
    QString name;
    // Read after the form is gone, so it must belong to a table description that outlives the
    // form.
    const files::FieldDesc* desc;
    files::Value stored;
    QString shown;
};

QString nameOf(const window::Control& row)
{
    return row.name.isEmpty() ? window::controlName(row.field) : row.name;
}

bool typable(const window::Control& row)
{
    switch (row.kind) {
    case Kind::Text:
    case Kind::Number:
    case Kind::Date:
    case Kind::Check:
    case Kind::Choice:
        return !row.field.isEmpty();
    default:
        return false;
    }
}

// The control is the operator's to change now.
bool open(QWidget* w)
{
    if (!w || !shown(w) || !w->isEnabled())
        return false;
    auto* e = qobject_cast<QLineEdit*>(w);
    // A line edit that is read-only or can't take the focus counts as closed, even though it is
    // enabled.
    return !e || (!e->isReadOnly() && e->focusPolicy() != Qt::NoFocus);
}

// The longest text that fits: a ZText keeps one place for its closing zero, and an @s picture may
// allow less. With width 31 and picture @s20b it is the smaller of 30 and 20, so 20.
int textLength(const window::Control& row, const files::FieldDesc& d)
{
    int n = d.type == files::FieldType::ZText ? d.width - 1 : d.width;
    if (row.picture.startsWith("@s", Qt::CaseInsensitive))
        n = std::min(n, row.picture.mid(2).remove(QChar('b'), Qt::CaseInsensitive).toInt());
    return n;
}

// Types a value of its own into the row; false when the row was left alone.
bool typeInto(window::Form* form, const window::Control& row, int i, std::vector<Typed>& out)
{
    const QString name = nameOf(row);
    QWidget* w = form->control(name);
    // The field is looked up without its prefix: what follows the colon is taken, or the whole
    // name when there is no colon.
    const files::FieldDesc* d = form->table().field(row.field.mid(row.field.indexOf(':') + 1).toStdString());
    if (!d || !open(w))
        return false;
    Typed t{name, d, {}, {}};
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QString text;
        if (d->isText()) {
            // Before the letters and digits: a list in this key's order still shows it first.
            text = QStringLiteral("!R%1").arg(i).left(textLength(row, *d));
            t.stored = files::Value(text.toStdString());
        } else if (row.kind == Kind::Date) {
            // The row number sets the days apart, 81003 for the third row tried, so two date rows
            // stored in each other's place are noticed.
            const std::int32_t day = 81000 + i;
            text = picture::format(row.picture, day).trimmed();
            t.stored = files::Value(std::int64_t(day));
        } else {
            // Runs from 2 to 8, a single digit that suits narrow fields: row 6 gives 8, row 7
            // starts again at 2.
            const int n = 2 + i % 7;
            text = QString::number(n);
            t.stored = files::Value(double(n));
        }
        if (text.isEmpty())
            return false;
        type(form, name.toLatin1().constData(), text);
        // Read back rather than taken from text, as the field may show the value in its own
        // picture.
        t.shown = e->text();
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        const bool was = box->isChecked();
        click(box);
        settle();
        t.stored = files::Value(std::int64_t(was ? 0 : 1));
        t.shown = was ? QStringLiteral("clear") : QStringLiteral("checked");
    } else if (auto* drop = qobject_cast<QComboBox*>(w)) {
        if (row.items.size() < 2)
            return false;
        // The entry after the current one, going round at the end: of three, index 2 leads to 0,
        // and so does -1 when nothing is chosen.
        const std::size_t k = std::size_t(drop->currentIndex() + 1) % row.items.size();
        type(form, name.toLatin1().constData(), row.items[k].text);
        t.stored = row.items[k].value;
        t.shown = row.items[k].text;
    } else {
        return false;
    }
    out.push_back(t);
    return true;
}

QString shownNow(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? QStringLiteral("checked") : QStringLiteral("clear");
    if (auto* drop = qobject_cast<QComboBox*>(w))
        return drop->currentText();
    return {};
}

bool same(const files::FieldDesc& d, const files::Value& a, const files::Value& b)
{
    // Blanks around a text do not count, and numbers are compared as reals so that an integer and
    // a double of the same value agree.
    if (d.isText())
        return QString::fromStdString(files::toText(a)).trimmed() == QString::fromStdString(files::toText(b)).trimmed();
    return std::abs(files::toReal(a) - files::toReal(b)) < 1e-9;
}

// F1 on a widget; the page the help window then shows.
QString helpOn(QWidget* w)
{
    w->activateWindow();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F1);
    settle();
    help::HelpWindow* h = help::HelpWindow::current();
    if (!h || !h->isVisible() || h->pageMissing())
        return {};
    const QString page = h->page();
    // Closed so that the next F1 can't pass on a window left from this one.
    h->close();
    settle();
    return page;
}

// The program given what the form needs, and the form opened on it.
window::Form* prepared(const FormRows& c, FormProgram& p)
{
    if (c.prepare)
        c.prepare(p);
    return c.open(p);
}

void closeAll()
{
    runtime::Runtime::get().closeAll();
    settle();
}

} // namespace

TEST_P(FormRowsTest, everyRowStoresAndShowsWhatWasTyped)
{
    const FormRows& c = GetParam();
    FormProgram p;
    // The form may be deleted once OK closes it; the QPointer then turns null instead of dangling.
    QPointer<window::Form> form = prepared(c, p);
    ASSERT_TRUE(form);
    std::vector<Typed> typed;
    int i = 0;
    for (const window::Control& row : form->built().rows)
        if (typable(row) && !c.skip.contains(nameOf(row)))
            typeInto(form, row, ++i, typed);
    ASSERT_GT(typed.size(), 0u) << "no row was open to typing";
    // Taken now, while the form and its record still exist. The id finds the record again even if
    // typing changed its keys.
    const std::int64_t id = form->record()._id;
    const std::string label = form->table().label();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(!form || !form->isVisible()) << "the form took what was typed: " << p.person.texts().join('\n').toStdString();
    closeAll();

    // A context of its own, so the record is read from the file and not from the form's buffer.
    data::Context ctx(p.tw.world());
    files::FileManager* file = ctx.accessOf(label);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->open(), files::Level::Benign);
    ASSERT_EQ(file->tryReget(id), files::Level::Benign);
    for (const Typed& t : typed)
        EXPECT_TRUE(same(*t.desc, t.desc->get(file->buffer()), t.stored))
            << t.name.toStdString() << " stored \"" << files::toText(t.desc->get(file->buffer())) << "\" for \""
            << t.shown.toStdString() << "\"";
    file->close();

    form = c.open(p);
    ASSERT_TRUE(form);
    for (const Typed& t : typed)
        EXPECT_EQ(shownNow(form->control(t.name)), t.shown) << t.name.toStdString() << " shows it again";
    closeAll();
}

TEST_P(FormRowsTest, aRequiredRowRefusesABlank)
{
    const FormRows& c = GetParam();
    FormProgram p;
    QStringList required;
    {
        // This first form only tells which rows to try; just line edits are taken, as they can be
        // emptied by typing.
        window::Form* form = prepared(c, p);
        ASSERT_TRUE(form);
        for (const window::Control& row : form->built().rows)
            if ((row.flags & window::flag::Required) && qobject_cast<QLineEdit*>(form->control(nameOf(row))))
                required << nameOf(row);
        closeAll();
    }
    if (required.isEmpty())
        GTEST_SKIP() << "no row must be filled in";
    for (const QString& name : required) {
        // A fresh form for each name, so the blanks are tried one at a time and a single message
        // is expected.
        QPointer<window::Form> form = c.open(p);
        ASSERT_TRUE(form);
        p.person.shown.clear();
        type(form, name.toLatin1().constData(), QString());
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(form && form->isVisible()) << name.toStdString() << " blank was saved";
        EXPECT_EQ(p.person.shown.size(), 1u) << name.toStdString() << " blank gives its reason";
        closeAll();
    }
}

TEST_P(FormRowsTest, eachPageOpensItsOwnHelp)
{
    const FormRows& c = GetParam();
    FormProgram p;
    window::Form* form = prepared(c, p);
    ASSERT_TRUE(form);
    QTabWidget* tabs = form->pages();
    // A form without tabs has one help page, asked for from its OK button.
    if (!tabs) {
        const QString page = helpOn(form->okButton());
        EXPECT_FALSE(page.isEmpty()) << "F1 opens the form's page";
        const QStringList missing = unnamed(page, namesShown(form));
        EXPECT_TRUE(missing.isEmpty()) << page.toStdString() << " does not name " << missing.join(", ").toStdString();
        closeAll();
        return;
    }
    for (const window::Page& page : form->built().pages) {
        int at = -1;
        for (int t = 0; t < tabs->count(); ++t)
            if (tabs->tabText(t) == page.caption)
                at = t;
        ASSERT_GE(at, 0) << page.caption.toStdString();
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(at).center());
        settle();
        EXPECT_EQ(helpOn(bar), page.help) << page.caption.toStdString();
        // Tabs are left out and this page's caption is added by hand, so a page must name its own
        // buttons but not the other pages.
        const QStringList missing = unnamed(page.help, namesShown(form, false) << page.caption);
        EXPECT_TRUE(missing.isEmpty()) << page.help.toStdString() << " does not name "
                                       << missing.join(", ").toStdString();
    }
    closeAll();
}

} // namespace testing_support
