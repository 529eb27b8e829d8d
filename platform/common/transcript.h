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
// Whether events are being written, to a file that Open opened.
bool IsOpen();

// How much the transcript holds. Every level keeps what an audit needs: the run's head,
// the dialogs and boxes with their answers, each file copied, would copy or could not,
// each leftover removed, the summary, errors and the exit. `Progress` adds the prompt
// line and the status lines of the copy; `All` also the status line of each folder the
// lookup searched, which is the bulk of a long scan.
enum class Level { Audit, Progress, All };
constexpr Level kDefaultLevel = Level::All;
// The level a name gives ("audit", "progress", "all", in lower case), set in `level` when
// that is given; false for none.
bool LevelNamed(const std::string& name, Level* level);
// The names, for a message and the help: "audit, progress or all".
const char* LevelNames();
void SetLevel(Level level);

// The first line of every run: what ran, as whom and where.
struct RunHeader {
  std::string version;
  std::string commandLine;      // system code page, as GetCommandLineA gives it
  std::string installerFolder;  // system code page; empty where it cannot be told
};
void Run(const RunHeader& header);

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
// A dry run's file, its `action` named by CopyAction. Paths as CopyFailed.
void WouldCopy(const char* source, const char* target, std::uint64_t bytes, TargetBefore before);
// A file a run copied, in the shape of WouldCopy.
void FileCopied(const char* source, const char* target, std::uint64_t bytes, TargetBefore before);
// "new", "replace" or "same": how the summary counts the file.
const char* CopyAction(TargetBefore before);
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
