#include "log/HeapPages.h"

#ifdef KORVANE_MIMALLOC
#include <mimalloc.h>
#endif

namespace korvane {

void UseLargeHeapPages() {
#ifdef KORVANE_MIMALLOC
  mi_option_enable(mi_option_large_os_pages);
#endif
}

}  // namespace korvane
