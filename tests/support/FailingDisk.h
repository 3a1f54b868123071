#pragma once

// A disk that fails on demand, for tests of what a failed write tells the
// operator: while it lives it is the default way SQLite reaches files, passing
// everything through to the real one, and answers writes or syncs with the
// code a full or broken disk gives once told to.
namespace testing_support {

class FailingDisk {
public:
    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // The result every write (xWrite) or sync (xSync) gives from now on; 0: the real one.
    void failWrites(int rc);
    void failSyncs(int rc);
    void heal()
    {
        failWrites(0);
        failSyncs(0);
    }
};

} // namespace testing_support
