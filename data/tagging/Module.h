#pragma once

// The tagging module's own state; only the tagging sources include this.

#include "data/tagging/CriticalSection.h"
#include "platform/files/Connection.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace data {
class Context;
}

namespace data::tagging {

// How many tags one table has, as this context last knew; table 0: nothing known.
struct CountCache {
    files::Int32 table = 0;
    files::Int32 count = 0;
};

// What one context keeps of its tagging work. Both files live in one
// database, so their bulk runs share one transaction, which begins with the
// first run of either file and ends with the last.
struct ThreadState {
    CountCache ptrCount;
    CountCache posCount;
    int ptrRuns = 0;
    int posRuns = 0;
    bool ptrOpened = false; // the run's own open of the file
    bool posOpened = false;
    std::unique_ptr<files::Transaction> run;
    bool runFailed = false;
    // Deletion failures noticed while a transaction was open: shown once it has ended.
    std::vector<QString> notDeleted;

    int runs() const { return ptrRuns + posRuns; }
};

// One list of an in-memory store: values in ascending order without
// duplicates, and where its walk stands. index 0: no walk; -1: the list
// changed, so the walk's place is found again from `current`.
template <class V> struct MemoryList {
    std::vector<V> values;
    int index = 0;
    V current{};
};

template <class V> using MemoryStore = std::map<files::Int32, MemoryList<V>>;

// Process-wide: the lock, the tag user and the in-memory stores (all read and
// changed under the lock), and every context's state.
struct Module {
    Module();

    std::unique_ptr<ST::CriticalSection> sync;
    files::Int32 tagUser = 0;
    MemoryStore<std::string> positions;
    MemoryStore<files::Int32> numbers;

    std::mutex threadsMutex;
    std::map<const Context*, std::unique_ptr<ThreadState>> threads;
};

Module& module();
ThreadState& threadState(Context& ctx);

// Empties both in-memory stores; the caller holds the lock.
void shutDownMemoryStores(Module& m);

} // namespace data::tagging
