// A fault-injecting file system under SQLite, for tests: wraps the default
// VFS and becomes the default itself, so every database the process opens
// from then on (the record files and the ODBC driver's database alike) goes
// through it. It counts the writes and syncs and, at a chosen one, ends the
// process at once as a crash would (exit code kCrashExitCode, nothing
// flushed that was not flushed) or refuses it and every later one as a full
// disk does, or pauses the process there until the test lets it go on.
// Syncs are counted but not made (a test crashes the process, not the
// machine), which also keeps a sweep over every write quick.
#pragma once

#include <cstdint>
#include <functional>

namespace veltrano::brovik::testing {

inline constexpr int kCrashExitCode = 86;

enum class Fault { kNone, kCrash, kDiskFull, kPause };

// Installs the wrapper (once; it stays for the rest of the process) with the
// fault at write or sync number `at` (from 1); Fault::kNone counts only.
// Fault::kPause calls `pause` at that write, before making it, and makes
// the write when it returns.
void InjectFault(Fault fault, int64_t at, std::function<void()> pause = {});

// The writes and syncs seen since InjectFault.
int64_t WritesSeen();

}  // namespace veltrano::brovik::testing
