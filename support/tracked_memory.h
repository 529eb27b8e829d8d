// The tracked allocator that backs the message buffers: fixed blocks of the platform's
// heap, counted in a process-wide total that is only ever reported.
#pragma once

// Adds `bytes` to the allocation total (before trying) and returns a fixed block of that
// many bytes. Never returns without a block: when the heap cannot meet the request (a
// negative request never can), it shows "FATAL memory allocation error", then the request,
// the total and the platform's last error, then "Failure while allocating memory", and
// ends the process with ExitStatus::FatalError. A request that fails while that report is
// being shown (the third box needs a block too) ends the process at once, with no further
// box, so that the report never recurses.
void* TrackedAlloc(int bytes);

// Subtracts the size the platform reports for `block` from the allocation total, then
// releases it. `block` comes from TrackedAlloc.
void TrackedFree(void* block);

// The allocation total: the bytes requested through TrackedAlloc, failed requests
// included, minus the sizes of the blocks released through TrackedFree.
int TrackedAllocationTotal();
