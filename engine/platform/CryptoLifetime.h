#pragma once

namespace kestu::CryptoLifetime {

// To be called first thing in main, before anything uses OpenSSL.
//
// OpenSSL frees a thread's own state when that thread ends, and its global state in a
// clean-up at exit. Qt's threads are detached: a pool's thread may still be ending
// while the process exits, and when OpenSSL's clean-up runs first, that thread's state
// is lost instead of freed. Without the clean-up, every ending thread frees its own and
// the rest goes with the process.
void skipCleanupAtExit();

} // namespace kestu::CryptoLifetime
