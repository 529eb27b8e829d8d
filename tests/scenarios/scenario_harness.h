// Runs the built installer as a child process against a sandbox: a throwaway Wine prefix
// with its drives and a media folder (the installer beside its payload), and hands the
// scenario the exit code, the transcript and what landed on the drives.
//
// The program comes from one setting, the environment variable TCI_INSTALLER: the program's
// path, optionally after a launcher ("wine /path/tolvanConfigInstaller.exe"), words split
// at blanks. Scenarios speak Windows paths of the sandbox's drives, which every build
// understands. Under a launcher the program is the Windows one under Wine: the sandbox's
// prefix is then a real Wine prefix, copied from a template, with the same drives, WIN.INI
// and payload, and Wine's processes of it end with the sandbox.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace scenario {

namespace fs = std::filesystem;

// On the network drive L:, which the search for installations passes over: the transcript
// the harness's runs name, which each such run starts afresh.
inline constexpr char kTranscriptFile[] = "L:\\transcript.jsonl";

// Texts the program shows, exactly.
inline constexpr char kSignatureQuestion[] =
    "The destination folder you have selected does not contain a copy of Varden Tintara, or "
    "a\nversion of Pressona upgraded from Tintara.  You will not be able to access tolvan "
    "configurations.\n\nDo you want to continue?";
inline constexpr char kNotValid[] = "Not a valid destination directory";
inline constexpr char kComplete[] = "Installation is complete.";
inline constexpr char kMultiple[] = "This product is installed in multiple locations on your disk.";
inline constexpr char kIncomplete[] = "Installation is incomplete: ";
inline constexpr char kSelfCopy[] = "The destination folder\n";
inline constexpr char kRegisteredLabel[] = "Previous installation was found here";
inline constexpr char kRecommendedLabel[] = "Recommended location";
// Styles as passed: the information box and the Yes/No question add set-foreground and
// task-modal to their icon.
inline constexpr int kCompleteStyle = 64 | 65536 | 8192;
inline constexpr int kQuestionStyle = 48 | 4 | 65536 | 8192;

// One line of the transcript: its fields by name, numbers kept as their decimal text.
struct Event {
  std::map<std::string, std::string> fields;

  bool Is(const std::string& kind) const;
  bool Has(const std::string& name) const;
  // The field's value, or the empty text when it is absent.
  std::string operator[](const std::string& name) const;
};
void PrintTo(const Event& event, std::ostream* out);

// Parses one line of JSON holding an object of string and number fields, strings in valid
// UTF-8; nothing when the line is anything else.
std::optional<Event> ParseEvent(const std::string& line);

// A path with every forward slash turned into a backslash, so that the Windows and the
// native form of a status text compare alike.
std::string WithBackslashes(std::string path);
// Wine's name of a native folder that lies on no drive: below "\\?\unix", separators as
// backslashes.
std::string WineNameOfNativeFolder(const fs::path& native);
bool EndsWith(const std::string& text, const std::string& tail);
bool StartsWith(const std::string& text, const std::string& head);

// What one run of the program left.
struct Outcome {
  int exitCode = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;     // the signal that ended it, if one did
  bool transcriptFound = false;
  std::vector<Event> transcript;
  std::string output;  // standard output
  std::string errors;  // standard error

  std::vector<Event> Of(const std::string& kind) const;
  // Message boxes with this caption; dialogs of this name.
  std::vector<Event> Messages(const std::string& caption) const;
  std::vector<Event> Dialogs(const std::string& name) const;
  // Texts of the status events, separators as backslashes.
  std::vector<std::string> StatusTexts() const;
  // The transcript and standard error, for failure messages.
  std::string Log() const;
};

// Expects a run that installed every file: exit code 0, no copy failure, and the
// completion box as the last message.
void ExpectInstalled(const Outcome& outcome);

// One entry of a tree listing. Files are compared by size and content hash.
struct Entry {
  enum Kind { kFolder, kFile, kLink, kOther } kind = kOther;
  std::uintmax_t size = 0;
  std::uint64_t hash = 0;
  std::string linkTarget;
};
bool operator==(const Entry& a, const Entry& b);
void PrintTo(const Entry& entry, std::ostream* out);
// Every entry below `root` by its relative path ("rp/sub/leaf.bin"), links not followed;
// empty when `root` does not exist.
using Tree = std::map<std::string, Entry>;
Tree ReadTree(const fs::path& root);
Entry FileEntry(const std::string& content);
Entry FolderEntry();
// `tree` with `folder/` put before every path.
Tree Under(const std::string& folder, const Tree& tree);
// The entries of `extra` added to (and replacing those of) `base`.
Tree Merged(Tree base, const Tree& extra);

// `size` bytes that repeat nowhere within 256 KiB blocks, so that a lost, doubled or
// misplaced block shows; `seed` makes files differ.
std::string Pattern(std::size_t size, unsigned seed);

// Names a case of a parameterised scenario after the `name` field of its parameter.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

// Shows a scenario case by its name wherever GoogleTest prints the parameter.
template <class Case, class = decltype(std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

// How the program's own path is given on its command line.
enum class Launch {
  kFullPath,         // the absolute path of the program in the media folder
  kFromMediaFolder,  // "./tolvanConfigInstaller", started in the media folder
  kBareName,         // "tolvanConfigInstaller", found as the running executable
  kThroughLink,      // a symbolic link in E:\elsewhere that leads to the program
};

class Sandbox;

// The media folder "media" of the sandbox's temporary folder, which no drive holds.
inline constexpr char kMediaOnNoDrive[] = "";

// A started run. Finish (or the destructor) waits for it within the time limit.
class Child {
 public:
  // `transcript`: the native path of the file the run's --log names, if any.
  // `terminal`: the pseudo-terminal's controlling side when standard error is one (what
  // comes from it is kept as the run's standard error), else -1.
  Child(Sandbox& sandbox, pid_t pid, std::optional<fs::path> transcript, int terminal = -1);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits until `condition` holds; false when the process ends first or `limit` passes.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit);
  // Whether the transcript written so far holds an event for which `wanted` holds.
  bool TranscriptHas(const std::function<bool(const Event&)>& wanted) const;
  // Lets the process run in slices of a millisecond, stopping it after each, until
  // `condition` holds while it is stopped. True with the process left stopped; false when
  // it ended first or `limit` passed (it then runs on).
  bool StopWhen(const std::function<bool()>& condition, std::chrono::seconds limit);
  // Lets a stopped process run on.
  void Resume();
  // The bytes the process has read so far, from /proc; 0 when that cannot be told.
  std::uint64_t BytesRead() const;
  void Kill();
  // Waits for the end, then checks that nothing changed in the sandbox outside the native
  // folders `writable`, and that the transcript is well formed and ends with the exit code.
  Outcome Finish(const std::vector<fs::path>& writable);

 private:
  void Reap();
  // Stops keeping what the terminal gives, once what the program wrote has been read.
  void StopTerminalReader();

  Sandbox& sandbox_;
  pid_t pid_;
  std::optional<fs::path> transcript_;
  bool reaped_ = false;
  int status_ = 0;
  bool hung_ = false;
  std::atomic<bool> ended_{false};
  std::thread terminalReader_;
};

// Drives: C: (fixed, the system drive), D: (CD-ROM, holding the media folder), E: (fixed),
// L: (network; the answers file and the transcript). The media folder holds the program
// and the standard payload: rp, cblinks, two configuration folders, and docs,
// tolvan_configuration and a plain file tolvanconfiguration.txt that are not copied.
class Sandbox {
 public:
  // `mediaFolder`: a Windows path, or kMediaOnNoDrive.
  explicit Sandbox(const std::string& mediaFolder = "D:\\media");
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  fixtures::SandboxPrefix& Prefix() { return prefix_; }
  fs::path Native(const std::string& windowsPath) const { return prefix_.Native(windowsPath); }
  fs::path Media() const;
  // Writes a file of the media folder; `relative` uses forward slashes.
  void WriteMedia(const std::string& relative, const std::string& content) const;

  // The payload folders of the standard media folder, as they should land.
  static const std::vector<std::string>& StandardPayload();
  // The trees of these media folders, each under its own name.
  Tree Payload(const std::vector<std::string>& folders = StandardPayload()) const;

  // Arguments: answers from `answers` (one a line) and the transcript, then `more`.
  std::vector<std::string> Answered(const std::vector<std::string>& answers,
                                    const std::vector<std::string>& more = {}) const;
  // The same with the answers file's exact content.
  std::vector<std::string> AnsweredRaw(const std::string& content,
                                       const std::vector<std::string>& more = {}) const;
  // Arguments: --silent and the transcript, then `more`.
  std::vector<std::string> Silent(const std::vector<std::string>& more = {}) const;
  // Names the answers file and the transcript by their Windows paths from now on, where
  // the native build would otherwise get native paths.
  void UseWindowsPathsForFiles() { windowsFilePaths_ = true; }
  // How the command line names a file of the sandbox given by its Windows path.
  std::string FilePath(const std::string& windowsPath) const;
  // Runs from now on get WINEPREFIX set to `folder` instead of the sandbox's prefix; an
  // empty path leaves WINEPREFIX unset, so that $HOME/.wine is the prefix.
  void PointWinePrefixAt(const fs::path& folder);
  // Runs from now on write their standard error to a pseudo-terminal `columns` wide
  // (0: to a file again), raw, so that the bytes the program writes arrive as they are.
  void GiveStandardErrorATerminal(int columns) { terminalColumns_ = columns; }
  // Runs from now on take their character set from `locale` (LC_ALL), whatever the test
  // runs in: under Wine, the locale names the prefix's ANSI code page.
  void UseLocale(const std::string& locale) { locale_ = locale; }
  // Runs from now on start in the native `folder` (Launch::kFullPath only).
  void StartIn(const fs::path& folder) { workFolder_ = folder; }
  // True when the program runs under a launcher (the Windows build under Wine).
  bool UnderLauncher() const { return !launcher_.empty(); }

  // Runs the program with `arguments` after its own path and returns when it has ended;
  // see Child::Finish for what is checked.
  Outcome Run(const std::vector<std::string>& arguments, const std::vector<fs::path>& writable,
              Launch launch = Launch::kFullPath);
  // Starts the program the same way and returns at once, for a scenario that watches or
  // interrupts the run.
  std::unique_ptr<Child> Start(const std::vector<std::string>& arguments,
                               Launch launch = Launch::kFullPath);

 private:
  friend class Child;

  struct Stamp {
    Entry entry;
    unsigned mode = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t inode = 0;
    bool operator==(const Stamp& other) const;
  };
  using Snapshot = std::map<fs::path, Stamp>;

  // `installer`: the launcher's words, then the program's path.
  Sandbox(const std::vector<std::string>& installer, const std::string& mediaFolder);
  void MakeStandardPayload() const;
  void PlaceProgram(Launch launch);
  // Where Launch::kThroughLink puts its link: a folder that holds no payload.
  fs::path LinkToProgram() const;
  std::vector<std::string> Logged(std::vector<std::string> arguments) const;
  Snapshot TakeSnapshot() const;
  bool Excluded(const fs::path& path) const;
  void ExpectOnlyWritten(const std::vector<fs::path>& writable) const;
  Outcome Collect(int status, const std::optional<fs::path>& transcript) const;
  // Wine's settings for the sandbox's Wine processes ("NAME=value"): quiet, and no menus.
  std::vector<std::string> WineVariables() const;
  // The environment of Wine's own tools for the sandbox's prefix.
  std::vector<std::string> WineToolEnvironment() const;
  // Under Wine, waits until Wine has finished with a process of the program that has ended.
  void SettleWine() const;

  std::vector<std::string> launcher_;  // the launcher's words, without the program
  fs::path program_;                   // the program to run, as configured
  fixtures::SandboxPrefix prefix_;
  std::string mediaPath_;
  fs::path runFolder_;   // standard output and error of the runs
  fs::path workFolder_;  // the current folder of the runs
  bool windowsFilePaths_ = false;
  std::optional<fs::path> winePrefix_;  // instead of the sandbox's prefix
  int terminalColumns_ = 0;
  std::optional<std::string> locale_;
  Snapshot before_;
};

}  // namespace scenario
