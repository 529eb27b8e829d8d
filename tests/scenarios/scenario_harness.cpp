#include "tests/scenarios/scenario_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace scenario {

namespace {

// Long enough for a slow machine or a sanitizer build; a run that takes longer has hung.
constexpr std::chrono::seconds kTimeLimit(120);
constexpr std::chrono::milliseconds kPollInterval(2);
// Larger files are compared by their stamps only, so that snapshots stay quick.
constexpr std::uintmax_t kHashedFileLimit = 16u << 20;

// The Windows program cannot end by a signal: at a crash point (TCI_KILL_AT) it ends
// itself at once with this exit code, the status a shell gives a process SIGKILL ended.
constexpr int kWindowsKilled = 128 + SIGKILL;

// On the network drive L:, which the search for installations passes over.
constexpr char kAnswersFile[] = "L:\\answers.txt";

// The file `arguments` name as the log, in the first of the option's spellings found
// ("--log FILE", "--log=FILE", "/LOG=FILE" in any letter case); nothing when none does.
std::optional<std::string> LogNamed(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--log" && i + 1 < arguments.size()) return arguments[i + 1];
    if (argument.compare(0, 6, "--log=") == 0) return argument.substr(6);
    std::string head = argument.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head == "/log=") return argument.substr(5);
  }
  return std::nullopt;
}

// ---- JSON Lines ------------------------------------------------------------------------

// The complete lines of a file that may still be growing.
std::vector<std::string> CompleteLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // no line feed yet: still being written
    lines.push_back(line);
  }
  return lines;
}

// ---- Files -----------------------------------------------------------------------------

// FNV-1a over `size` more bytes, continuing from `hash`.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
std::uint64_t Hash(std::uint64_t hash, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  }
  return hash;
}

std::uint64_t HashFile(const fs::path& file) {
  std::uint64_t hash = kHashStart;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    hash = Hash(hash, block.data(), static_cast<std::size_t>(in.gcount()));
  }
  return hash;
}

Entry EntryOf(const fs::path& path, const struct stat& info, bool hashed) {
  Entry entry;
  if (S_ISLNK(info.st_mode)) {
    entry.kind = Entry::kLink;
    entry.linkTarget = fs::read_symlink(path).string();
  } else if (S_ISDIR(info.st_mode)) {
    entry.kind = Entry::kFolder;
  } else if (S_ISREG(info.st_mode)) {
    entry.kind = Entry::kFile;
    entry.size = static_cast<std::uintmax_t>(info.st_size);
    if (hashed) entry.hash = HashFile(path);
  }
  return entry;
}

void WriteWhole(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// `text` with each CR LF, which ends a line of a Windows program's output, as a line feed.
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines += text[i];
  }
  return lines;
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The launcher's file, looked up on PATH before any process is started.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  throw std::runtime_error("launcher not found on PATH: " + name);
}

// This process's environment without the variables named in `replaced`, then `added`
// ("NAME=value").
std::vector<std::string> Environment(const std::set<std::string>& replaced,
                                     const std::vector<std::string>& added) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (replaced.count(text.substr(0, text.find('='))) == 0) environment.push_back(text);
  }
  environment.insert(environment.end(), added.begin(), added.end());
  return environment;
}

// Runs a helper `command` (its file looked up on PATH) to its end in `folder`, or this
// process's current folder when empty, with this process's standard files; returns its
// wait status, or -1 when it could not start.
int RunTool(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& folder = {}) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The words of TCI_INSTALLER: the launcher's, then the program's path, which must exist.
std::vector<std::string> ConfiguredInstaller() {
  const char* configured = std::getenv("TCI_INSTALLER");
  std::vector<std::string> words = SplitWords(configured ? configured : "");
  if (words.empty()) {
    throw std::runtime_error(
        "TCI_INSTALLER is not set: it names the installer to run, after its launcher if any");
  }
  if (!fs::exists(words.back())) throw std::runtime_error("no program at " + words.back());
  return words;
}

// What the sandbox's prefix holds before its drives are added: nothing for the Linux
// program, which only reads it; for the Windows program a real Wine prefix, which the Wine
// runner script copies from the template it makes once.
std::function<void(const fs::path&)> PrefixLayout(bool underWine) {
  if (!underWine) return [](const fs::path&) {};
  return [](const fs::path& prefix) {
    if (RunTool({TCI_WINE_RUN_SCRIPT, "--new-prefix", prefix.string()}, Environment({}, {})) != 0) {
      throw std::runtime_error("no Wine prefix could be made in " + prefix.string());
    }
  };
}

// Starts `file` with `arguments` (the first being what the program sees as its own
// name) in `folder`, standard input from /dev/null and its output into two files. Every
// text is prepared before the fork, so the child only changes folder, files and image.
pid_t Spawn(const std::string& file, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, const fs::path& folder,
            const fs::path& output, const fs::path& errors, int terminalColumns, int* terminal) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  const std::string folderText = folder.string();
  const std::string outputText = output.string();
  const std::string errorsText = errors.string();

  *terminal = -1;
  int terminalSide = -1;
  if (terminalColumns > 0) {
    termios raw{};
    cfmakeraw(&raw);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(terminalColumns);
    if (openpty(terminal, &terminalSide, nullptr, &raw, &size) != 0) {
      throw std::system_error(errno, std::generic_category(), "openpty");
    }
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    // A test process that dies takes its run with it, instead of leaving it to go on.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(125);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outputText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = terminalSide >= 0
                        ? terminalSide
                        : open(errorsText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (*terminal >= 0) close(*terminal);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folderText.c_str()) != 0) {
      _exit(126);
    }
    execve(file.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (terminalSide >= 0) close(terminalSide);
  return pid;
}

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool Within(const fs::path& path, const fs::path& folder) {
  const std::string inner = path.lexically_normal().string();
  std::string outer = folder.lexically_normal().string();
  while (outer.size() > 1 && outer.back() == '/') outer.pop_back();
  return inner == outer || StartsWith(inner, outer + "/");
}

// What holds for every run that copied, in the events of its own run (a log may hold those
// of runs before): one summary, just before the exit, that counts as many files not copied
// as there are copy-failed events.
void ExpectSummaryOfTheFailures(const Outcome& outcome) {
  const std::vector<Event>& events = outcome.transcript;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    if (events[i].Is("exit")) start = i + 1;
  }
  std::size_t summaries = 0;
  std::size_t failures = 0;
  for (std::size_t i = start; i < events.size(); ++i) {
    failures += events[i].Is("copy-failed") ? 1 : 0;
    if (!events[i].Is("summary")) continue;
    ++summaries;
    EXPECT_TRUE(i + 2 == events.size() && events.back().Is("exit"))
        << "the summary is not the line before the exit\n"
        << outcome.Log();
    EXPECT_EQ(events[i]["files_not_copied"], std::to_string(failures)) << outcome.Log();
  }
  EXPECT_LE(summaries, 1u) << outcome.Log();
}

}  // namespace

// ---- Events ----------------------------------------------------------------------------

bool Event::Is(const std::string& kind) const { return (*this)["event"] == kind; }

bool Event::Has(const std::string& name) const { return fields.count(name) != 0; }

std::string Event::operator[](const std::string& name) const {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

void PrintTo(const Event& event, std::ostream* out) {
  *out << "{";
  const char* separator = "";
  for (const auto& [name, value] : event.fields) {
    *out << separator << name << "=" << ::testing::PrintToString(value);
    separator = ", ";
  }
  *out << "}";
}

std::optional<Event> ParseEvent(const std::string& line) {
  std::optional<fixtures::TranscriptEvent> fields = fixtures::ParseTranscriptLine(line);
  if (!fields) return std::nullopt;
  return Event{std::move(*fields)};
}

std::string WithBackslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string WineNameOfNativeFolder(const fs::path& native) {
  return "\\\\?\\unix" + WithBackslashes(native.string());
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

// ---- Outcome ---------------------------------------------------------------------------

std::vector<Event> Outcome::Of(const std::string& kind) const {
  std::vector<Event> found;
  for (const Event& event : transcript) {
    if (event.Is(kind)) found.push_back(event);
  }
  return found;
}

std::vector<Event> Outcome::Messages(const std::string& caption) const {
  std::vector<Event> found;
  for (const Event& event : Of("message")) {
    if (event["caption"] == caption) found.push_back(event);
  }
  return found;
}

std::vector<Event> Outcome::Dialogs(const std::string& name) const {
  std::vector<Event> found;
  for (const Event& event : Of("dialog")) {
    if (event["name"] == name) found.push_back(event);
  }
  return found;
}

std::vector<std::string> Outcome::StatusTexts() const {
  std::vector<std::string> texts;
  for (const Event& event : Of("status")) texts.push_back(WithBackslashes(event["text"]));
  return texts;
}

std::string Outcome::Log() const {
  std::ostringstream log;
  log << "exit code " << exitCode;
  if (signal != 0) log << ", signal " << signal;
  log << "\ntranscript:\n";
  for (const Event& event : transcript) log << "  " << ::testing::PrintToString(event) << "\n";
  if (!errors.empty()) log << "standard error:\n" << errors;
  return log.str();
}

void ExpectInstalled(const Outcome& outcome) {
  EXPECT_EQ(outcome.exitCode, 0) << outcome.Log();
  EXPECT_TRUE(outcome.Of("copy-failed").empty()) << outcome.Log();
  const std::vector<Event> messages = outcome.Of("message");
  ASSERT_FALSE(messages.empty()) << outcome.Log();
  EXPECT_EQ(messages.back()["caption"], "Congratulations");
  EXPECT_EQ(messages.back()["text"], kComplete);
  EXPECT_EQ(messages.back()["style"], std::to_string(kCompleteStyle));
  EXPECT_EQ(messages.back()["answer"], "ok");
  const std::vector<Event> summaries = outcome.Of("summary");
  ASSERT_FALSE(summaries.empty()) << outcome.Log();
  EXPECT_EQ(summaries.back()["files_not_copied"], "0") << outcome.Log();
}

// ---- Trees -----------------------------------------------------------------------------

bool operator==(const Entry& a, const Entry& b) {
  return a.kind == b.kind && a.size == b.size && a.hash == b.hash && a.linkTarget == b.linkTarget;
}

void PrintTo(const Entry& entry, std::ostream* out) {
  switch (entry.kind) {
    case Entry::kFolder:
      *out << "folder";
      break;
    case Entry::kFile:
      *out << "file of " << entry.size << " bytes #" << std::hex << entry.hash << std::dec;
      break;
    case Entry::kLink:
      *out << "link to " << entry.linkTarget;
      break;
    case Entry::kOther:
      *out << "special file";
      break;
  }
}

Tree ReadTree(const fs::path& root) {
  Tree tree;
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(root, error))) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) continue;
    tree[it->path().lexically_relative(root).generic_string()] = EntryOf(it->path(), info, true);
  }
  return tree;
}

Entry FileEntry(const std::string& content) {
  Entry entry;
  entry.kind = Entry::kFile;
  entry.size = content.size();
  entry.hash = Hash(kHashStart, content.data(), content.size());
  return entry;
}

Entry FolderEntry() {
  Entry entry;
  entry.kind = Entry::kFolder;
  return entry;
}

Tree Under(const std::string& folder, const Tree& tree) {
  Tree placed;
  placed[folder] = FolderEntry();
  for (const auto& [path, entry] : tree) placed[folder + "/" + path] = entry;
  return placed;
}

Tree Merged(Tree base, const Tree& extra) {
  for (const auto& [path, entry] : extra) base[path] = entry;
  return base;
}

std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state >> 56);
  }
  return bytes;
}

// ---- Child -----------------------------------------------------------------------------

Child::Child(Sandbox& sandbox, pid_t pid, std::optional<fs::path> transcript, int terminal)
    : sandbox_(sandbox), pid_(pid), transcript_(std::move(transcript)) {
  if (terminal < 0) return;
  // Read as it comes, so that the program never waits on a full terminal, and kept whole
  // in the file the run's standard error goes to otherwise. Once the run has ended, what
  // is left is read until the terminal stays quiet.
  terminalReader_ = std::thread([this, terminal, file = sandbox_.runFolder_ / "errors.txt"] {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    char buffer[4096];
    for (;;) {
      pollfd ready{terminal, POLLIN, 0};
      const int polled = poll(&ready, 1, 50);
      if (polled > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;
        out.write(buffer, got);
        out.flush();
      } else if (polled != 0 || ended_) {
        break;
      }
    }
    close(terminal);
  });
}

Child::~Child() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  StopTerminalReader();
}

void Child::StopTerminalReader() {
  ended_ = true;
  if (terminalReader_.joinable()) terminalReader_.join();
}

bool Child::WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const bool ended = reaped_ || waitpid(pid_, &status_, WNOHANG) == pid_;
    if (ended) reaped_ = true;
    if (condition()) return true;
    if (ended || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool Child::TranscriptHas(const std::function<bool(const Event&)>& wanted) const {
  for (const std::string& line :
       CompleteLines(transcript_ ? *transcript_ : sandbox_.Native(kTranscriptFile))) {
    const auto event = ParseEvent(line);
    if (event && wanted(*event)) return true;
  }
  return false;
}

bool Child::StopWhen(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reaped_) {
    kill(pid_, SIGSTOP);
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) {
      reaped_ = true;
      status_ = status;
      return false;
    }
    if (condition()) return true;
    kill(pid_, SIGCONT);
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void Child::Resume() {
  if (!reaped_) kill(pid_, SIGCONT);
}

std::uint64_t Child::BytesRead() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return 0;
}

void Child::Kill() {
  if (!reaped_) kill(pid_, SIGKILL);
}

void Child::Reap() {
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while (!reaped_) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      hung_ = true;
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
}

Outcome Child::Finish(const std::vector<fs::path>& writable) {
  Reap();
  StopTerminalReader();
  sandbox_.SettleWine();
  if (hung_) {
    ADD_FAILURE() << "the program did not end within " << kTimeLimit.count() << " s and was killed";
  }
  sandbox_.ExpectOnlyWritten(writable);
  return sandbox_.Collect(status_, hung_ ? std::nullopt : transcript_);
}

// ---- Sandbox ---------------------------------------------------------------------------

bool Sandbox::Stamp::operator==(const Stamp& other) const {
  return entry == other.entry && mode == other.mode && modified == other.modified &&
         changed == other.changed && inode == other.inode;
}

Sandbox::Sandbox(const std::string& mediaFolder) : Sandbox(ConfiguredInstaller(), mediaFolder) {}

Sandbox::Sandbox(const std::vector<std::string>& installer, const std::string& mediaFolder)
    : launcher_(installer.begin(), installer.end() - 1),
      program_(fs::absolute(installer.back())),
      prefix_(PrefixLayout(!launcher_.empty())),
      mediaPath_(mediaFolder) {
  prefix_.AddDrive('D', "cdrom");
  prefix_.AddDrive('E', "hd");
  prefix_.AddDrive('L', "network");
  const fs::path root = fs::canonical(prefix_.Root());
  runFolder_ = root / "runs";
  workFolder_ = root / "work";
  fs::create_directories(runFolder_);
  fs::create_directories(workFolder_);
  fs::create_directories(root / "home");
  MakeStandardPayload();
  PlaceProgram(Launch::kFullPath);
}

Sandbox::~Sandbox() {
  if (launcher_.empty()) return;
  // Wine's own processes of the prefix (its server, services and desktop) end before the
  // prefix goes; a server that has ended already is no failure.
  RunTool({"wineserver", "--kill"}, WineToolEnvironment());
}

std::vector<std::string> Sandbox::WineVariables() const {
  std::vector<std::string> variables;
  if (std::getenv("WINEDEBUG") == nullptr) variables.push_back("WINEDEBUG=-all");
  // Wine's menu builder would write the desktop's menus into the home folder.
  const char* overrides = std::getenv("WINEDLLOVERRIDES");
  variables.push_back(std::string("WINEDLLOVERRIDES=") +
                      (overrides ? std::string(overrides) + ";" : "") + "winemenubuilder.exe=d");
  return variables;
}

std::vector<std::string> Sandbox::WineToolEnvironment() const {
  std::vector<std::string> variables = WineVariables();
  variables.push_back("WINEPREFIX=" + prefix_.Prefix().string());
  return Environment({"WINEPREFIX", "WINEDLLOVERRIDES"}, variables);
}

void Sandbox::SettleWine() const {
  if (launcher_.empty()) return;
  // Under Wine the server closes a Windows process's handles only after its Unix process
  // has ended, and so removes the files marked to go with their last handle only then; a
  // short Windows process started after the end is served after that clean-up.
  std::vector<std::string> command = launcher_;
  command.insert(command.end(), {"cmd", "/c", "exit"});
  RunTool(command, WineToolEnvironment(), prefix_.Prefix() / "drive_c");
}

fs::path Sandbox::Media() const {
  return mediaPath_ == kMediaOnNoDrive ? fs::canonical(prefix_.Root()) / "media"
                                       : Native(mediaPath_);
}

void Sandbox::WriteMedia(const std::string& relative, const std::string& content) const {
  WriteWhole(Media() / relative, content);
}

const std::vector<std::string>& Sandbox::StandardPayload() {
  static const std::vector<std::string> folders = {"rp", "cblinks", "TolvanConfigurations_A",
                                                   "MyTOLVANCONFIGURATIONset"};
  return folders;
}

Tree Sandbox::Payload(const std::vector<std::string>& folders) const {
  Tree payload;
  for (const std::string& folder : folders) {
    payload = Merged(payload, Under(folder, ReadTree(Media() / folder)));
  }
  return payload;
}

void Sandbox::MakeStandardPayload() const {
  fs::create_directories(Media());
  WriteMedia("rp/readme.txt", "rp readme\n");
  WriteMedia("rp/sub/deep/leaf.bin", Pattern(1000, 1));
  WriteMedia("cblinks/links.txt", "cblinks list\n");
  fs::create_directories(Media() / "cblinks" / "empty");
  WriteMedia("TolvanConfigurations_A/a.cfg", "configuration A\n");
  WriteMedia("MyTOLVANCONFIGURATIONset/nested/b.cfg", "configuration set\n");
  WriteMedia("docs/manual.txt", "not part of the payload\n");
  WriteMedia("tolvan_configuration/x.cfg", "not part of the payload either\n");
  WriteMedia("tolvanconfiguration.txt", "a plain file, not a folder\n");
}

void Sandbox::PlaceProgram(Launch launch) {
  // The installer folder is that of the program file itself, links resolved: the media
  // folder gets the file (a second name of it where the file system allows, else a copy).
  const fs::path placed = Media() / program_.filename();
  std::error_code failed;
  if (!fs::exists(placed, failed)) {
    fs::create_hard_link(program_, placed, failed);
    if (failed) fs::copy_file(program_, placed);
  }
  if (launch == Launch::kThroughLink) {
    const fs::path link = LinkToProgram();
    if (!fs::is_symlink(link, failed)) {
      fs::create_directories(link.parent_path());
      fs::create_symlink(placed, link);
    }
  }
}

fs::path Sandbox::LinkToProgram() const { return Native("E:\\elsewhere") / program_.filename(); }

void Sandbox::PointWinePrefixAt(const fs::path& folder) { winePrefix_ = folder; }

std::string Sandbox::FilePath(const std::string& windowsPath) const {
  return windowsFilePaths_ || !launcher_.empty() ? windowsPath : Native(windowsPath).string();
}

std::vector<std::string> Sandbox::Logged(std::vector<std::string> arguments) const {
  arguments.push_back("--log");
  arguments.push_back(FilePath(kTranscriptFile));
  return arguments;
}

std::vector<std::string> Sandbox::Answered(const std::vector<std::string>& answers,
                                           const std::vector<std::string>& more) const {
  std::string content;
  for (const std::string& answer : answers) content += answer + "\n";
  return AnsweredRaw(content, more);
}

std::vector<std::string> Sandbox::AnsweredRaw(const std::string& content,
                                              const std::vector<std::string>& more) const {
  WriteWhole(Native(kAnswersFile), content);
  std::vector<std::string> arguments = Logged({"--answers", FilePath(kAnswersFile)});
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

std::vector<std::string> Sandbox::Silent(const std::vector<std::string>& more) const {
  std::vector<std::string> arguments = Logged({"--silent"});
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

Outcome Sandbox::Run(const std::vector<std::string>& arguments,
                     const std::vector<fs::path>& writable, Launch launch) {
  return Start(arguments, launch)->Finish(writable);
}

std::unique_ptr<Child> Sandbox::Start(const std::vector<std::string>& arguments, Launch launch) {
  PlaceProgram(launch);
  std::optional<fs::path> transcript;
  if (const std::optional<std::string> named = LogNamed(arguments)) {
    transcript = named->size() > 1 && (*named)[1] == ':' ? Native(*named) : fs::path(*named);
  }
  // The harness's own transcript starts afresh with each run that writes it; one a
  // scenario names may be appended to, and another run's is left alone.
  if (transcript == Native(kTranscriptFile)) {
    std::error_code ignored;
    fs::remove(*transcript, ignored);
  }

  const std::string name = program_.filename().string();
  std::string ownPath = (Media() / name).string();
  fs::path folder = workFolder_;
  if (launch == Launch::kFromMediaFolder) {
    ownPath = "./" + name;
    folder = Media();
  } else if (launch == Launch::kBareName) {
    ownPath = name;
    if (!launcher_.empty()) folder = Media();
  } else if (launch == Launch::kThroughLink) {
    ownPath = LinkToProgram().string();
  }
  std::vector<std::string> command = launcher_;
  command.push_back(ownPath);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::string file = !launcher_.empty()               ? FindOnPath(launcher_[0])
                           : launch == Launch::kThroughLink ? ownPath
                                                            : (Media() / name).string();

  std::set<std::string> replaced = {"DISPLAY",          "WAYLAND_DISPLAY", "WINEPREFIX",   "HOME",
                                    "WINEDLLOVERRIDES", "ASAN_OPTIONS",    "UBSAN_OPTIONS"};
  if (locale_) replaced.insert({"LC_ALL", "LC_CTYPE", "LANG"});
  std::vector<std::string> environment = Environment(replaced, {});
  if (locale_) environment.push_back("LC_ALL=" + *locale_);
  const fs::path root = fs::canonical(prefix_.Root());
  const fs::path winePrefix = winePrefix_.value_or(prefix_.Prefix());
  if (!winePrefix.empty()) environment.push_back("WINEPREFIX=" + winePrefix.string());
  environment.push_back("HOME=" + (root / "home").string());
  if (!launcher_.empty()) {
    const std::vector<std::string> wine = WineVariables();
    environment.insert(environment.end(), wine.begin(), wine.end());
  }
  // A sanitizer report must not pass for one of the program's own exit codes.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const char* ubsan = std::getenv("UBSAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                        "exitcode=86");
  environment.push_back(std::string("UBSAN_OPTIONS=") + (ubsan ? std::string(ubsan) + ":" : "") +
                        "exitcode=87:print_stacktrace=1");

  before_ = TakeSnapshot();
  int terminal = -1;
  const pid_t pid = Spawn(file, command, environment, folder, runFolder_ / "output.txt",
                          runFolder_ / "errors.txt", terminalColumns_, &terminal);
  return std::make_unique<Child>(*this, pid, transcript, terminal);
}

bool Sandbox::Excluded(const fs::path& path) const {
  // The program's file shares its change time with every other name of it that runs
  // elsewhere at the same time.
  const fs::path folder = path.parent_path();
  return path == Native(kTranscriptFile) || path == Native(kAnswersFile) ||
         path == Media() / program_.filename() ||
         // Wine keeps its registry beside the drives and rewrites it as it likes, and its
         // mount manager remakes the serial ports' links beside the drives' links.
         (!launcher_.empty() &&
          ((folder == prefix_.Prefix() && fs::is_regular_file(path)) ||
           (folder == prefix_.Prefix() / "dosdevices" && !fixtures::IsDriveLink(path))));
}

Sandbox::Snapshot Sandbox::TakeSnapshot() const {
  Snapshot snapshot;
  const fs::path root = fs::canonical(prefix_.Root());
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == runFolder_) {
      it.disable_recursion_pending();
      continue;
    }
    if (Excluded(it->path())) continue;
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) continue;
    // Under Wine the prefix's files are half a gigabyte of Wine's own, each shared with the
    // template and its other copies, whose links and removals change its change time:
    // they are compared by size, modification time and inode only.
    const bool shared = !launcher_.empty() && Within(it->path(), prefix_.Prefix());
    Stamp stamp;
    stamp.entry = EntryOf(it->path(), info,
                          !shared && static_cast<std::uintmax_t>(info.st_size) <= kHashedFileLimit);
    stamp.mode = info.st_mode;
    if (!S_ISDIR(info.st_mode)) {
      stamp.modified = Nanoseconds(info.st_mtim);
      stamp.changed = shared ? 0 : Nanoseconds(info.st_ctim);
      stamp.inode = info.st_ino;
    }
    snapshot[it->path()] = stamp;
  }
  return snapshot;
}

void Sandbox::ExpectOnlyWritten(const std::vector<fs::path>& writable) const {
  const Snapshot after = TakeSnapshot();
  std::vector<std::string> stray;
  const auto allowed = [&](const fs::path& path) {
    for (const fs::path& folder : writable) {
      if (Within(path, folder)) return true;
    }
    return false;
  };
  for (const auto& [path, stamp] : after) {
    const auto old = before_.find(path);
    if (old == before_.end()) {
      if (!allowed(path)) stray.push_back("added " + path.string());
    } else if (!(old->second == stamp) && !allowed(path)) {
      stray.push_back("changed " + path.string());
    }
  }
  for (const auto& [path, stamp] : before_) {
    if (after.count(path) == 0 && !allowed(path)) stray.push_back("removed " + path.string());
  }
  if (!stray.empty()) {
    std::ostringstream list;
    for (const std::string& line : stray) list << "\n  " << line;
    ADD_FAILURE() << "the run wrote outside the places it may write:" << list.str();
  }
}

Outcome Sandbox::Collect(int status, const std::optional<fs::path>& transcript) const {
  Outcome outcome;
  if (!launcher_.empty() && WIFEXITED(status) && WEXITSTATUS(status) == kWindowsKilled) {
    outcome.signal = SIGKILL;
  } else if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  outcome.output = fixtures::ReadWhole(runFolder_ / "output.txt");
  outcome.errors = fixtures::ReadWhole(runFolder_ / "errors.txt");
  if (!launcher_.empty()) {
    outcome.output = WithLineFeeds(outcome.output);
    outcome.errors = WithLineFeeds(outcome.errors);
  }
  if (outcome.errors.find("Sanitizer") != std::string::npos ||
      outcome.errors.find("runtime error:") != std::string::npos) {
    ADD_FAILURE() << "the program reported a sanitizer error:\n" << outcome.errors;
  }

  // A log the program refused (a FIFO, a device, a folder) is none, and is never read here.
  outcome.transcriptFound = transcript && fs::is_regular_file(*transcript);
  if (outcome.transcriptFound) {
    const std::string text = fixtures::ReadWhole(*transcript);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const auto event = ParseEvent(line);
      if (!event) {
        ADD_FAILURE() << "transcript line is not a JSON object of strings and numbers: " << line;
      } else {
        outcome.transcript.push_back(*event);
      }
    }
    if (!text.empty() && text.back() != '\n' && outcome.signal == 0) {
      ADD_FAILURE() << "the transcript's last line is not ended";
    }
    // A killed run may have been cut inside its last line, which nothing can mend.
    fixtures::KeepTranscriptForSchemaCheck(
        outcome.signal == 0 ? text : text.substr(0, text.rfind('\n') + 1));
    ExpectSummaryOfTheFailures(outcome);
  }
  // Only a command line too bad to name the transcript may leave none behind.
  const bool exited = outcome.signal == 0 && WIFEXITED(status);
  if (exited && (outcome.transcriptFound || (transcript && outcome.exitCode != 1))) {
    EXPECT_TRUE(outcome.transcriptFound) << "no transcript was written";
    if (outcome.transcriptFound) {
      EXPECT_FALSE(outcome.transcript.empty()) << "the transcript is empty";
      if (!outcome.transcript.empty()) {
        const Event& last = outcome.transcript.back();
        EXPECT_TRUE(last.Is("exit") && last["code"] == std::to_string(outcome.exitCode))
            << "the transcript does not end with the exit code " << outcome.exitCode << "\n"
            << outcome.Log();
      }
    }
  }
  return outcome;
}

}  // namespace scenario
