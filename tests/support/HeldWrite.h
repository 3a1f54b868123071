#pragma once

#include <QString>

#include <sqlite3.h>

namespace testing_support {

// Another station in the middle of a write on a database: its write lock is
// held until this goes out of scope, longer than any busy timeout waits.
class HeldWrite {
public:
    explicit HeldWrite(const QString& database)
    {
        if (sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldWrite()
    {
        if (held_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

} // namespace testing_support
