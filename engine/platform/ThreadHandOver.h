#pragma once

namespace kestu::handover {

// A happens-before edge from `give` to a later `take` of the same address, for
// ThreadSanitizer; nothing in other builds. For hand-overs that go through Qt's own
// locks, which the sanitizer cannot see because Qt is not built for it.
void give(const void *item);
void take(const void *item);

} // namespace kestu::handover
