#pragma once

#include "platform/report/Fonts.h"
#include "platform/report/Layout.h"
#include "platform/report/Page.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace reportkit {

// One run of a layout: the report procedure changes controls, prints bands,
// and finishes; the result is the page list. Plain C++ without widgets, so the
// data pass can run it on a worker thread; one thread at a time.
//
//   Report r(layout);
//   r.bind("CUS:Name", [&] { return QVariant(ctx.CUS.Name); });
//   r.setHidden("?PageNo", !showPageNumbers);
//   while (view.next()) r.print("detail");
//   r.finish();
//   PageList pages = r.takePages();
// A value as a field control with that picture prints it.
QString shownValue(const QString& picture, const QVariant& value);

class Report {
public:
    explicit Report(Layout layout);

    // The run's own copy; change controls freely, but add no bands or
    // controls once printing has begun.
    Layout& layout()
    {
        // What is kept of its bands and controls is found again.
        lastBand_ = -1;
        controlsKnown_ = false;
        return layout_;
    }
    const Layout& layout() const { return layout_; }

    // The first control of that name; throws std::out_of_range when the layout
    // has none, since a misspelt name is a fault of the procedure.
    Control& control(QStringView name);
    Control* find(QStringView name);
    // Every control of that name (a variable may show in several bands).
    QList<Control*> controls(QStringView name);

    // Binds every field and bar code without a source of its own to what its
    // record field reads; a name the binder does not know keeps its value.
    // Before printing begins.
    void bindFields(const FieldBinder& binder);

    // These act on every control of the name and throw as control() does.
    void bind(QStringView name, ValueSource source);
    void setValue(QStringView name, const QVariant& value);
    void setText(QStringView name, const QString& text);
    void setPicture(QStringView name, const QString& picture);
    void setHidden(QStringView name, bool hidden);
    void setFont(QStringView name, const Font& font);
    void setImage(QStringView name, const QString& file);
    void moveTo(QStringView name, QPointF topLeft);

    // Report-wide font switches over the layout, its bands and controls:
    // normal weight without italics, or one font for all.
    void setAllRegular();
    void setOneFont(const Font& font);
    // From the next page on.
    void setPaper(int paperCode);

    // Prints a detail band (copies times in a row), with the group breaks that
    // the current values make before it.
    void print(QStringView band, int copies = 1);
    // How one detail takes part in the report: printed and in the sums and
    // counts; printed, in no sum or count (a marked void); or in the sums and
    // counts, not printed (a line only its group's totals show). All three
    // make the group breaks their values call for.
    enum class Detail { Counted, Uncounted, Silent };
    void print(QStringView band, Detail detail);
    // An empty band made at run time, so that a run without records still
    // yields its page with header and footer; nothing on a label sheet.
    void printSpacer(double height);
    // Leaves label positions empty: the start position on a used sheet.
    void skipLabels(QStringView band, int count);
    // Prints the open groups' footers now, as at the end; the next detail
    // opens every group afresh.
    void closeGroups();
    // The next band starts a new page.
    void newPage();
    // Ends the page and gives the pages since the last page group their own
    // page total; the page numbers start again unless told otherwise.
    void endPageGroup(bool restartNumbers = true);
    // The open groups' footers, the totals band (when anything but spacers
    // printed), a closing spacer that high when asked, the last page's footer
    // and the page totals. Nothing prints after.
    void finish(std::optional<double> closingSpacer = std::nullopt);
    // Ends the last page without footers of groups or totals: the pages of a
    // run stopped part way, for a partial preview.
    void closePages();

    // The bar-code values the encoder refused, each once, in the order met:
    // "value: why"; such a code prints no bars.
    const QStringList& refusedBarcodes() const { return refusedBarcodes_; }

    // Hands the pages over as soon as nothing can change them any more (at
    // each page group's end and at the finish) instead of keeping them, so a
    // long run that is not previewed holds only its open page group. Before
    // printing begins.
    void sendPages(std::function<void(Page&&)> out);

    // Sees the first page once it has ended, before the rest are made (its
    // page-total marks are not filled in yet); on the printing thread. Not
    // called when the first page ends with the run.
    void watchFirstPage(std::function<void(const Page&)> seen) { firstPage_ = std::move(seen); }

    bool finished() const { return finished_; }
    bool anyPrinted() const { return contentPrinted_; }
    // Pages begun so far, those handed over included; safe to read from
    // another thread.
    int pageCount() const { return pageCount_.load(); }
    // The pages kept (none handed over).
    const PageList& pages() const { return pages_; }
    PageList takePages();

private:
    struct Ref {
        int band;
        int control;
    };
    struct Built {
        std::vector<Item> items;
        double height = 0;
        std::vector<std::pair<size_t, int>> pageNumbers;  // item, control
        std::vector<QVariant> values;                     // per control, for sums
        // A summed line's values where they lie (in `values` or a run's
        // variable); empty: `values`.
        std::vector<const QVariant*> places;
    };
    struct Total {
        Ref at;
        Ref source{-1, -1};
        std::vector<int> tally;  // bands; empty: every detail band
        Reset reset = Reset::Never;
        int resetGroup = -1;
        double value = 0;
    };

    QList<Ref> refs(QStringView name, bool required);
    int bandIndex(QStringView name) const;
    void prepare();
    void checkOpen() const;

    Built build(int band, bool fromSnapshot);
    // Only the values the totals add up, for a band that is summed and not
    // printed: kept between lines, which reuse its room.
    const Built& valuesOf(int band);
    QVariant valueOf(int band, int control, bool fromSnapshot);
    void flow(int band, Built& built);
    void flowLabel(int band, Built& built);
    void startSheet(int band, double height);
    void emitItems(int band, Built& built, QPointF origin);
    void printFlowing(int band, bool fromSnapshot);
    void afterPrint(int band, const Built& built);
    // Cuts a text to what fits left of `right` (and within its own box when aligned in it).
    void clipText(Item& item, double right);
    // The group headers that head the flow's foot, taken off their page to go
    // over with the band that follows them, and put at the flow's place.
    struct Carried {
        std::vector<Item> items;
        std::vector<Placement> bands;
        double height = 0;
    };
    std::optional<Carried> takeKept();
    void putKept(Carried carried);
    void takeSnapshot();
    // What is kept of the controls' sources, sums and fonts, found again after any changes.
    void knowControls();
    // The group footers and headers due before the next detail prints;
    // headers that would stand alone at a page's foot go to the next page
    // with the band that follows them (the flow's kept headers).
    void breaks();
    void groupFooters(int from);

    QRectF area() const;
    void startPage();
    void endPage();
    void breakPage();
    void handOver();

    Layout layout_;
    Built silent_;
    TextMeasure measure_;
    QHash<QString, QList<Ref>> names_;
    bool prepared_ = false;
    bool finished_ = false;
    bool contentPrinted_ = false;
    QStringList refusedBarcodes_;
    // The band being printed, until its figures are in the totals.
    const Built* untallied_ = nullptr;

    std::vector<int> formBands_, headerBands_, footerBands_, totalsBands_;
    std::vector<int> groupHeader_, groupFooter_;
    std::vector<Total> totals_;
    std::vector<std::vector<int>> totalOf_;  // per band and control: index in totals_, or -1
    // Per band: the totals its printing adds to, and the controls they sum.
    std::vector<std::vector<int>> feeds_, summed_;
    // Footer and page-header bands: values at the last detail.
    std::vector<std::vector<QVariant>> snapshot_;
    // Their controls with a source, found again after any control's source changes.
    std::vector<std::vector<int>> snapshotSources_;
    // Per band and control: the value a ValueAt source reads, else null.
    std::vector<std::vector<const QVariant*>> placed_;
    // Per band: the totals its printing adds to, each with the control it
    // sums (none: a count) and the decimals a summed value is rounded to, as
    // the pictures of that control or else the total's own give them.
    struct Feed {
        Total* total;
        int source;
        std::optional<int> decimals;
    };
    std::vector<std::vector<Feed>> fed_;
    // Per band and control: the font it prints in, its own or its band's or the layout's.
    std::vector<std::vector<FontRef>> fonts_;
    bool controlsKnown_ = false;
    // The band named last: a run prints the same few by the same names.
    mutable QString lastBandName_;
    mutable int lastBand_ = -1;
    bool haveSnapshot_ = false;
    // A group footer is printing: a page it begins heads itself with the
    // lines that footer closes, not with the next group's first line.
    bool closingGroup_ = false;

    std::vector<QVariant> groupValues_, breakValues_;
    bool groupsOpen_ = false;

    PageList pages_;
    std::function<void(Page&&)> out_;
    std::function<void(const Page&)> firstPage_;
    int handedOver_ = 0;
    size_t itemsOnLastPage_ = 0, bandsOnLastPage_ = 0;
    std::atomic<int> pageCount_{0};
    bool pageOpen_ = false;
    bool pageHasFlow_ = false;
    double flowY_ = 0;
    // Where the group headers printed last begin, until a band follows them.
    struct Kept {
        size_t firstItem = 0, firstPlacement = 0;
        double top = 0;
    };
    std::optional<Kept> kept_;
    QRectF area_;
    int pageNumber_ = 0;
    int pageGroup_ = 0;
    int groupFirstPage_ = 0;

    // Label sheets: the pitch of the first label, positions counted from the
    // first page of the sheet.
    bool sheet_ = false;
    QSizeF pitch_;
    int across_ = 1, down_ = 1;
    long slot_ = 0;
    int sheetFirstPage_ = 0;
};

} // namespace reportkit
