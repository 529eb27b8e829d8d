// Wide status text for the installer dialog's prompt line.
#pragma once

#include "platform/ui.h"

// Shows `text` on `window`: through the wide call on NT-family systems; elsewhere
// converted to the system code page in a 1024-byte buffer first, and when the narrow form
// does not fit (or cannot be made) the window keeps its old text.
void SetStatusTextWide(platform::HWND window, const wchar_t* text);

// Formats the wide printf-style `format` into the process-wide status text buffer (2048
// wide characters; longer output is cut at its end) and shows it with SetStatusTextWide.
void SetStatusTextFormat(platform::HWND window, const wchar_t* format, ...);
