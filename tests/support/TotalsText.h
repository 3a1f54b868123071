/*
 * Reads the running totals into a map that two snapshots can be compared by; amounts are rounded
 * to two decimals, so smaller differences do not show.
 */
#pragma once

#include "platform/files/Connection.h"

#include <sqlite3.h>

#include <map>
#include <string>

namespace testing_support {

// Every figure of every running-total record, as text, by record number.
inline std::map<int, std::string> totalsText(files::Connection& conn)
{
    std::map<int, std::string> out;
    files::Statement s = conn.prepare(
        files::Store::Data, "SELECT \"RecordNo\", printf('%d|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f',"
                            " \"TotalItems\", \"COST\", \"RETAIL\", \"DISCOUNT\", \"COD\", \"SHIPPING\", \"TAX\","
                            " \"COUNTYTAX\", \"CITYTAX\", \"LABOR\", \"TOTALDUE\", \"GST\", \"TOTALCOST\") FROM \"TotalInv\"");
    // The text belongs to the statement only until its next step; assigning it to std::string
    // copies it in time.
    while (s.valid() && s.step() == SQLITE_ROW)
        out[sqlite3_column_int(s.get(), 0)] = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
    s.reset();
    return out;
}

} // namespace testing_support
