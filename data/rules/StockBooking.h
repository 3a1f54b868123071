#pragma once

// What an invoice line does to the inventory when it is written, changed or
// deleted: stock on hand, back orders, serial numbers and auction items. It
// works in the caller's transaction, through the context's Stock and SerialNo
// managers and buffers, and changes quantities relative to the stored values;
// each call is all or nothing, and a failure leaves it to the caller to roll
// back its own transaction and then report the file error.

#include "data/Context.h"
#include "data/rules/RunningTotals.h"

#include <string>
#include <vector>

namespace rules {

// A posting's file and status (the file to report once rolled back), and
// what the booking did.
struct StockResult : files::PostResult {
    enum Kind {
        Done,
        // Selling more than is in stock is prohibited; nothing was changed.
        Refused,
        // The auction item of a changed line is no longer in stock.
        ItemMissing,
        // A file operation failed.
        Failed,
    };
    Kind kind = Done;

    explicit operator bool() const { return kind == Done; }
};

// The numbers a line lists for its serial number: its own field, or those
// after "Serial #(s):" in its description when the field reads
// "- See Description -".
std::vector<std::string> lineSerialNumbers(const data::Description& dec);

class StockBooking {
public:
    explicit StockBooking(data::Context& ctx);

    // An item changes its quantities only while neither it nor the company
    // has stock tracking turned off.
    static bool tracked(const data::Stock& sto, const data::SetUp& set);

    // An auction item that sells out is removed from stock unless the caller
    // (who asked the operator beforehand) says to keep it at 0.
    bool deleteSoldOutAuctionItems = true;
    // A sale the vendor ships to the customer leaves stock without waiting
    // for it: what is short is not back-ordered, nor is the sale refused.
    bool vendorShips = false;

    // Books the sale of a line being written: takes its quantity out of stock,
    // back-ordering what is short, and marks its serial numbers sold. Sets the
    // line's BackOrder and AMOUNTBACKORDERED. Quotes and labor lines book nothing.
    StockResult bookSale(data::Description& line, const data::Invoice& inv);
    // Undoes the sale that a stored line booked, before it is written changed.
    StockResult undoSale(const data::Description& stored, const data::Invoice& inv);
    // Gives back the stock and serial numbers of a deleted line; an auction
    // item that has sold out is put back into stock.
    StockResult returnLine(const data::Description& line, const data::Invoice& inv);
    // Marks the line's serial numbers free again.
    StockResult freeSerials(const data::Description& line);
    // Marks the line's serial numbers sold again, on its date to its invoice.
    StockResult sellSerials(const data::Description& line);
    // Puts a sold-out auction item back into stock from its line.
    StockResult recreateAuctionItem(const data::Description& line);
    // A back order corrected on its line (its amount, or ended): the item's
    // amount back-ordered moves by the difference of what the line owes
    // (nothing while it is not a back order). Its stock on hand stays.
    StockResult moveBackOrder(const data::Description& before, const data::Description& after);

    // Components of special items, by one rule: a special item with M on hand (as stored) holds
    // M x amount of each component out of stock, so a row's change of amount d moves its component
    // by -M x d, and a saved change d of the special item's own amount on hand moves each component
    // by -d x amount. A back order moves by the difference taken or given back (never below 0 when
    // given back); a serialised component's serial numbers move with its stock, the row's own first. Each
    // call is a posting of its own (a savepoint inside the caller's) that leaves STO and SEN as they
    // were, so a form sharing STO keeps its unsaved edits. Components not stored are skipped.

    // A component row written (before: none for a new row) or deleted (after: none).
    StockResult componentRowChanged(const std::string& specialNo, const data::Special* before,
                                    const data::Special* after);
    // Before the special item `item` is written: its components follow the change of its amount
    // on hand from the stored record (a new item's reserved one holds 0).
    StockResult specialItemSaving(const data::Stock& item);
    // The special item is going with `onHand` stored: every component row gives back onHand x amount.
    StockResult returnComponents(const std::string& specialNo, double onHand);

private:
    struct Files;
    StockResult failed(files::FileManager& f) const;
    // Reads the line's item into STO; false when there is none.
    bool findItem(const data::Description& line, StockResult& r);
    bool findItem(const std::string& stockNo, StockResult& r);
    // Puts a line's quantity back into stock and takes its back order off the
    // item's; an auction item's back order may go below 0.
    StockResult giveBack(const data::Description& line, bool floorBackOrder);
    StockResult markSerials(const data::Description& line, bool sold);
    // markSerials as a posting of its own.
    StockResult serialsMarked(const data::Description& line, bool sold);
    StockResult markSerial(const std::string& stockNo, const std::string& number, bool sold, files::Date date,
                           files::Int32 invoiceNo);
    // Takes `taken` of a component out of stock (a negative amount gives it back), in a walk of STO;
    // a serialised component's serial numbers go with it, the row's own (`own`) first.
    StockResult moveComponent(const std::string& stockNo, double taken, const std::string& own);
    StockResult moveComponentSerials(const std::string& stockNo, double taken, const std::string& own);
    // The stored amount on hand of a special item (0 when it is not stored).
    StockResult storedOnHand(const std::string& specialNo, double& onHand);
    template <class Step> StockResult walking(Step step);
    bool booksStock(const data::Description& line, const data::Invoice& inv) const;

    data::Context& ctx_;
};

} // namespace rules
