#pragma once

#include "data/Context.h"
#include "platform/expr/Expression.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/PagedList.h"
#include "platform/window/Query.h"
#include "platform/window/Window.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <set>

class QHBoxLayout;
class QPushButton;
class QTabBar;

namespace lists {

class ListFrame;

// The values a list window is made of; everything else is the shared frame.
struct ListConfig {
    QString procedure; // "Brw:Referer": error-manager name and, unless rightsKey says otherwise, rights key
    QString rightsKey;
    QString actions; // the 32 action names, "|"-separated, "Access" first
    QString caption;
    QString helpPage;
    QString tabEntry; // settings entry of the sort tab ("BusTabChoice"); empty: none stored
    int startTab = -1; // the tab the list opens on, before the stored one; -1: none
    const files::TableDesc* table = nullptr;
    struct Tab {
        QString title;
        const files::KeyDesc* key;
        QString locator; // "Search for Name:"
        // The tab's own condition (an expression over the table and its
        // joins), in force with any query; empty: none.
        QString filter = {};
        // The columns the tab shows, in order (indices into `columns`); none: all.
        std::vector<int> columns = {};
        // No locator entry: a character typed in the list moves to the first
        // record whose locator field starts with it.
        bool stepLocator = false;
        // The tab's tooltip ("Sort … by …"); empty: none.
        QString tip = {};
    };
    std::vector<Tab> tabs;
    std::vector<window::ListColumn> columns;
    // Records read with each row (Row::joined), named in filters and queries by their prefixes.
    std::vector<window::PagedList::Join> joins;
    // Rights bits of the buttons (0: not guarded) and the form they call.
    int insertBit = 1, changeBit = 2, deleteBit = 3;
    // A lookup's Select right (0: not guarded); without it neither the button nor a double-click selects.
    int selectBit = 0;
    QString form;
    QString report; // started by Print
    int printBit = 0;
    // The right-click menu offers the update buttons before menuItems.
    bool updatesInMenu = true;
    QString closeText = QStringLiteral("Close");
    // False: the list never selects; opened to select it has no Select button
    // and a double-click does nothing.
    bool selects = true;
    // Tagging lists: the tag table and the field that names a record in it
    // (its number, or its text key for the tables tagged by position).
    struct Tagging {
        int table = 0;
        bool byPosition = false;
        QString field;
        // Untag All clears only the records the list holds, not the whole table.
        bool untagAllShown = false;
        // Whether Tag All tells tagChanged of each record it tagged.
        bool tellTagAll = true;
    } tagging;
    // Told of each record a single action or Tag All tagged or untagged (Tag
    // All's inside its run: write, never wait), and after Untag All.
    std::function<void(const files::Row&, bool tagged)> tagChanged;
    std::function<void()> untaggedAll;
    // Print's own action instead of starting `report`; the button then needs
    // only its right, and `report` registered when one is named too.
    std::function<void()> printAction;
    // The same told of the list, for an action on its highlighted row.
    std::function<void(ListFrame&)> printRow;
    // Add's own action in place of the form's insert (a list that attaches
    // records rather than makes them); the right and view mode still guard it.
    std::function<void()> insertAction;
    // Names beyond the table's fields that the tab filters and queries know
    // ("Glo:VendorName"), with the values this list gives them.
    std::function<std::optional<files::Value>(std::string_view name)> globals;
    // Done as the Close button closes the list; the close box does not.
    std::function<void()> closeAction;
    // Done as the list closes, however it closes.
    std::function<void()> closing;
    // Buttons acting on the highlighted row, on the list's own row in this
    // order, each as addRowButton makes it; a press while the button is
    // disabled (by its right or its rule) does nothing.
    struct RowButton {
        QString name, text, tip;
        int bit = 0;
        std::function<bool(ListFrame&)> when = {};
        std::function<void(ListFrame&)> action = {};
    };
    std::vector<RowButton> rowButtons;
    // Told of the highlighted row as the list opens, on each new row and on
    // each change of tab, after the frame's own step.
    std::function<void(ListFrame&)> selected;
    // Asked before a lookup takes the highlighted record: false keeps the
    // lookup open with nothing chosen (it has told the operator why).
    std::function<bool(const files::Record&)> selecting;
    // The fields the list's query offers; none: the list has no query.
    std::vector<window::QueryField> queryFields;
    // The name its query form keeps the saved queries under; empty: the procedure's.
    QString queryName;
    // The chosen tab's label in red, the others in black.
    bool tabColours = false;
    // One copy at a time: starting it again brings the open one forward.
    bool singleInstance = false;
    // The line under the list (running totals of the tab's category), read
    // again when the tab changes and after every update.
    std::function<QString(data::Context&, int tab)> totalsLine;
    // Told of each update the form completed (its request), before the list
    // and its totals line are read again; the file's buffer holds the record.
    std::function<void(int request)> updated;
    // What the highlighted row (null: none) allows of Add, Change and
    // Delete, besides the rights: the frame applies it with them, and a
    // request it refuses calls no form.
    struct RowActions {
        bool insert = true, change = true, remove = true;
    };
    std::function<RowActions(const files::Record* current)> rowActions;
    // The parameters each call of the form gets.
    platform::Parameters formParameters;
    // Row colours by rule, plain and highlighted.
    std::function<window::RowColours(const files::Row&)> rowColours;
    // The buttons (by object name) the right-click menu offers after the
    // update items, in order; a tagging list's default is its Print button.
    QStringList menuItems;
    // Told to the frame: frameEvent as the list opens (payload true) and as it
    // closes (false); queryEvent on every new selection and as it closes.
    int frameEvent = 0;
    int queryEvent = 0;

    // Rows in an order of their own, not a key's (the tag sets newest first,
    // the access kit's operators): all the function gives, records of `table`
    // told apart by their ids, read again after each update and each commit
    // to the table. `table` may be one of no database (rows made in memory):
    // the list then keeps its own buffer. Such a list has no tabs, header
    // sort or locator.
    std::function<std::vector<files::Row>(data::Context&)> rows;
    // The list's own prompt form in place of `form`: the window (or the
    // question) that carries out Add, Change or Delete, the highlighted record
    // in the buffer for the last two. True when it did; the buffer then holds
    // the record to highlight (a row no longer there keeps the highlight's place).
    std::function<runtime::Question(QWidget* list, int request, files::Record& buffer)> prompt;
    QString selectText; // Select's and Add's captions; empty: "&Select", "&Add"
    QString insertText;
    // The answer when the close box closes the list (Close answers "cancelled").
    int closedResponse = platform::RequestCancelled;
    // False: a routine's own window, which everybody may open and use.
    bool guarded = true;

    // A grid that edits its cells (the rights editor): told of a double click
    // on a cell, with the highlighted row and the index into `columns`; the
    // list is read again afterwards.
    std::function<void(const files::Row& row, int column)> cellActivated;
    // A line above the list ("Double-click to change Access.").
    QString heading;
    // OK and Cancel in place of Close (Close's object, with `closeText`):
    // OK, enabled while the list has a row, runs `accept` and answers
    // "completed"; false from it keeps the window open (it has said why).
    // Enter in the list presses OK.
    struct Confirm {
        std::function<bool()> accept;
        QString okText = QStringLiteral("&OK");
        QString okTip, cancelTip, helpTip;
        bool helpFirst = true; // Help, OK, Cancel; else OK, Cancel, Help
    } confirm;
};

// What every list window shares: the access rights read
// from the kit and applied to its buttons, the update buttons calling the form
// on the same context, the SetUp colours and list style, the stored sort tab,
// help, the rights editor on Ctrl+F8, select mode for lookups.
class ListFrame : public window::Window {
    Q_OBJECT
public:
    // Null when the operator may not open it (the kit's refusal was shown).
    static ListFrame* open(data::Context& ctx, ListConfig config);

    window::PagedList* list() const { return list_; }
    data::Context& context() const { return ctx_; }
    QPushButton* button(const QString& objectName) const;
    // A list's own button, on a row of the list's own above the frame's buttons.
    QPushButton* addOwnButton(const QString& objectName, const QString& text, const QString& tip);
    // That row (made on first use), for what follows its buttons.
    QHBoxLayout* ownRow();
    // A list's own part, above its own row and the frame's buttons.
    void insertAboveButtons(QWidget* w);

    // A button that acts on the highlighted row: on the list's own row,
    // enabled while the operator holds `bit` (0: no right needed) and `when`
    // (null: always) allows it, decided again with the frame's own buttons
    // (a new row, an activation, the end of an update) and by applyRowButtons.
    QPushButton* addRowButton(const QString& objectName, const QString& text, const QString& tip, int bit,
                              std::function<bool()> when);
    // A frame button (Query, Print, Select) held to the same rule: it is
    // disabled when the rule refuses, whatever the frame allows.
    void guardButton(const QString& objectName, int bit, std::function<bool()> when = {});
    // Shown only while the operator holds `bit` (a totals group).
    void showWithRight(QWidget* w, int bit);
    void applyRowButtons();
    // Copy: the highlighted record into the buffer and Add pressed with
    // GLO:CopyFlag set for the form it opens (a form of the kit takes it and
    // starts from the copy); without the Add right nothing is copied. The
    // flag is 0 again afterwards.
    void copyRecord();
    // A window on this list's context for the highlighted row; the list is
    // read again afterwards, unless `after` (run instead) says what follows.
    runtime::Task callForRow(QString procedure, platform::Parameters params = {}, std::function<void()> after = {});
    // While a window callForRow started is open.
    bool calling() const { return calling_; }
    int request() const { return request_; }

    // The highlighted row, its record and the records joined to it (null when
    // the list is empty or the join found nothing); the current tab.
    const files::Row* currentRow() const;
    template <class R> const R* currentRecord() const
    {
        const files::Row* r = currentRow();
        return r ? static_cast<const R*>(r->record.get()) : nullptr;
    }
    template <class R> const R* currentJoined(std::size_t join = 0) const
    {
        const files::Row* r = currentRow();
        return r && join < r->joined.size() && r->joined[join] ? static_cast<const R*>(r->joined[join].get())
                                                                : nullptr;
    }
    int currentTab() const;

    // The update requests, as the buttons make them.
    runtime::Task insertRecord();
    runtime::Task changeRecord();
    runtime::Task deleteRecord();
    void selectRecord();
    void print();

    // Filters the list by a query's expression (empty: no filter) and hands
    // the text on as the list's query; false with a message when it is not valid.
    bool applyQuery(const QString& text);
    const QString& queryText() const { return query_; }
    window::QueryForm* queryForm() const { return queryForm_; }
    // The right-click menu while it is open (for tests to drive).
    class QMenu* openMenu() const { return lastMenu_; }

    // Tagging lists.
    bool tagged(const files::Record& r) const;
    // The tags of the rows shown, read with each page.
    void readPageTags(const std::vector<files::Row>& rows);
    void tagCurrent(bool on, bool moveDown = true);
    void reverseCurrent();
    void tagAll();
    void untagAll();

signals:
    // The list has closed with this answer (its context's GlobalResponse).
    void answered(int response);
    // The list's figures are due to be read again: it opened, its tab or query
    // changed, an update ended or another station's commit was followed.
    void figuresDue();

protected:
    // The request of a list that was asked to select and does not.
    static constexpr int NoSelection = -1;
    ListFrame(data::Context& ctx, ListConfig config);
    ~ListFrame() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    QWidget* firstEntry() const override;
    QAbstractButton* escapeButton() const override;

private:
    // The frame hears of the list once as it opens and once as it goes, however it goes.
    void announceOpened();
    void announceClosed();
    bool announced_ = false;
    // Tags or untags every record the list holds.
    void tagShown(bool on);
    runtime::Task update(int request);
    void readRights();
    void applyRights();
    void setTab(int index);
    void showTotals();
    void showColumns(int index);
    // The tab's condition and the query's, both in force.
    bool applyFilter();
    expr::Scope scope() const;

    class HeaderSort;

    data::Context& ctx_;
    ListConfig config_;
    files::RelationManager* relate_;
    int request_ = 0;
    window::PagedList* list_ = nullptr;
    QTabBar* tabs_ = nullptr;
    HeaderSort* sort_ = nullptr; // a child created after the list, so it outlives the list's last use of its order
    int lastSort_ = 0;
    QPushButton *insert_, *change_, *delete_, *select_, *print_, *help_, *close_;
    QPushButton* ok_ = nullptr; // with ListConfig::confirm
    void activateCell(int column);
    void confirmed();
    QPushButton *tag_ = nullptr, *untag_ = nullptr, *tagAll_ = nullptr, *untagAll_ = nullptr;
    const files::FieldDesc* tagField_ = nullptr;
    std::set<std::int64_t> pageTags_; // record ids of the page's tagged rows
    QPushButton* queryButton_ = nullptr;
    class QLabel* totals_ = nullptr;
    QHBoxLayout* ownRow_ = nullptr;
    QPointer<window::QueryForm> queryForm_;
    QString query_;
    files::Condition tabFilter_, queryFilter_;
    bool busy_ = false;
    bool calling_ = false;
    bool closedByButton_ = false;
    files::RecordPtr ownBuffer_;
    // The file's buffer, or the list's own for rows of no database table.
    files::Record& buffer();
    struct RowRule {
        QPointer<QWidget> widget;
        int bit;
        std::function<bool()> when;
        enum { Own, Guard, Shown } kind;
    };
    std::vector<RowRule> rowRules_;
    class QMenu* lastMenu_ = nullptr;
};

// Reads the rights an operator holds on a window (0 when nobody is signed on
// and the kit knows operators).
std::uint32_t rightsOn(data::Context& ctx, const QString& key);

// A single-instance window asked for again: brought back, not opened twice.
void bringForward(QWidget* open);

// Gives the tabs their tips, in tab order.
void tipTabs(std::vector<ListConfig::Tab>& tabs, std::initializer_list<const char*> tips);

} // namespace lists
