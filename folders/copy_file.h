// Copying one file so that its target is replaced whole or not at all.
#pragma once

// The size of the blocks a file is copied in, and of the buffer taken for each file.
constexpr int kCopyBlockBytes = 262144;

// Copies `source` over `target`, in blocks of kCopyBlockBytes: the content is written to
// a replacement file in the target's folder (platform::CreateReplacementFile), which takes
// the target's place only once complete, with the source's permission bits where the
// system has them. A target that is a link is replaced, never written through. On any
// failure the replacement is abandoned, the target stays as it was and the failure is
// recorded (copy_failures.h): a source that is no regular file (a FIFO, socket or device,
// which is never read), a source or replacement that cannot be opened, read, written or
// closed, a target that cannot be replaced, a copy buffer that cannot be had, a folder
// standing at the target, a read-only target, a target that is the source itself, and a
// source that changed while it was copied: one that held other than the bytes read, or
// whose size or change time after the last read is not what it was at its open.
// Returns 1 when the file was copied whole, else 0.
int CopyOneFile(const char* source, const char* target);
