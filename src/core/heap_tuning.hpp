#pragma once
// Sample buffers of a few megabytes (an hour of a channel) are made and
// dropped all the time: by every formula evaluation, filter and reload.
// glibc maps each such buffer afresh from the system and returns it on
// free, so every sample of every new buffer first costs a page fault.
// Keeping buffers up to 32 MB on the heap lets the next one reuse their
// pages; larger ones (a day of a channel) are still mapped and returned.

namespace kro {

// Called once at the start of each program.
void keep_sample_buffers_on_heap();

}  // namespace kro
