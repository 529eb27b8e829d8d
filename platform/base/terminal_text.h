// What the program prints for a person at a terminal (stderr, stdout). Texts that come from
// files, names, answers or the command line may hold control characters; printed as they
// are, an escape sequence could move the cursor, recolour or rewrite what the terminal
// shows, so each one is shown as an escape instead.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` with every C0 control character and DEL shown as \xNN (\x1b for ESC), every C1
// control character (U+0080 to U+009F) as \u00NN, and every byte that is not part of
// well-formed UTF-8 as \xNN; everything else, the backslash included, as it is.
std::string TerminalSafe(std::string_view text);

// What a notice takes off the terminal before it is printed: the progress line sets its
// own Clear when it starts showing (progress_line.h); null (the default) takes nothing.
void SetClearBeforeNotice(void (*clear)());

// Prints one line on stderr: the program's name, `line` made terminal-safe, a line break.
void PrintNotice(std::string_view line);

}  // namespace platform
