// The transcript: JSON Lines in UTF-8, one event a line, flushed as it happens, appended
// to the file that --log names. Texts and paths appear exactly as the program holds them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/copy_tally.h"
#include "platform/win32_types.h"

namespace platform::transcript {

// Appends to `path` from now on; false (with errno set) when it cannot be opened.
bool Open(const std::string& path);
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
// A dry run's file, its `action` named by WouldCopyAction. Paths as CopyFailed.
void WouldCopy(const char* source, const char* target, std::uint64_t bytes, TargetBefore before);
// "new", "replace" or "same": how the summary of the real run will count the file.
const char* WouldCopyAction(TargetBefore before);
// What the copy did and how long it took, written once before `exit` when a copy ran.
void Summary(const CopyTally& tally, double seconds);
void Exit(int code);

// The escaped JSON string for `text` (quotes included); invalid UTF-8 becomes U+FFFD.
std::string Quote(const std::string& text);

}  // namespace platform::transcript
