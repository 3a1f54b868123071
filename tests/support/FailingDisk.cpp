/*
 * Puts a VFS of its own in front of SQLite's default one, handing calls on and answering writes
 * and syncs with a chosen code when told to. A connection opened while it is the default gets its
 * files from shimOpen, which pairs the real file with a small front whose method table holds the
 * shims. The fault codes and both VFS records are shared by the whole process, so just one
 * FailingDisk may live at a time, created before the connections it is to disturb.
 */
#include "tests/support/FailingDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstddef>

namespace testing_support {

namespace {

// Zero means no fault; another value is returned as it stands. Atomic, so a test can change it
// while another thread writes.
std::atomic<int> writeFault{0};
std::atomic<int> syncFault{0};
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs shimVfs;

// Our file in front, the real one right behind it in the same allocation.
struct ShimFile {
    // Must stay the first member: SQLite hands back a pointer to this base, and real() casts it to
    // the whole ShimFile.
    sqlite3_file base;
    sqlite3_file* real;
};
// Rounded up to a multiple of 16 so the real file behind starts aligned: a ShimFile of 16 bytes
// gives 16, one of 24 would give 32.
constexpr int RealOffset = int((sizeof(ShimFile) + 15) / 16 * 16);

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<ShimFile*>(f)->real;
}

int shimClose(sqlite3_file* f)
{
    return real(f)->pMethods->xClose(real(f));
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    // With a fault set nothing of this write reaches the real file; reads and truncates still go
    // through.
    if (int rc = writeFault.load())
        return rc;
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags)
{
    // Writes made before a failed sync have already been handed to the real file; only their flush
    // is refused.
    if (int rc = syncFault.load())
        return rc;
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int shimLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int shimUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int shimSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int shimDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// Version 3 tells SQLite that the shared memory and fetch methods are there too. The shims call
// their counterparts without looking, so the real file must have them as well.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    s->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + RealOffset);
    // Cleared first, as the real open may fail before it sets the methods, and the check below
    // would then read leftover bytes.
    s->real->pMethods = nullptr;
    const int rc = realVfs->xOpen(realVfs, name, s->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even when the open failed.
    s->base.pMethods = s->real->pMethods ? &shimMethods : nullptr;
    return rc;
}
int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // The real VFS is passed, not the shim, since its functions may look into their own record.
    return realVfs->xDelete(realVfs, name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return realVfs->xAccess(realVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return realVfs->xFullPathname(realVfs, name, n, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name)
{
    return realVfs->xDlOpen(realVfs, name);
}
void shimDlError(sqlite3_vfs*, int n, char* out)
{
    realVfs->xDlError(realVfs, n, out);
}
void (*shimDlSym(sqlite3_vfs*, void* h, const char* sym))(void)
{
    return realVfs->xDlSym(realVfs, h, sym);
}
void shimDlClose(sqlite3_vfs*, void* h)
{
    realVfs->xDlClose(realVfs, h);
}
int shimRandomness(sqlite3_vfs*, int n, char* out)
{
    return realVfs->xRandomness(realVfs, n, out);
}
int shimSleep(sqlite3_vfs*, int us)
{
    return realVfs->xSleep(realVfs, us);
}
int shimCurrentTime(sqlite3_vfs*, double* out)
{
    return realVfs->xCurrentTime(realVfs, out);
}
int shimGetLastError(sqlite3_vfs*, int n, char* out)
{
    return realVfs->xGetLastError(realVfs, n, out);
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

} // namespace

FailingDisk::FailingDisk()
{
    // The default VFS is there once SQLite is initialized. It must be looked up before the shim is
    // registered, or the shim would find itself and forward to itself.
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    shimVfs = sqlite3_vfs{};
    shimVfs.iVersion = 2;
    // Room for both files: with an offset of 16 and a real file of 120 bytes, SQLite allocates
    // 136.
    shimVfs.szOsFile = RealOffset + realVfs->szOsFile;
    shimVfs.mxPathname = realVfs->mxPathname;
    shimVfs.zName = "failing-disk";
    shimVfs.xOpen = shimOpen;
    shimVfs.xDelete = shimDelete;
    shimVfs.xAccess = shimAccess;
    shimVfs.xFullPathname = shimFullPathname;
    shimVfs.xDlOpen = shimDlOpen;
    shimVfs.xDlError = shimDlError;
    shimVfs.xDlSym = shimDlSym;
    shimVfs.xDlClose = shimDlClose;
    shimVfs.xRandomness = shimRandomness;
    shimVfs.xSleep = shimSleep;
    shimVfs.xCurrentTime = shimCurrentTime;
    shimVfs.xGetLastError = shimGetLastError;
    shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    heal();
    sqlite3_vfs_register(&shimVfs, 1);
}

FailingDisk::~FailingDisk()
{
    // Faults are cleared first because files still open keep the shim methods after the VFS is
    // unregistered.
    heal();
    sqlite3_vfs_unregister(&shimVfs);
}

void FailingDisk::failWrites(int rc)
{
    writeFault = rc;
}
void FailingDisk::failSyncs(int rc)
{
    syncFault = rc;
}

} // namespace testing_support
