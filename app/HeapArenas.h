#pragma once

namespace kestu::HeapArenas {

// The window application runs for weeks with pools whose threads end when idle and are
// made again when work comes. The C library gives a new thread a heap arena of its own
// while it has fewer than eight per core, and an arena keeps what it once held: after
// days, one more arena is a step of megabytes that never comes back. As many arenas as
// cores (at least two) share the heap without that step; no more threads than that run
// at once anyway. Called first, before any thread is made.
void limitToCores();

} // namespace kestu::HeapArenas
