#include "core/heap_tuning.hpp"

#include <malloc.h>

namespace kro {

void keep_sample_buffers_on_heap() {
    constexpr int kMapAbove = 32 << 20;   // bytes
    constexpr int kTrimAbove = 64 << 20;  // free heap top kept before it goes back to the system
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kTrimAbove);
}

}  // namespace kro
