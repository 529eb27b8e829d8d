// The sandbox: its prefix and drives, the payload and the program placed in the media
// folder, the command lines scenarios build, and the start of a run.
#include "tests/scenarios/scenario_harness.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "tests/scenarios/harness_parts.h"

namespace scenario {
namespace {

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

void WriteWhole(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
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

}  // namespace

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

}  // namespace scenario
