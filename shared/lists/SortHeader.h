#pragma once

#include "platform/files/Table.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QEvent;
class QHeaderView;
class QIdentityProxyModel;
class QRect;

namespace window {
class PagedList;
}

namespace lists {

// Sorting a list by its column headers, on top of the list's own sort tabs. A
// click on a header sorts by that column alone, a second click turns it round;
// Ctrl+click adds the column as a further key (or turns it round); Shift+click
// drops the header sort. Sorted headers carry their direction, and their place
// when several are sorted: "Customer[+]", "Customer[+1]", "Cust #[-2]".
//
// The class knows the list's columns and headers only; it turns the clicks
// into an order text ("+UPPER(CUS:CUSTOMER),-CUS:DATE") and hands it to
// ApplySort, which each list overrides to read its rows in that order (a blank
// text: back to the list's own order).
class SortHeaderClass : public QObject {
    Q_OBJECT
public:
    // One entry per list column, as it stood at Init.
    struct HeaderEntry {
        QString LISTHEADERTEXT;
        int FIELDNO = 0; // the table's field index; a computed column its own negative number
    };
    // One entry per header sort key, in key order.
    struct SortEntry {
        int LISTSORTCOLUMN = 0;     // column number, 1 = leftmost
        int PREVLISTSORTCOLUMN = 0; // the same with the direction as its sign (negative: descending)
    };

    // Key codes of the clicks the class takes.
    static constexpr int LeftClick = 1;
    static constexpr int ShiftLeftClick = 257;
    static constexpr int CtrlLeftClick = 513;

    explicit SortHeaderClass(QObject* parent = nullptr);
    ~SortHeaderClass() override;

    // Once per list, after its order and locator are set up. `rows` is the
    // table the list's rows come from (its field labels name the columns);
    // `key` adds its components to every header order; `view`, when given,
    // limits sorting to columns whose field it reads. A header sort saved
    // earlier comes back only when both switches are off and both names are
    // given: `iniFileName` a settings file, or a registry root as a number
    // (the program's own settings), `procedureName` its section.
    void Init(window::PagedList& list, const files::TableDesc& rows, bool noRestore, const files::KeyDesc* key,
              const files::TableDesc* view, bool noRestore2, const QString& procedureName, const QString& iniFileName);
    // Lets Shift+click and Ctrl+click on a header reach the class as well.
    void SetAlerts();
    // The class's part of an event on the list's header: 0 not its business,
    // 1 taken (the header sees nothing of it). Row clicks stay the list's own.
    int TakeEvents(QObject* watched, QEvent* e);
    // Header texts back as at Init, no header sort; the list's order is left alone.
    void ClearSort();
    // Saves the header sort where Init was told to, clears it and lets go of the list.
    void Kill();

    virtual QString SortFieldText(const QString& picture, const QString& name, const QString& sign) const;
    virtual void ApplySort(const QString& order);
    virtual bool ColumnInView(const QString& name) const;

    // The order text of the current header sort; blank when there is none.
    QString orderText() const;

    // Switches a list may change after Init (Init sets both).
    bool DISABLENONVIEWCOLUMNS = true; // a column whose field the view does not read cannot be sorted
    bool NOCASE = true;                // text columns sort without regard to case

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The order of `text` over the rows' table as a key the list can read,
    // with `tieBreak`'s components after it; null when the text names no field.
    // Kept by this object, and the one before it too, so the list may still
    // hold the previous order while it switches.
    const files::KeyDesc* orderKey(const QString& text, const files::KeyDesc* tieBreak);

    QPointer<window::PagedList> list_; // the list: its rows, its columns and their headers
    const files::TableDesc* rows_ = nullptr;
    std::vector<HeaderEntry> QUEUELISTHEADER;
    std::vector<SortEntry> QUEUELISTSORT;
    QPointer<QWidget> REGIONCONTROL; // the pressed-look overlay; null before Init and after Kill
    QString INIFILENAME;
    QString PROCEDURENAME;
    int SORTORDER = 0;
    int PREVSORTORDER = 0;
    int MOUSEREGIONSTATUS = 0; // 0 idle, 1 pressed with the pointer in the cell, 2 pressed outside it
    bool FORCECHANGESIGNORDER = false;
    int LASTKEYCODE = LeftClick;
    const files::TableDesc* VIEW = nullptr;
    const files::KeyDesc* PK = nullptr;

private:
    QHeaderView* header() const;
    int columnCount() const;
    int fieldNo(int column) const;
    QString columnName(int column) const;
    QString columnPicture(int column) const;
    QString headerText(int column) const;
    void setHeaderText(int column, const QString& text);
    QRect cellRect(int column) const;
    bool onResizeBorder(int x) const;

    void press(int column);
    void pressedLook(bool on);
    void sortAfterRelease(int column);
    void updateSortQueue();
    void applyHeaderSort();
    void restoreHeaders();
    QString settingsEntry() const;
    void saveSort();
    void restoreSort();

    bool alerts_ = false;
    int pressed_ = 0;    // the column the button went down on
    bool taken_ = false; // and whether it may be sorted
    QPointer<QIdentityProxyModel> headerTexts_;
    std::unique_ptr<files::KeyDesc> order_, previousOrder_;
};

} // namespace lists
