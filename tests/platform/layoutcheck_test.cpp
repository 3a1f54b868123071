#include "platform/report/Barcode.h"
#include "platform/report/LayoutCheck.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace reportkit;

namespace {

// One page of a header band with two captions, a column rule and a box, and
// whatever a case plants in it.
PageList printed(const std::function<void(Band&)>& plant)
{
    Layout l;
    l.font = font(QStringLiteral("Arial"), 10);
    Band& h = l.addBand(BandKind::PageHeader, QStringLiteral("header"), {500, 500, 7500, 3000});
    h.add(text(QStringLiteral("Left"), {0, 0, 0, 0}, QStringLiteral("Customer #:")));
    h.add(text(QStringLiteral("Right"), {3000, 0, 0, 0}, QStringLiteral("Order #:")));
    h.add(line(QStringLiteral("Rule"), {2000, 400, 0, 1000}));
    Control b = box(QStringLiteral("Frame"), {4000, 400, 3000, 1000});
    b.text = QStringLiteral("SHIP TO");
    h.add(b);
    plant(h);
    Report r(l);
    r.printSpacer(10);
    r.finish();
    return r.takePages();
}

} // namespace

// Each planted fault is named with the controls concerned; a clean page and
// a box's own caption on its edge pass. Pictures and bars are ink too. Two
// texts on a line need a word space between them, and a line above a box's
// caption a line's room.
TEST(LayoutCheck, findsOverprintsCutsAndTextsOffThePaper)
{
    struct Case {
        const char* what;
        std::function<void(Band&)> plant;
        QString fault;  // empty: the page is clean
    };
    const Case cases[] = {
        {"clean", [](Band&) {}, {}},
        {"two lines at their pitch", [](Band& h) { h.add(text("Below", {0, 134, 0, 0}, "Second line")); }, {}},
        {"text beside a rule", [](Band& h) { h.add(text("Near", {2020, 500, 0, 0}, "Beside")); }, {}},
        {"text inside the box", [](Band& h) { h.add(text("Inside", {4100, 600, 0, 0}, "Porto ME")); }, {}},
        {"text on text", [](Band& h) { h.add(text("Over", {600, 40, 0, 0}, "Overlay")); },
         "page 1: \"Customer #:\" (Left) overprints \"Overlay\" (Over)"},
        {"right-aligned amount into its caption",
         [](Band& h) {
             Control c = text("Amount", {2000, 0, 1100, 0}, "$1,234.56");
             c.align = Qt::AlignRight;
             h.add(c);
         },
         "page 1: \"Order #:\" (Right) overprints \"$1,234.56\" (Amount)"},
        {"text across the rule", [](Band& h) { h.add(text("Across", {1800, 600, 0, 0}, "On Backorder: 2")); },
         "page 1: \"On Backorder: 2\" (Across) is cut or touched by rule (Rule)"},
        {"caption ending on the rule",
         [](Band& h) {
             Control c = text("Touch", {1000, 600, 1000, 0}, "IT#");
             c.align = Qt::AlignRight;
             h.add(c);
         },
         "page 1: \"IT#\" (Touch) is cut or touched by rule (Rule)"},
        {"text across a box edge", [](Band& h) { h.add(text("Edge", {6800, 600, 0, 0}, "Outside")); },
         "page 1: \"Outside\" (Edge) is cut or touched by box (Frame)"},
        {"caption on another box's edge",
         [](Band& h) { h.add(box("Other", {4200, 440, 2000, 500})); },
         "page 1: \"SHIP TO\" (Frame) is cut or touched by box (Other)"},
        {"a figure a word space before the next text",
         [](Band& h) {
             Control c = text("Figure", {0, 1500, 950, 0}, "12.50");
             c.align = Qt::AlignRight;
             h.add(c).add(text("Next", {1000, 1500, 0, 0}, "Category"));
         },
         {}},
        {"a figure ending where the next text begins",
         [](Band& h) {
             Control c = text("Figure", {0, 1500, 1000, 0}, "12.50");
             c.align = Qt::AlignRight;
             h.add(c).add(text("Next", {1000, 1500, 0, 0}, "Category"));
         },
         "page 1: \"12.50\" (Figure) runs into \"Category\" (Next)"},
        {"a line a line's height above a box's caption",
         [](Band& h) { h.add(text("Above", {4100, 180, 0, 0}, "Sales ID#:")); }, {}},
        {"a line closer above a box's caption than its type size",
         [](Band& h) { h.add(text("Above", {4100, 215, 0, 0}, "Sales ID#:")); },
         "page 1: \"Sales ID#:\" (Above) crowds \"SHIP TO\" (Frame)"},
        {"text beyond the paper", [](Band& h) { h.add(text("Off", {7400, 2000, 0, 0}, "Beyond the edge")); },
         "page 1: \"Beyond the edge\" (Off) runs off the paper"},
        {"a picture beside the texts", [](Band& h) { h.add(image("Logo", {4100, 1600, 600, 500}, "logo.png")); }, {}},
        {"a picture under a caption", [](Band& h) { h.add(image("Logo", {600, 60, 600, 500}, "logo.png")); },
         "page 1: \"Customer #:\" (Left) is touched by picture (Logo)"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Bars are ink where the bar-code font would put it, not their whole box.
    if (barcodesAvailable()) {
        const auto bars = [](QRectF box) {
            return [box](Band& h) { h.add(barcode("Code", box, Symbology::Code39, 16, [] { return QVariant("A1"); })); };
        };
        all.push_back({"bars under a line, their box touching it", bars({0, 150, 2500, 300}), {}});
        all.push_back({"bars across a caption", bars({0, -30, 2500, 300}),
                       "page 1: \"Customer #:\" (Left) is touched by bars (Code)"});
    }
    for (const Case& c : all) {
        QStringList faults = layoutFaults(printed(c.plant));
        // Where the ink stands is told too; the cases name what, not where.
        faults.replaceInStrings(QRegularExpression(QStringLiteral(" at -?\\d+,-?\\d+")), QString());
        if (c.fault.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << c.what << ": " << faults.join("; ").toStdString();
        else
            EXPECT_EQ(faults, QStringList{c.fault}) << c.what << ": " << faults.join("; ").toStdString();
    }
}
