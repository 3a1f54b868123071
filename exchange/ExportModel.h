#pragma once

#include "exchange/ExportRun.h"

#include <QString>

#include <vector>

namespace data {
class Context;
}

namespace exchange {

// The marks of one list of the export window: the current entry, the anchor
// of range selection, and which entries are highlighted. Entries count from 0;
// -1 is none.
struct Marks {
    std::vector<bool> marked;
    int current = -1;
    int anchor = -1;

    void resize(std::size_t n);
    // A plain click: the entry alone is highlighted and becomes the anchor.
    void pick(int entry);
    // Space or Ctrl with a click: the entry's mark turns over; it becomes the anchor.
    void toggle(int entry);
    // Shift: from the anchor to the entry highlighted, the rest not (no anchor: a pick).
    void extend(int entry);
    bool any() const;
};

// What "Choose Fields for Export..." shows and keeps, without the window.
class ExportModel {
public:
    ExportModel(data::Context& ctx, const Member& member);

    const Member& member() const { return m_; }
    const std::vector<Offered>& all() const { return offered(m_); }
    std::vector<ExportField> chosen;
    Marks allMarks;
    Marks chosenMarks;
    int includeHeader = 0;
    int saveSettings = 0;

    // Reads the options and, with Save settings on, the saved names (in key
    // order, highlighted, without pictures). Names no longer offered are left out.
    void load();
    void add();
    void remove();
    void shiftUp();
    void shiftDown();
    // The type the list shows for the current entry's picture; nullopt: none current.
    std::optional<QString> typeOfCurrent() const;
    // Cancel: Save settings on becomes 2 for the members that keep it so.
    void cancel();
    // The closing: names not saved yet are added, the options stored; saved
    // rows of check codes go.
    void close();

    std::unique_ptr<ExportRun> makeRun() const;

private:
    QString entry(const char* option) const;

    data::Context& ctx_;
    const Member& m_;
};

} // namespace exchange
