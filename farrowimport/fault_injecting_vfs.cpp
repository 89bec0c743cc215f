#include "farrowimport/fault_injecting_vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>

namespace veltrano::brovik::testing {
namespace {

Fault g_fault = Fault::kNone;
int64_t g_at = 0;
int64_t g_seen = 0;
std::function<void()> g_pause;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// Our file: the method table, then the real VFS's file right after it.
struct WrappedFile {
  sqlite3_file base;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
WrappedFile* Wrapped(sqlite3_file* file) { return reinterpret_cast<WrappedFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Wrapped(file)->real(); }

// SQLITE_OK to go on, else the code of the refused write.
int CountWrite() {
  ++g_seen;
  if (g_fault == Fault::kNone || g_seen < g_at) return SQLITE_OK;
  if (g_fault == Fault::kCrash) _exit(kCrashExitCode);
  if (g_fault == Fault::kPause) {
    if (g_seen == g_at) g_pause();
    return SQLITE_OK;
  }
  return SQLITE_FULL;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), out, n, at); }
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  if (const int refused = CountWrite(); refused != SQLITE_OK) return refused;
  return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (const int refused = CountWrite(); refused != SQLITE_OK) return refused;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
// Counted, not made: what a process that ends leaves behind is what it
// wrote, flushed or not, and the sweeps stay quick.
int Sync(sqlite3_file*, int) {
  if (const int refused = CountWrite(); refused != SQLITE_OK) return SQLITE_IOERR_FSYNC;
  return SQLITE_OK;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }

// Version 2: no memory-mapped reads, so every write goes through Write.
const sqlite3_io_methods kMethods = {
    2,        Close,           Read,      Write,         Truncate,  Sync,        FileSize,
    Lock,     Unlock,          CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,   ShmLock,         ShmBarrier, ShmUnmap,     nullptr,   nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  WrappedFile* wrapped = Wrapped(file);
  const int rc = g_real->xOpen(g_real, name, wrapped->real(), flags, out_flags);
  wrapped->base.pMethods = wrapped->real()->pMethods != nullptr ? &kMethods : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  if (const int refused = CountWrite(); refused != SQLITE_OK) return SQLITE_IOERR_DELETE;
  return g_real->xDelete(g_real, name, sync_dir);
}

}  // namespace

void InjectFault(Fault fault, int64_t at, std::function<void()> pause) {
  g_fault = fault;
  g_at = at;
  g_pause = std::move(pause);
  g_seen = 0;
  if (g_real != nullptr) return;
  g_real = sqlite3_vfs_find(nullptr);
  g_vfs = *g_real;
  // The rest of the default VFS's methods serve as they are: only opening
  // and deleting look at the VFS they are called on.
  g_vfs.szOsFile = static_cast<int>(sizeof(WrappedFile)) + g_real->szOsFile;
  g_vfs.zName = "fault-injecting";
  g_vfs.pNext = nullptr;
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  sqlite3_vfs_register(&g_vfs, 1);
}

int64_t WritesSeen() { return g_seen; }

}  // namespace veltrano::brovik::testing
