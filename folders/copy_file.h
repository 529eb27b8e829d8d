// Copying one file so that its target is replaced whole or not at all.
#pragma once

// The size of the blocks a file is copied in, and of the buffer taken for each file.
constexpr int kCopyBlockBytes = 262144;

// What a temporary copy's name adds to its target's name. The temporary file lies beside
// the target; one left behind by a killed process is overwritten by the next copy of the
// same file.
constexpr char kTemporarySuffix[] = ".tci~";

// Copies `source` over `target`, in blocks of kCopyBlockBytes: the content is written to
// a temporary file in the target's folder (the target's name followed by kTemporarySuffix,
// once more for every name of that form the source's folder holds itself), which is then
// renamed over the target. On any failure the temporary file is deleted, the target stays
// as it was and the failure is recorded (copy_failures.h): a source or temporary file
// that cannot be opened, read, written or closed, a rename that fails, a copy buffer that
// cannot be had, a read-only target, a target that is the source itself, and a temporary
// path that would not fit in a Path. Returns 1 when the file was copied whole, else 0.
int CopyOneFile(const char* source, const char* target);
