// The self-rewriting progress line on a terminal, for --silent and --answers.
#include "platform/common/progress_line.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/base/terminal_text.h"
#include "platform/common/copy_tally.h"
#include "platform/system.h"

namespace platform::progress_line {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLeastInterval = std::chrono::milliseconds(100);
constexpr char kSearching[] = "Searching for previous installation:";
constexpr char kCopying[] = "Copying:";

struct Phase {
  const char* name = nullptr;  // null before the first status text
  Clock::time_point began;
  std::uint64_t folders = 0;
};

bool shown = false;
bool enabled = false;
Phase phase;
std::string folder;
Clock::time_point lastDrawn;
bool drawnOnce = false;
int drawnColumns = 0;

// `bytes` for a person: B, KiB, MiB or GiB with one decimal.
std::string Bytes(double bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

// "1 folder", "2 folders": `count` and its noun, singular for one.
std::string Counted(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The figures of the phase so far, and their rate once the phase has run long enough for
// one to mean something.
std::string Figures(double seconds) {
  constexpr double kLeastSecondsForARate = 0.5;
  const bool rated = seconds >= kLeastSecondsForARate;
  char text[96];
  // A dry run copies nothing, so that its figures are the folders it went through.
  if (phase.name == kSearching || IsDryRun()) {
    std::string line = Counted(phase.folders, "folder");
    if (rated) {
      std::snprintf(text, sizeof text, ", %.0f/s", static_cast<double>(phase.folders) / seconds);
      line += text;
    }
    return line;
  }
  const CopyTally& tally = CurrentCopyTally();
  const std::uint64_t files = tally.filesNew + tally.filesReplaced + tally.filesSame;
  const auto bytes = static_cast<double>(tally.bytesCopied);
  std::string line = Counted(files, "file") + ", " + Bytes(bytes);
  const double copySeconds = CopySeconds();
  if (copySeconds >= kLeastSecondsForARate) line += ", " + Bytes(bytes / copySeconds) + "/s";
  return line;
}

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// `text` cut after `columns` characters, a UTF-8 sequence counted as one, and blanks after
// it to make up `columns`, so that nothing of a longer line drawn before stays.
std::string FittedToColumns(const std::string& text, int columns) {
  int counted = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (StartsCharacter(text[at]) && counted++ == columns) return text.substr(0, at);
  }
  return text + std::string(static_cast<std::size_t>(columns - counted), ' ');
}

void Draw(Clock::time_point now) {
  const int columns = StderrTerminalColumns();
  if (columns <= 1) return;
  // One column is left free, so that no terminal wraps the line at its edge.
  drawnColumns = columns - 1;
  const double seconds = std::chrono::duration<double>(now - phase.began).count();
  // "searching: 12 folders, 340/s, in C:\kelvo"; the copy names its source folder.
  const bool searching = phase.name == kSearching;
  const std::string line =
      FittedToColumns(std::string(searching ? "searching: " : "copying: ") + Figures(seconds) +
                          (searching ? ", in " : ", from ") + TerminalSafe(folder),
                      drawnColumns);
  std::fputs(("\r" + line).c_str(), stderr);
  std::fflush(stderr);
  shown = true;
  lastDrawn = now;
  drawnOnce = true;
}

}  // namespace

void Start() {
  enabled = StderrTerminalColumns() > 0;
  if (!enabled) return;
  SetBusyHook(Step);
  SetClearBeforeNotice(Clear);
}

bool Active() { return enabled; }

void StatusShown(const std::string& text) {
  if (!enabled) return;
  const std::size_t lineBreak = text.find('\n');
  const std::string head = text.substr(0, lineBreak);
  const char* name = head == kSearching ? kSearching : head == kCopying ? kCopying : nullptr;
  if (name == nullptr) return;
  if (name != phase.name) phase = {name, Clock::now(), 0};
  ++phase.folders;
  folder = lineBreak == std::string::npos ? "" : text.substr(lineBreak + 1);
  Step();
}

void Step() {
  if (!enabled || phase.name == nullptr) return;
  const Clock::time_point now = Clock::now();
  if (drawnOnce && now - lastDrawn < kLeastInterval) return;
  Draw(now);
}

void Clear() {
  if (!shown) return;
  std::fputs(("\r" + std::string(static_cast<std::size_t>(drawnColumns), ' ') + "\r").c_str(),
             stderr);
  std::fflush(stderr);
  shown = false;
}

}  // namespace platform::progress_line
