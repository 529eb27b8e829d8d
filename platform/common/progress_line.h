// The progress an unattended run shows on a terminal: one line on standard error,
// rewritten in place (a carriage return, the text cut to the terminal's width, blanks to
// its end) with the phase, the figures reached (folders searched; files and bytes copied,
// from the copy's tally), their rate and the folder. Nothing of it when standard error is
// no terminal, so that a log gets only the plain lines.
#pragma once

#include <string>

namespace platform::progress_line {

// Shows the line from now on when standard error is a terminal; nothing otherwise. The
// scan's and the copy's steps (the busy hook) redraw it when due.
void Start();

// Whether Start found a terminal to show the line on.
bool Active();

// The status line now shows `text` (UTF-8): "Searching for previous installation:" or
// "Copying:", a line break and the folder. Counted as a folder searched or copied.
void StatusShown(const std::string& text);

// Draws the line with what it knows now, unless it was drawn less than a tenth of a
// second ago.
void Step();

// Takes the line off the terminal, so that what is printed next stands on its own; the
// next step draws it again.
void Clear();

}  // namespace platform::progress_line
