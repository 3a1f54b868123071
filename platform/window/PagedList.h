#pragma once

#include "platform/files/FileManager.h"
#include "platform/files/View.h"
#include "platform/window/RowColours.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollBar;
class QTableView;

namespace window {

// The record-navigation requests a form makes of the list it was opened from
// (the context's VCRRequest while one is carried out).
enum VCR { VCRNone = 0, VCRForward, VCRBackward, VCRPageForward, VCRPageBackward, VCRFirst, VCRLast };

// One column of a list: a field shown through its picture, or text made from
// the row (the tag column of tagging lists, computed columns).
struct ListColumn {
    ListColumn() = default;
    ListColumn(QString title, QString field, QString picture = {}, int widthChars = 10,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
        : title(std::move(title)), field(std::move(field)), picture(std::move(picture)), widthChars(widthChars),
          align(align)
    {
    }
    QString title;
    QString field;   // field name of the primary table; empty for a computed column
    QString picture; // "@s20", "@n-12.2", "@d2"; empty: the field's plain text
    int widthChars = 10;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(const files::Row&)> text; // computed columns
    // Called with each page before it shows: a computed column that looks
    // something up for its rows reads it for the whole page at once here.
    std::function<void(const std::vector<files::Row>&)> pageRead;
};

// The rows a list shows: exactly the visible page, read from a view in key
// order. It never holds more than a page, so a list over a million records
// costs what one over a hundred does.
class PageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PageModel(const files::TableDesc& table, std::vector<ListColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setRows(std::vector<files::Row> rows);
    std::vector<files::Row>& rows() { return rows_; }
    const files::Row* row(int i) const;
    const std::vector<ListColumn>& columns() const { return columns_; }
    // Colours by rule: of a row, and of the row while it is highlighted
    // (SelectedForegroundRole, SelectedBackgroundRole).
    void setRowColours(std::function<RowColours(const files::Row&)> f) { colours_ = std::move(f); }
    static constexpr int SelectedForegroundRole = Qt::UserRole + 1;
    static constexpr int SelectedBackgroundRole = Qt::UserRole + 2;
    QString cellText(int row, int column) const;

private:
    const files::TableDesc& table_;
    std::vector<ListColumn> columns_;
    std::vector<int> fieldIndex_;
    std::vector<files::Row> rows_;
    std::function<RowColours(const files::Row&)> colours_;
};

// A list of records in a key's order that moves by keyset steps: the page
// shown, the highlighted row, an incremental locator on the key's first field
// and an estimated scroll position. Arrow keys, page keys, Home and End, the
// wheel and the scroll bar move it; Enter or a double click activates a row.
class PagedList : public QWidget {
    Q_OBJECT
public:
    PagedList(files::Connection& conn, const files::TableDesc& table, std::vector<ListColumn> columns,
              QWidget* parent = nullptr);
    ~PagedList() override;

    // The order (a key of the table); keeps the highlighted record when it can.
    void setKey(const files::KeyDesc* key);
    const files::KeyDesc* key() const { return key_; }
    void setRange(std::vector<files::Value> equal, std::optional<files::Value> low = {},
                  std::optional<files::Value> high = {});
    // The leading key fields the range holds equal.
    std::size_t rangeFields() const { return rangeEqual_.size(); }
    // False when the database refuses the filter (too large, say): the list then
    // keeps its rows and its previous filter, and the refusal is reported.
    bool setFilter(files::Condition c);
    // Where a read the database refuses is reported; none: it is only not shown.
    void setErrors(files::ErrorHandler* e) { errors_ = e; }
    // Which drafts the list shows: none, or (a document's own lines) the
    // records of this station's draft documents.
    void setDrafts(files::Drafts d);
    // A record of another table read with each row (Row::joined, in the order
    // added), kept through every change of order.
    struct Join {
        const files::TableDesc* table = nullptr;
        const files::KeyDesc* key = nullptr;
        std::vector<std::pair<std::string, std::string>> links; // joined field, list field
        bool inner = false;
        // The joined fields the rows carry (the columns and rules that read them);
        // none: the whole record.
        std::vector<std::string> fields = {};
    };
    void addJoin(Join j);
    const std::vector<Join>& joins() const { return joins_; }
    // The page asked for: the list asks for room for it, and then pages by
    // as many rows as its rows area holds.
    void setRowsShown(int n);
    int rowsShown() const { return rows_; }

    // Moves.
    void home();
    void end();
    void pageDown();
    void pageUp();
    void down();
    void up();
    // The first record at or after these leading key values, highlighted.
    void locate(const std::vector<files::Value>& prefix);
    // Highlights this record (by its key values and id), as after an update.
    void showRecord(const files::Record& r);
    // Reads the page again around the highlighted record.
    void refresh();
    // One record-navigation step; true when another record is highlighted after it.
    bool navigate(int vcr);

    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    const files::Record* current() const;
    bool empty() const { return model_->rowCount() == 0; }
    PageModel* model() const { return model_; }
    QTableView* table() const { return view_; }
    const files::TableDesc& records() const { return table_; }
    QLineEdit* locator() const { return locator_; }
    // The locator's prompt ("Search for Name:"); none hides it.
    void setLocatorPrompt(const QString& prompt);
    // Without a locator entry: a character typed in the list moves the
    // highlight to the first record whose locator field starts with it.
    void setStepLocator(bool on) { stepLocator_ = on; }
    // Moves to the first record whose locator field starts with the text
    // (the key field after those the range holds); blank: the first record.
    void locateText(const QString& text);
    // 0 to 1000: where the highlighted record stands, estimated from its key.
    int estimatedPosition() const;
    // Whether the scroll bar shows or navigation buttons stand in for it.
    void setScrollBarShown(bool on);
    void setGridLines(bool on);

    // How many records the list holds in its order, range and filter, read
    // through a view of its own page by page (the list stays where it is);
    // none when a read failed (it was reported).
    std::optional<std::int64_t> countAll();

    // The view the list reads (its key, range and filter), for tagging a whole list.
    files::View& view() { return *reader_; }

    // Rows in an order of their own instead of a key's: the list holds all
    // the source gives (a short list: the tag sets of one source), reads it
    // again on refresh and after a commit to the table, and tells its rows
    // apart by their record ids. Set instead of a key; only a condition's
    // per-record check filters it.
    using RowSource = std::function<std::vector<files::Row>()>;
    void setRowSource(RowSource source);
    bool hasRowSource() const { return bool(source_); }

signals:
    void currentChanged();
    // Enter (column -1) or a double click on a cell of that model column.
    void activated(int column);
    // The page was read again after a commit to its table or a joined one.
    void followed();

public:
    // Wide enough for every column, so that a list opens showing them all.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Reads through the view; a failed read is reported once and changes no row.
    bool read(int n, bool forward, std::vector<files::Row>& out);
    void reportRead(files::Status st);
    void fillFrom(const std::vector<files::Value>& values, std::int64_t id, bool before);
    void placeScrollBar();
    void jumpTo(int permille);
    bool shows(const std::string& label) const;
    void followSoon();
    using Bounds = std::pair<std::vector<files::Value>, std::vector<files::Value>>;
    const Bounds& bounds() const;
    std::vector<files::Value> boundsKey(bool last) const;

    files::Connection& conn_;
    const files::TableDesc& table_;
    const files::KeyDesc* key_ = nullptr;
    std::unique_ptr<files::View> reader_;
    std::vector<files::Value> rangeEqual_;
    std::optional<files::Value> rangeLow_, rangeHigh_;
    files::Condition filter_;
    files::ErrorHandler* errors_ = nullptr;
    bool refused_ = false;
    QSet<QString> reported_; // the read failures told, each once
    QLabel* unreadable_ = nullptr;
    files::Drafts drafts_ = files::Drafts::Hidden;
    std::vector<Join> joins_;
    int rows_ = 15;
    int asked_ = 15;
    void pageOf(int n);
    // As many rows as the rows area holds; 0 while it holds none.
    int rowsFitting() const;
    // The page as the rows area holds it now and once its layout settled.
    void fitPage();
    bool fitPending_ = false;
    int current_ = -1;
    PageModel* model_;
    QTableView* view_;
    QScrollBar* bar_;
    QWidget* buttons_;
    QLabel* prompt_;
    QLineEdit* locator_;
    bool stepLocator_ = false;
    bool placing_ = false;
    bool followPending_ = false;
    bool followWhenEnabled_ = false;
    mutable std::optional<Bounds> bounds_;
    // A row source's rows, all of them, and the first one on the page.
    void readSource();
    void showHeld(int first, int current);
    void placeHeld(int index);
    int heldIndex() const { return current_ < 0 ? -1 : heldFirst_ + current_; }
    RowSource source_;
    std::vector<files::Row> held_;
    int heldFirst_ = 0;
};

} // namespace window
