// Copying one file so that its target is replaced whole or not at all.
#pragma once

// The size of the blocks a file is copied in, and of the buffer taken for each file.
constexpr int kCopyBlockBytes = 262144;

// What the name a copy bears while it is named adds to its target's name. It lies beside
// the target; one that a killed process left behind is replaced by the next copy of the
// same file.
constexpr char kTemporarySuffix[] = ".tci~";

// Copies `source` over `target`, in blocks of kCopyBlockBytes: the content is written to
// a replacement file in the target's folder (platform::CreateReplacementFile), which takes
// the target's place only once complete. While it bears a name, that is the target's name
// followed by kTemporarySuffix, once more for every name of that form the source's folder
// holds itself. On any failure the replacement is abandoned, the target stays as it was
// and the failure is recorded (copy_failures.h): a source or replacement that cannot be
// opened, read, written or closed, a target that cannot be replaced, a copy buffer that
// cannot be had, a read-only target, a target that is the source itself, and a temporary
// path that would not fit in a Path. Returns 1 when the file was copied whole, else 0.
int CopyOneFile(const char* source, const char* target);
