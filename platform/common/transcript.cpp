// The transcript file: one JSON object a line, each written and flushed as its event
// happens, so that a run that ends abruptly still leaves everything before its end.
#include "platform/common/transcript.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/base/terminal_text.h"
#include "platform/base/utf8.h"
#include "platform/system.h"

namespace platform::transcript {
namespace {

std::FILE* logFile = nullptr;
Level level = kDefaultLevel;
// A log that cannot be written is said so once, not once a line.
bool writeFailureReported = false;

// When an event happens, in UTC to the millisecond ("2026-12-18T22:01:02.345Z"): the
// system's clock as the first event read it, moved on by a steady clock, so that the times
// of one transcript never go back, even when the system's clock is set back meanwhile.
std::string EventTime() {
  using namespace std::chrono;
  static const system_clock::time_point wallAtFirst = system_clock::now();
  static const steady_clock::time_point steadyAtFirst = steady_clock::now();
  const system_clock::time_point now =
      wallAtFirst + duration_cast<system_clock::duration>(steady_clock::now() - steadyAtFirst);
  const long long sinceEpoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
  const auto seconds = static_cast<std::time_t>(sinceEpoch / 1000);
  char text[64] = "";
  if (const std::tm* utc = std::gmtime(&seconds)) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc->tm_year + 1900,
                  utc->tm_mon + 1, utc->tm_mday, utc->tm_hour, utc->tm_min, utc->tm_sec,
                  static_cast<int>(sinceEpoch % 1000));
  }
  return text;
}

// A line under construction: the event's name and its time first, then its fields in
// order. Without a log nothing reads it, so nothing of it is built (a copy's line for each
// file would otherwise cost more than the file's system calls).
class Line {
 public:
  explicit Line(const char* event) {
    if (logFile != nullptr)
      text_ = "{\"event\":" + Quote(event) + ",\"time\":" + Quote(EventTime());
  }

  Line& Text(const char* name, const std::string& value) {
    if (logFile != nullptr) text_ += ",\"" + std::string(name) + "\":" + Quote(value);
    return *this;
  }

  Line& Number(const char* name, long long value) {
    if (logFile != nullptr) text_ += ",\"" + std::string(name) + "\":" + std::to_string(value);
    return *this;
  }

  Line& Count(const char* name, std::uint64_t value) {
    if (logFile != nullptr) text_ += ",\"" + std::string(name) + "\":" + std::to_string(value);
    return *this;
  }

  // Seconds to the millisecond, as a JSON number with three decimals.
  Line& Seconds(const char* name, double value) {
    if (logFile == nullptr) return *this;
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", value);
    text_ += ",\"" + std::string(name) + "\":" + number;
    return *this;
  }

  void Write() {
    if (logFile == nullptr) return;
    text_ += "}\n";
    const bool written = std::fputs(text_.c_str(), logFile) >= 0 && std::fflush(logFile) == 0;
    if (!written && !writeFailureReported) {
      writeFailureReported = true;
      PrintNotice(std::string("cannot write the log: ") + std::strerror(errno));
    }
  }

 private:
  std::string text_;
};

// The JSON form of one well-formed character, `bytes` its UTF-8 form. DEL and the C1
// controls, which JSON lets stand, are escaped too, so that a transcript shown on a
// terminal cannot drive it; the decoded text is the same.
void AppendCharacter(std::string& out, char32_t character, std::string_view bytes) {
  switch (character) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
  }
  if (IsControlCharacter(character)) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(character));
    out += escape;
  } else {
    out += bytes;
  }
}

// Why the log at `path` could not be opened, from the errno of the open: a folder fails as
// on Windows (EACCES), so its attributes tell it from a file nobody may write.
std::string OpenProblem(const std::string& path, int error) {
  if (error == ELOOP) return "is a link";
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return SettingsFileRefusal(SettingsFileRead::Folder);
  }
  if (error == kNotRegularFileErrno) return SettingsFileRefusal(SettingsFileRead::SpecialFile);
  return std::string("cannot be opened: ") + std::strerror(error);
}

}  // namespace

bool Open(const std::string& path, std::string* problem) {
  // Through the platform, so that a Windows path names the same file as it does for the core.
  std::FILE* file = platform::fopen(path.c_str(), "ab");
  if (file == nullptr) {
    if (problem != nullptr) *problem = OpenProblem(path, errno);
    return false;
  }
  Close();
  logFile = file;
  writeFailureReported = false;
  return true;
}

void Close() {
  if (logFile == nullptr) return;
  platform::fclose(logFile);
  logFile = nullptr;
}

bool IsOpen() { return logFile != nullptr; }

bool LevelNamed(const std::string& name, Level* named) {
  static const struct {
    const char* name;
    Level level;
  } kLevels[] = {{"audit", Level::Audit}, {"progress", Level::Progress}, {"all", Level::All}};
  for (const auto& known : kLevels) {
    if (name == known.name) {
      if (named != nullptr) *named = known.level;
      return true;
    }
  }
  return false;
}

const char* LevelNames() { return "audit, progress or all"; }

void SetLevel(Level chosen) { level = chosen; }

void Run(const RunHeader& header) {
  const RunIdentity identity = CurrentRunIdentity();
  Line("run")
      .Text("version", header.version)
      .Text("build", identity.build)
      .Text("command_line", SystemTextToUtf8(header.commandLine))
      .Text("wine_prefix", SystemTextToUtf8(identity.winePrefix))
      .Text("user", SystemTextToUtf8(identity.user))
      .Text("host", SystemTextToUtf8(identity.host))
      .Text("installer_folder", SystemTextToUtf8(header.installerFolder))
      .Count("pid", identity.processId)
      .Write();
}

void Prompt(const std::string& text) {
  if (level != Level::Audit) Line("prompt").Text("text", text).Write();
}

// The status lines before the copy begins are the lookup's, one for each folder searched.
void Status(const std::string& text) {
  const bool shown = level == Level::All || (level == Level::Progress && CopyHasBegun());
  if (shown) Line("status").Text("text", text).Write();
}

void Message(const std::string& caption, const std::string& text, UINT style,
             const std::string& answer) {
  Line("message")
      .Text("caption", caption)
      .Text("text", text)
      .Number("style", style)
      .Text("answer", answer)
      .Write();
}

void Dialog(const DialogEnd& end) {
  Line line("dialog");
  line.Text("name", end.name).Text("answer", end.answer);
  if (end.destination) {
    line.Text("label", end.label).Text("proposed", end.proposed);
    if (end.hasAccepted) line.Text("accepted", end.accepted);
  }
  line.Write();
}

void CopyFailed(const char* source, const char* target, const std::string& error) {
  CopyFailedOfUtf8(source == nullptr ? std::string() : SystemTextToUtf8(source),
                   target == nullptr ? std::string() : SystemTextToUtf8(target), error);
}

void CopyFailedOfUtf8(const std::string& source, const std::string& target,
                      const std::string& error) {
  Line("copy-failed").Text("source", source).Text("target", target).Text("error", error).Write();
}

void LeftoverRemoved(const char* path) {
  Line("leftover-removed").Text("path", SystemTextToUtf8(path)).Write();
}

void Summary(const CopyTally& tally, double seconds) {
  Line("summary")
      .Count("folders_created", tally.foldersCreated)
      .Count("files_new", tally.filesNew)
      .Count("files_replaced", tally.filesReplaced)
      .Count("files_same", tally.filesSame)
      .Count("files_not_copied", tally.filesNotCopied)
      .Count("bytes_copied", tally.bytesCopied)
      .Seconds("seconds", seconds)
      .Write();
}

const char* CopyAction(TargetBefore before) {
  switch (before) {
    case TargetBefore::Missing:
      return "new";
    case TargetBefore::Different:
      return "replace";
    case TargetBefore::Same:
      return "same";
  }
  return "";
}

namespace {

// A file of the copy, `event` "would-copy" or "copied": one shape for both.
void CopyLine(const char* event, const char* source, const char* target, std::uint64_t bytes,
              TargetBefore before) {
  if (logFile == nullptr) return;
  Line(event)
      .Text("source", SystemTextToUtf8(source))
      .Text("target", SystemTextToUtf8(target))
      .Count("size", bytes)
      .Text("action", CopyAction(before))
      .Write();
}

}  // namespace

void WouldCopy(const char* source, const char* target, std::uint64_t bytes, TargetBefore before) {
  CopyLine("would-copy", source, target, bytes, before);
}

void FileCopied(const char* source, const char* target, std::uint64_t bytes, TargetBefore before) {
  CopyLine("copied", source, target, bytes, before);
}

void Error(const std::string& text) { Line("error").Text("text", text).Write(); }

void Exit(int code) { Line("exit").Number("code", code).Write(); }

namespace {

// Whether `byte` stands for itself in a JSON string: printable ASCII but the quote and the
// backslash.
bool StandsForItself(char byte) {
  return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  std::size_t at = 0;
  while (at < text.size()) {
    // A run of characters that stand for themselves, most of a path, is taken whole.
    std::size_t plain = at;
    while (plain < text.size() && StandsForItself(text[plain])) ++plain;
    if (plain > at) {
      out.append(text, at, plain - at);
      at = plain;
      continue;
    }
    const Utf8Sequence sequence = Utf8SequenceAt(text, at);
    if (sequence.valid) {
      AppendCharacter(out, sequence.character, std::string_view(text).substr(at, sequence.length));
    } else {
      out += kReplacementCharacter;
    }
    at += sequence.length;
  }
  out += '"';
  return out;
}

}  // namespace platform::transcript
