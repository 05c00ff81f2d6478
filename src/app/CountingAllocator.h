#pragma once
// The binary's global operator new and delete count the heap blocks they hand out and their
// bytes, so `soak` can show what is still alive after each battle. Only the armorfront binary
// has them: the benchmarks count with allocators of their own, and the tests need none.

#include "app/MemorySample.h"

/// The blocks made by operator new (every form) and not yet deleted, with their bytes; empty
/// in a build with AddressSanitizer, whose own operator new stays in place to catch
/// mismatched deletes.
std::optional<HeapCount> LiveHeapCount();
