#pragma once

namespace korvane {

// An analysis of a large project keeps gigabytes of small objects alive;
// a heap on large pages saves most of the page faults and TLB misses that
// would cost. Call first thing in a program's main. Does nothing where the
// program keeps the system's allocator (the sanitizer builds).
void UseLargeHeapPages();

}  // namespace korvane
