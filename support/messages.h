// Message boxes with printf-style texts. Every box has no owner window; styles are the
// platform's message-box flags by value.
#pragma once

#include <cstdarg>

#include "platform/ui.h"

// Formats the wide `format` with `arguments` into a tracked buffer with room for the
// format's own characters and 512 more, and shows it under the wide `caption` with style
// `type`: through the wide call on NT-family systems. Elsewhere text and caption are
// converted to the system code page first; a text whose narrow form does not fit in
// (format length + 1024) bytes is not shown, and a caption whose narrow form does not fit
// in 1024 bytes is shown empty. Returns the box's result, or 0 when no box was shown.
int ShowWideMessage(const wchar_t* format, platform::UINT type, const wchar_t* caption,
                    va_list arguments);

// ShowWideMessage with the task-modal style (8192).
int ShowTaskModalWideMessage(const wchar_t* caption, const wchar_t* format, ...);

// Formats `format` into a tracked buffer of (format length + 1024) bytes, longer output
// cut at its end, and shows it under `caption` with `type` combined with set-foreground
// (65536) and task-modal (8192).
void ShowInfoMessage(const char* caption, platform::UINT type, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Formats `format` into a 2048-character buffer, longer output cut at its end, and asks
// under `caption` with `type` combined with Yes/No (4), set-foreground and task-modal.
// Returns 1 exactly when the answer is Yes, 0 for No or any other way of closing the box.
int AskYesNo(const char* caption, platform::UINT type, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
