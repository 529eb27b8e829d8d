// The transcript: JSON Lines in UTF-8, one event a line, flushed as it happens, appended
// to the file that --log names. Texts and paths appear exactly as the program holds them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/copy_tally.h"
#include "platform/win32_types.h"

namespace platform::transcript {

// Appends to `path` from now on: a regular file only, opened without waiting, never
// through a link of its own. False when it cannot be opened, with `problem` (when given)
// saying why, to follow the file's name: "is a folder", "is not a regular file (a FIFO,
// socket or device)", "is a link", "cannot be opened: " and what the system says.
bool Open(const std::string& path, std::string* problem = nullptr);
void Close();

void Prompt(const std::string& text);
void Status(const std::string& text);
// `answer` is "ok", "yes", "no" or "none".
void Message(const std::string& caption, const std::string& text, UINT style,
             const std::string& answer);
// `name` is "installer", "destination" or "about"; `answer` "yes", "ok", "cancel" or
// "none". The destination dialog also reports its label, the text it proposed and, on
// ok, the text accepted.
struct DialogEnd {
  std::string name;
  std::string answer;
  bool destination = false;
  std::string label;
  std::string proposed;
  bool hasAccepted = false;
  std::string accepted;
};
void Dialog(const DialogEnd& end);
// Paths as the core holds them (system code page); converted to UTF-8 here.
void CopyFailed(const char* source, const char* target, const std::string& error);
// As CopyFailed, of paths already in UTF-8: names the system code page cannot spell.
void CopyFailedOfUtf8(const std::string& source, const std::string& target,
                      const std::string& error);
// A dry run's file, its `action` named by WouldCopyAction. Paths as CopyFailed.
void WouldCopy(const char* source, const char* target, std::uint64_t bytes, TargetBefore before);
// "new", "replace" or "same": how the summary of the real run will count the file.
const char* WouldCopyAction(TargetBefore before);
// A replacement file that a killed run left at `path` (as CopyFailed) was removed.
void LeftoverRemoved(const char* path);
// What the copy did and how long it took, written once before `exit` when a copy ran.
void Summary(const CopyTally& tally, double seconds);
// Why the run could not begin as its command line asks (a bad answers file, a window that
// cannot open), as the one line on stderr says it, before its `exit`.
void Error(const std::string& text);
void Exit(int code);

// The escaped JSON string for `text` (quotes included); invalid UTF-8 becomes U+FFFD.
std::string Quote(const std::string& text);

}  // namespace platform::transcript
