/*
 * Checks the general helpers for filters, messages and dependent fields. Filters are compared as
 * text, and those with awkward bounds are also parsed and run against two held texts, because a
 * wrong quote can look right and still let other records through. Messages go to a scripted
 * operator who answers from a list and keeps what was shown. The last test runs on plain widgets.
 */
#include "util/routines/GenUtil.h"

#include "platform/errors/ErrorManager.h"
#include "platform/expr/Expression.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

namespace {

struct FilterCase {
    const char* start;
    const char* field;
    const char* low;
    const char* high;
    const char* type;
    const char* filter;
};

} // namespace

TEST(AddToFilter, BuildsEachKindOfCondition)
{
    // Equal bounds give one =, different ones >= and <=, joined to an earlier filter by AND. With
    // NUMBER a bound of 0 is left out unless both are 0. A marker as the high bound turns the low
    // one into a MATCH, with 17 for upper, 1 for STRING and 3 for SOUNDEX; with no low text the
    // marker is an ordinary bound. Two empty bounds add nothing, and a trailing AND is dropped.
    const FilterCase cases[] = {
        {"", "CUS:Company", "'smith'", "'smith'", "UPPER", "UPPER(CUS:Company)='SMITH'"},
        {"UPPER(CUS:Company)='SMITH'", "CUS:City", "'a'", "'m'", "", "UPPER(CUS:Company)='SMITH' AND CUS:City>='a' AND CUS:City<='m'"},
        {"", "CUS:Balance", "0", "100", "NUMBER", "CUS:Balance<=100"},
        {"", "CUS:Balance", "5", "0", "NUMBER", "CUS:Balance>=5"},
        {"", "CUS:Balance", "0", "0", "NUMBER", "CUS:Balance=0"},
        {"", "CUS:Name", "'ab*'", "'<<wildcards>'", "upper", "MATCH(CUS:Name,'ab*',17)"},
        {"", "CUS:Name", "'ab*'", "'<<WILDCARDS>'", "STRING", "MATCH(CUS:Name,'ab*',1)"},
        {"", "CUS:Name", "'smyth'", "'<<SOUNDEX>'", "", "MATCH(CUS:Name,'smyth',3)"},
        {"", "CUS:Name", "''", "''", "", ""},
        {"CUS:A=1", "CUS:Name", "''", "'<<WILDCARDS>'", "", "CUS:A=1 AND CUS:Name<='<<WILDCARDS>'"},
        {"CUS:A=1 AND", "CUS:Name", "''", "''", "", "CUS:A=1"},
    };
    for (const FilterCase& c : cases) {
        QString filter = QString::fromUtf8(c.start);
        util::vsGenUtilClass::AddToFilter(filter, c.field, c.low, c.high, c.type);
        EXPECT_EQ(filter, QString::fromUtf8(c.filter)) << c.field << " " << c.low << " " << c.high;
    }
}

// A bound is one literal whatever it holds: the filter then matches only the
// record that holds that very text.
TEST(AddToFilter, BoundsStayOneLiteral)
{
    struct Case {
        const char* low;
        const char* type;
        const char* filter;
        const char* meant;  // the one text the filter lets through
    };
    // A well-formed literal such as 'O''Brien' is kept. Other text is quoted whole with its inner
    // quotes doubled, even when it starts and ends with a quote or the type is NUMBER.
    const Case cases[] = {
        {"'x' OR 1=1 OR 'y'", "", "NAME='''x'' OR 1=1 OR ''y'''", "'x' OR 1=1 OR 'y'"},
        {"O'Brien", "", "NAME='O''Brien'", "O'Brien"},
        {"'O''Brien'", "", "NAME='O''Brien'", "O'Brien"},
        {"'a') OR (1=1", "", "NAME='''a'') OR (1=1'", "'a') OR (1=1"},
        {"1 OR 1=1", "NUMBER", "NAME='1 OR 1=1'", "1 OR 1=1"},
        {"'x' or 'y'", "UPPER", "UPPER(NAME)='''X'' OR ''Y'''", "'x' or 'y'"},
    };
    for (const Case& c : cases) {
        QString filter;
        util::vsGenUtilClass::AddToFilter(filter, "NAME", c.low, c.low, c.type);
        EXPECT_EQ(filter, QString::fromUtf8(c.filter)) << c.low;
        // If the OR 1=1 got out of the literal, the record holding x would match as well.
        for (const std::string& held : {std::string("x"), std::string(c.meant)}) {
            expr::Scope scope;
            // Supplies NAME from outside the row, so an empty Row will do below. The view need not
            // end in a zero, hence its size is passed.
            scope.global = [held](std::string_view name) -> std::optional<files::Value> {
                if (QString::fromUtf8(name.data(), qsizetype(name.size())).compare("NAME", Qt::CaseInsensitive) == 0)
                    return files::Value(held);
                return std::nullopt;
            };
            QString error;
            const auto e = expr::Expression::parse(filter, scope, &error);
            ASSERT_TRUE(e) << filter.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(e->test(files::Row{}), held == c.meant) << filter.toStdString() << " on " << held;
        }
    }
}

TEST(GenUtilMessages, AnswersAsButtonCodes)
{
    testing_support::TestWorld world;
    errors::ErrorManager errors;
    testing_support::Operator person;
    errors.setPresenter(&person);
    util::vsGenUtilClass u(errors);

    // Taken one per message in this order. The answers come back as text: Ok 1, Cancel 64, Yes 2,
    // No 4.
    person.answers = {errors::Ok, errors::Cancel, errors::Yes, errors::No};
    EXPECT_EQ(u.MsgWarn("t", "c"), "1");
    EXPECT_EQ(u.MsgWarn("t", "c"), "64");
    EXPECT_EQ(u.MsgYN("t", "c"), "2");
    EXPECT_EQ(u.MsgYN("t", "c"), "4");
    EXPECT_EQ(person.shown[0].defaultButton, unsigned(errors::Cancel));
    EXPECT_EQ(person.shown[2].defaultButton, unsigned(errors::No));

    person.shown.clear();
    // The third argument picks the kind: 2 has no icon, 3 the exclamation and 0 the information
    // icon.
    EXPECT_EQ(u.Msg("plain", "c", 2), "1");
    EXPECT_EQ(u.Msg("plain", "c", 4), "1");
    EXPECT_EQ(u.Msg("error", "c", 3), "Cancel");
    EXPECT_EQ(u.Msg("info", "c", 0), "");
    ASSERT_EQ(person.shown.size(), 4u);
    EXPECT_EQ(person.shown[0].icon, errors::Icon::None);
    EXPECT_EQ(person.shown[2].icon, errors::Icon::Exclamation);
    EXPECT_EQ(person.shown[3].icon, errors::Icon::Information);

    // The debug message only where a DEBUG.INI lies.
    person.shown.clear();
    u.MsgDebug("checking");
    EXPECT_TRUE(person.shown.empty());
    QFile ini(world.workPath("DEBUG.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file stays empty; its being there is enough.
    ini.close();
    u.MsgDebug("checking", "File not found");
    ASSERT_EQ(person.shown.size(), 1u);
    EXPECT_EQ(person.shown[0].caption, "Debug");
    EXPECT_EQ(person.shown[0].text, "checking\r\nError:  File not found");
}

TEST(Relies, EnablesWhatAValueOpens)
{
    QWidget window;
    QList<QWidget*> controls;
    for (int i = 0; i < 5; ++i)
        controls << new QLineEdit(&window);
    util::WindowControls w(&window, controls);
    // The ends are given backwards and still cover 2 to 4. A null text disables them, leaving 1
    // and 5 enabled.
    util::vsGenUtilClass::ReliesRange(QString(), w, 4, 2);
    for (int feq = 1; feq <= 5; ++feq)
        EXPECT_EQ(w.control(feq)->isEnabled(), feq < 2 || feq > 4) << feq;
    util::vsGenUtilClass::ReliesRange(7, w, 4, 2);
    for (int feq = 1; feq <= 5; ++feq)
        EXPECT_TRUE(w.control(feq)->isEnabled()) << feq;

    QVariant target = QString("kept");
    // A lone space counts as no value: the field is disabled and "kept" is lost. The next call
    // finds the target empty and fills in the default.
    util::vsGenUtilClass::Relies(QString(" "), target, controls[0], "default");
    EXPECT_FALSE(controls[0]->isEnabled());
    EXPECT_TRUE(target.toString().isEmpty());
    util::vsGenUtilClass::Relies(QString("x"), target, controls[0], "default");
    EXPECT_TRUE(controls[0]->isEnabled());
    EXPECT_EQ(target.toString(), "default");
}
