/*
 * Makes and undoes links by dragging rows between two open lists, driven with synthetic Qt drag
 * and drop events. LinkLists stores two referers, opens the referer and shipping method lists and
 * joins them so that a referer's short name becomes a method; its dragRow plays the operator. The
 * tests compare the methods listed after drops that belong to the pair with those after drops that
 * do not, one way and two way. The last test needs no lists and checks the identifiers and limits
 * of the drag managers alone.
 */
#include "util/routines/DragLinks.h"

#include "data/Context.h"
#include "platform/window/PagedList.h"
#include "shared/lists/ListFrame.h"
#include "tests/support/ListFormPair.h"
#include "tests/support/Operator.h"
#include "tests/support/Scripted.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QTest>

using testing_support::settle;

namespace {

// Referers as the candidates; a dropped one becomes a shipping method of its short name.
struct LinkLists {
    testing_support::EmptyProgram p;
    lists::ListFrame* referers = nullptr;
    lists::ListFrame* methods = nullptr;
    util::M2MClass links;

    explicit LinkLists(bool twoWay)
    {
        {
            // Both referers are stored before the lists open, so the opened list already holds
            // them: row 0 is NET and row 1 is WEB.
            data::Context ctx(p.tw.world());
            ctx.Access.Referer.open();
            for (const char* name : {"NET", "WEB"}) {
                ctx.REF = data::Referer{};
                ctx.REF.SHORTNAME = name;
                EXPECT_EQ(ctx.Access.Referer.insert(), files::Level::Benign);
            }
        }
        referers = p.open("Brw:Referer");
        methods = p.open("Brw:ShippingMethod");
        settle();
        data::Context& f = referers->context();
        data::Context& t = methods->context();
        links.Init();
        links.AddEntity("F", &f.Relate.Referer, f.Access.Referer, data::Referer::ShortNamer_Key.get(), *referers);
        links.AddEntity("T", &t.Relate.Shipping, t.Access.Shipping, data::Shipping::ShippingMethod_Key.get(),
                        *methods);
        // A side other than F and T is no side.
        links.AddEntity("X", nullptr, t.Access.Shipping, data::Shipping::ShippingMethod_Key.get(), *methods);
        links.AddPair("SHORTNAME", "SHIPPINGMETHOD");
        // Called once both sides and the pair of fields are known; the flag decides whether there
        // is a backward manager as well.
        links.InitDD(twoWay);
    }
    ~LinkLists()
    {
        // The links were given addresses inside both lists' contexts, so they end before the lists
        // close.
        links.Kill();
        referers->close();
        methods->close();
        settle();
    }
    // The operator presses on a row of one list and lets it go over the other.
    static void dragRow(lists::ListFrame* from, int row, lists::ListFrame* onto, QMimeData* carried)
    {
        // The carried data is made before this click, so the row that gets linked comes from the
        // highlight the click sets.
        QTableView* source = from->list()->table();
        QTest::mouseClick(source->viewport(), Qt::LeftButton, {}, source->visualRect(source->model()->index(row, 0)).center());
        settle();
        QWidget* target = onto->list()->table()->viewport();
        const QPointF at = target->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, carried, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        settle();
        // Qt's events do not own the mime data they point to. It is freed here, after both events
        // were handled, so a caller passes a new object for each drag.
        delete carried;
    }
    QStringList methodNames()
    {
        methods->list()->refresh();
        settle();
        QStringList out;
        auto* m = methods->list()->table()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString().trimmed();
        return out;
    }
};

} // namespace

TEST(DragLinks, ADroppedCandidateBecomesALinkRecord)
{
    LinkLists l(false);
    ASSERT_TRUE(l.links.FwdMgr());
    EXPECT_FALSE(l.links.BwdMgr());
    EXPECT_TRUE(l.links.FwdMgr()->ID.startsWith("SDD"));
    EXPECT_TRUE(l.links.FwdMgr()->ID.endsWith("F"));

    LinkLists::dragRow(l.referers, 1, l.methods, l.links.FwdMgr()->mimeData());
    EXPECT_EQ(l.methodNames(), QStringList{"WEB"});
    // Without a filter the candidate stays.
    EXPECT_EQ(l.referers->list()->table()->model()->rowCount(), 2);
    EXPECT_FALSE(l.links.IsUsed());

    // A drop of another pair of lists is not this one's.
    auto other = new QMimeData;
    other->setData(util::DragAndDropClass::MimeType, "SDD123456F");
    LinkLists::dragRow(l.referers, 0, l.methods, other);
    EXPECT_EQ(l.methodNames(), QStringList{"WEB"});

    // One way only: a link dragged back onto the candidates stays.
    auto back = new QMimeData;
    // The identifier ends in F for the forward direction; swapping that letter for B gives the tag
    // a backward drag would carry.
    back->setData(util::DragAndDropClass::MimeType, (l.links.FwdMgr()->ID.chopped(1) + "B").toUtf8());
    LinkLists::dragRow(l.methods, 0, l.referers, back);
    EXPECT_EQ(l.methodNames(), QStringList{"WEB"});
}

TEST(DragLinks, TwoWayALinkDraggedBackIsRemoved)
{
    LinkLists l(true);
    ASSERT_TRUE(l.links.BwdMgr());
    LinkLists::dragRow(l.referers, 0, l.methods, l.links.FwdMgr()->mimeData());
    LinkLists::dragRow(l.referers, 1, l.methods, l.links.FwdMgr()->mimeData());
    EXPECT_EQ(l.methodNames(), (QStringList{"NET", "WEB"}));
    // Row 0 of the methods is NET, so taking it back leaves WEB.
    LinkLists::dragRow(l.methods, 0, l.referers, l.links.BwdMgr()->mimeData());
    EXPECT_EQ(l.methodNames(), QStringList{"WEB"});
}

TEST(DragLinks, IdentifiersAreBlankAtLeastAndSixteenAControl)
{
    QTableView source, target;
    errors::ErrorManager errors;
    testing_support::Operator person;
    errors.setPresenter(&person);
    std::vector<std::unique_ptr<util::DragAndDropClass>> all;
    // All seventeen share one source and one target, so the last goes over the limit of sixteen on
    // both and brings two messages, one for the drag side and one for the drop side.
    for (int i = 0; i < 17; ++i) {
        all.push_back(std::make_unique<util::DragAndDropClass>());
        all.back()->Init(&source, &target, i == 0 ? QStringLiteral("   ") : QString::number(i), &errors);
    }
    EXPECT_EQ(all.front()->ID, " ");
    ASSERT_EQ(person.shown.size(), 2u);
    EXPECT_EQ(person.texts(), (QStringList{"Too many DragIDs!", "Too many DropIDs!"}));
    EXPECT_EQ(person.shown[0].caption, "Programmer Error!");
    EXPECT_EQ(person.shown[0].icon, errors::Icon::Information);
}
