// The fault-injection seam of the platform layer: a test makes the Nth call of one
// operation fail with a chosen error, once or from then on, without touching the core.
// Off in normal runs: with nothing armed every check is a single branch.
#pragma once

#include "platform/win32_types.h"

namespace platform::faults {

enum class Operation {
  Allocate,      // GlobalAlloc
  FileOpen,      // fopen, CreateReplacementFile
  Read,          // fread
  Write,         // fwrite
  Close,         // fclose, the close of CommitReplacementFile
  FolderCreate,  // _mkdir
  Rename,        // the rename of CommitReplacementFile
  Count
};

// Arms `operation` so that its `nth` call from now on (1 = the next one) fails with
// `error`: an errno value for the run-time library's calls, a Win32 error code for the
// others. With `persistent`, every call from the Nth on fails.
void Arm(Operation operation, int nth, int error, bool persistent = false);
// Arms `operation` so that its `nth` call from now on first runs `action`, then goes on
// as if nothing were armed: a crash at a point the test chooses (an action that ends the
// process), or a change to the file system at that very point.
void ArmAction(Operation operation, int nth, void (*action)());
// The same from a text "operation:nth" (operation one of alloc, open, read, write, close,
// mkdir, rename), as a crash test hands it to the program; false when the text is not of
// that form, and nothing is armed.
bool ArmActionFromText(const char* text, void (*action)());

// Disarms everything, the platform-id override included, and forgets all counts.
void Reset();
// How many faults have been injected since the last Reset.
int Injected();

// Used by the system wrappers: 0 to go on, else the error to fail with.
int Check(Operation operation);

// Makes GetVersionExA report `platformId` (so that the narrow path of NT-less systems can
// be tested); a negative value restores the real answer.
void OverridePlatformId(int platformId);
int PlatformIdOverride();

}  // namespace platform::faults
