// The installation run: everything after the user's Yes in the installer dialog.
#pragma once

#include "platform/ui.h"

// Runs one installation on the installer dialog's status line (control 1001) and prompt
// line (control 1000): determines the destination, warns when it lacks
// tolvanConfiguration.dll, refuses a destination that is the installer folder or lies
// inside a folder the run copies, disables the dialog's Cancel button, copies rp, cblinks
// and every folder of the installer folder whose name holds "tolvanconfiguration" in any
// letter case, and ends with a box that says whether every file was copied. Returns when
// the copying is done; the refusals (those of the destination choice, No to the warning, a
// destination the payload would be copied into, an installer folder that cannot be found)
// end the process instead, with the declined status.
void RunInstallation(platform::HWND statusLine, platform::HWND promptLine);
