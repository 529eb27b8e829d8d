// Only the commands of the benchmark's programs and the checks of their answers.
#include "bench/runners.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

#include "bench/tree_digest.h"

namespace bench {
namespace {

// The folders of the system drive C: that every scan also walks: C: and C:\windows.
constexpr long kSystemDriveFolders = 2;

// What is wrong with how the run ended: empty for exit code 0.
std::string WrongEnd(const RunResult& result) {
  // The signal comes first because a process killed by one did not exit with a code of its own.
  if (result.signal != 0) return "ended by signal " + std::to_string(result.signal);
  if (result.exitCode != 0) {
    // Only the first 300 bytes of the error output are quoted; substr takes less when there is
    // less.
    return "exit code " + std::to_string(result.exitCode) + ": " + result.errors.substr(0, 300);
  }
  return "";
}

// A check that the run ended with 0 and, after that, `answer` (empty when right).
template <class Answer>
std::function<std::string(const RunResult&)> EndsWellAnd(Answer answer) {
  // `answer` is captured by copy, since the returned check outlives this call. It is not called
  // after a bad end, so it may assume that the program finished with 0.
  return [answer](const RunResult& result) {
    const std::string end = WrongEnd(result);
    return end.empty() ? answer(result) : end;
  };
}

// `text` as the transcript writes a string: quoted, backslashes and quotes escaped.
std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // The backslash goes in before the character it escapes: C:\Dest becomes "C:\\Dest", quotes
    // included.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The installer found the planted installation when its payload's marker landed there.
std::string MarkerLanded(const ScanTree& tree) {
  // The whole content is compared, so an empty or partly written marker does not count.
  if (ReadWhole(tree.installation / kMarkerFile) == kMarkerContent) return "";
  return "the payload did not reach the planted installation " + tree.installationOnDrive;
}

// An installer's scan run as `command`, checked by the marker's arrival in `tree`'s
// planted installation.
Runner InstallerScanIn(const std::string& name, Command command, const ScanTree& tree) {
  // The prepare step deletes the marker before a run, or one left by an earlier run would let an
  // installer that did nothing pass. Removing a file that is not there is no error.
  const fs::path marker = tree.installation / kMarkerFile;
  return {name, std::move(command), [marker] { fs::remove(marker); },
          EndsWellAnd([tree](const RunResult&) { return MarkerLanded(tree); })};
}

// A transcript line without its "time" field, which every event carries and no check needs.
std::string WithoutTime(std::string line) {
  // The leading comma belongs to the field, so cutting it leaves well-formed JSON:
  // {"event":"exit","time":"12:00","code":0} becomes {"event":"exit","code":0}. A line without the
  // field, or without its closing quote, comes back unchanged.
  const std::string field = ",\"time\":\"";
  const std::size_t at = line.find(field);
  if (at == std::string::npos) return line;
  const std::size_t end = line.find('"', at + field.size());
  if (end != std::string::npos) line.erase(at, end + 1 - at);
  return line;
}

// What the transcript shows wrong: not every folder searched, another destination
// proposed, or another end.
std::string TranscriptWrong(const std::string& transcript, const ScanTree& tree) {
  // The text ends in a backslash and an n, the JSON escape, not a real line break. It is left open
  // there because only the start of the line is compared.
  const std::string searching =
      "{\"event\":\"status\",\"text\":\"Searching for previous installation:\\n";
  const std::string proposed = "\"proposed\":" + JsonString(tree.installationOnDrive);
  long searched = 0;
  bool proposedPlanted = false;
  std::string last;
  std::istringstream lines(transcript);
  // `last = line` runs after the body, so `last` holds the line already stripped of its time, as
  // the comparison with the exit event needs.
  for (std::string line; std::getline(lines, line); last = line) {
    line = WithoutTime(std::move(line));
    if (line.rfind(searching, 0) == 0) ++searched;
    if (line.find("\"name\":\"destination\"") != std::string::npos) {
      // Each destination line overwrites the verdict, so the last one in the transcript decides.
      proposedPlanted = line.find(proposed) != std::string::npos;
    }
  }
  // The count must match exactly: for a tree of 100 folders, 101 and 103 are both wrong.
  const long folders = tree.folders + kSystemDriveFolders;
  if (searched != folders) {
    return "the transcript shows " + std::to_string(searched) + " folders searched, not " +
           std::to_string(folders);
  }
  if (!proposedPlanted) return "the transcript does not propose " + tree.installationOnDrive;
  // A transcript cut off before its exit event fails here even if the searches and the proposal
  // were right.
  if (last != "{\"event\":\"exit\",\"code\":0}") return "the transcript ends with " + last;
  return "";
}

// cp's arguments: the payload folders of `media`, then `destination`.
std::vector<std::string> PayloadArguments(const fs::path& media, const fs::path& destination) {
  std::vector<std::string> arguments;
  for (const std::string& folder : kPayloadFolders) arguments.push_back((media / folder).string());
  // The slash makes cp take the destination as a folder, in which each payload folder lands under
  // its own name.
  arguments.push_back(destination.string() + "/");
  return arguments;
}

// Removes the payload folders from `destination`, leaving the rest.
void RemovePayload(const fs::path& destination) {
  // remove_all accepts a folder that does not exist, so this also works on a destination that was
  // never filled.
  for (const std::string& folder : kPayloadFolders) fs::remove_all(destination / folder);
}

// Puts `version` of the payload in `destination`, in place of what it holds.
void Fill(PayloadVersions& payload, Destination& destination, int version) {
  RemovePayload(destination.folder);
  payload.Use(version);
  for (const std::string& folder : kPayloadFolders) {
    fs::copy(payload.Media() / folder, destination.folder / folder, fs::copy_options::recursive);
  }
}

// Readies `destination` for a copy that starts as `start` says; gives the version to copy:
// the one it holds over an identical copy, otherwise the other one.
int ReadyDestination(PayloadVersions& payload, Destination& destination, Start start) {
  const int held = destination.holds;
  const int version =
      start == Start::kOverIdenticalCopy ? (held == 1 ? 1 : 0) : (held == 0 ? 1 : 0);
  const int holding = start == Start::kOverOlderCopy ? 1 - version : version;
  if (start == Start::kEmpty) {
    RemovePayload(destination.folder);
  } else if (held != holding) {
    Fill(payload, destination, holding);
  }
  destination.holds = -1;
  payload.Use(version);
  return version;
}

// The file systems' clock once it has moved on by a tick: every file written before has an
// older ctime, every file written from now on one at least as new.
timespec NextTick() {
  timespec before{}, now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &before);
  do {
    usleep(500);
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
  } while (now.tv_sec == before.tv_sec && now.tv_nsec == before.tv_nsec);
  return now;
}

// What shows that not every file of the payload in `destination` was written during the
// run that began at `since`: the count of those whose ctime is older.
std::string NotWrittenAnew(const fs::path& destination, const timespec& since) {
  long older = 0;
  std::string first;
  for (const std::string& folder : kPayloadFolders) {
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(destination / folder)) {
      struct stat status {};
      if (lstat(entry.path().c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
      if (status.st_ctim.tv_sec > since.tv_sec ||
          (status.st_ctim.tv_sec == since.tv_sec && status.st_ctim.tv_nsec >= since.tv_nsec)) {
        continue;
      }
      if (older++ == 0) first = entry.path().string();
    }
  }
  if (older == 0) return "";
  return std::to_string(older) + " files in " + destination.string() +
         " were not written during the run, " + first + " the first";
}

// A copy's runner: ready the destination, run `command`, and check the destination holds
// the version copied, every file written anew when it held that version already.
Runner CopyRunner(const std::string& name, Command command, PayloadVersions& payload,
                  Destination& destination, Start start) {
  struct Copying {
    int version = 0;
    timespec began{};
  };
  auto run = std::make_shared<Copying>();
  return {name, std::move(command),
          [&payload, &destination, start, run] {
            run->version = ReadyDestination(payload, destination, start);
            if (start == Start::kOverIdenticalCopy) run->began = NextTick();
          },
          EndsWellAnd([&payload, &destination, start, run](const RunResult&) -> std::string {
            if (TreeDigest(destination.folder, kPayloadFolders) != payload.Digest(run->version)) {
              return "the copy in " + destination.folder.string() + " differs from its source";
            }
            if (start == Start::kOverIdenticalCopy) {
              const std::string older = NotWrittenAnew(destination.folder, run->began);
              if (!older.empty()) return older;
            }
            destination.holds = run->version;
            return "";
          })};
}

// The number after "`name`": in a transcript line; -1 when it has none.
long IntegerField(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return -1;
  return std::strtol(line.c_str() + at + key.size(), nullptr, 10);
}

// What the transcript of a copy over an identical copy shows wrong: a file copied as other
// than "same", fewer or more than `files` copied, or a summary that does not count them
// all the same and nothing else done.
std::string NotAllSame(const std::string& transcript, long files) {
  long same = 0;
  std::string other, summary;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"event\":\"summary\"", 0) == 0) summary = WithoutTime(line);
    if (line.rfind("{\"event\":\"copied\"", 0) != 0) continue;
    if (line.find(",\"action\":\"same\"}") != std::string::npos) {
      ++same;
    } else if (other.empty()) {
      other = WithoutTime(line);
    }
  }
  if (!other.empty()) return "a file copied as not the same: " + other;
  if (same != files) {
    return "the transcript shows " + std::to_string(same) + " files copied the same, not " +
           std::to_string(files);
  }
  if (summary.empty()) return "the transcript has no summary";
  for (const auto& [field, count] :
       std::vector<std::pair<const char*, long>>{{"folders_created", 0},
                                                 {"files_new", 0},
                                                 {"files_replaced", 0},
                                                 {"files_same", files},
                                                 {"files_not_copied", 0}}) {
    if (IntegerField(summary, field) != count) {
      return "the summary " + summary + " has not " + field + " " + std::to_string(count);
    }
  }
  return "";
}

// The files of the payload below `media` and their bytes.
std::pair<long, long long> PayloadSize(const fs::path& media) {
  std::pair<long, long long> size{0, 0};
  for (const std::string& folder : kPayloadFolders) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(media / folder)) {
      if (!entry.is_regular_file()) continue;
      ++size.first;
      size.second += static_cast<long long>(entry.file_size());
    }
  }
  return size;
}

}  // namespace

// Entries are in NAME=value form. WINEPREFIX points Wine at the sandbox's own prefix instead of
// the one in the user's home.
std::vector<std::string> Sandbox::Environment() const {
  return {"WINEPREFIX=" + prefix.string(), "HOME=" + home.string()};
}

Runner InstallerScan(const Programs& programs, const fs::path& media, const Sandbox& sandbox,
                     const ScanTree& tree) {
  // Only the file name of programs.installer is used: the program started is the copy in `media`.
  return InstallerScanIn(
      "installer --silent",
      {{(media / programs.installer.filename()).string(), "--silent"}, sandbox.Environment()},
      tree);
}

Runner LoggedInstallerScan(const Programs& programs, const fs::path& media, const Sandbox& sandbox,
                           const ScanTree& tree, const fs::path& transcript) {
  Runner runner = InstallerScanIn(
      "installer --silent --log",
      {{(media / programs.installer.filename()).string(), "--silent", "--log", transcript.string()},
       sandbox.Environment()},
      tree);
  // The marker's check and prepare step are copied out before being replaced, so that the new
  // closures can call them.
  const auto markerCheck = runner.check;
  const auto markerPrepare = runner.prepare;
  runner.prepare = [markerPrepare, transcript] {
    markerPrepare();
    // A transcript from an earlier run must not be read as this run's answer.
    fs::remove(transcript);
  };
  runner.check = [markerCheck, transcript, tree](const RunResult& result) {
    const std::string wrong = markerCheck(result);
    // The transcript is read only once the exit code and the marker are right, so the first fault
    // met is the one reported.
    return wrong.empty() ? TranscriptWrong(ReadWhole(transcript), tree) : wrong;
  };
  return runner;
}

Runner WindowScan(const Programs& programs, const fs::path& media, const Sandbox& sandbox,
                  const ScanTree& tree) {
  std::vector<std::string> environment = sandbox.Environment();
  // Qt's offscreen platform draws the window in memory, so the run needs no display.
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  return InstallerScanIn("installer with its window",
                         {{(media / programs.windowRun.filename()).string()}, environment}, tree);
}

Runner FloorWalk(const Programs& programs, const ScanTree& tree) {
  // The output must match to the byte. The count is tree.folders alone, without the system drive's
  // folders, because the walker is given only the tree's root.
  const std::string expected = "installation " + tree.installation.string() + "\nfolders " +
                               std::to_string(tree.folders) + "\n";
  return {"floor walker",
          {{programs.floorWalk.string(), tree.root.string()}, {}},
          [] {},
          EndsWellAnd([expected](const RunResult& result) -> std::string {
            if (result.output == expected) return "";
            return "it reported \"" + result.output + "\", not \"" + expected + "\"";
          })};
}

Runner FindFalse(const Programs& programs, const ScanTree& tree) {
  // -false matches nothing, so find visits the tree without printing a path. Any output is
  // therefore wrong, and so is an error message, such as one for a folder it could not read.
  return {"find -false",
          {{programs.find.string(), tree.root.string(), "-false"}, {}},
          [] {},
          EndsWellAnd([](const RunResult& result) -> std::string {
            if (result.output.empty() && result.errors.empty()) return "";
            return "it wrote \"" + result.output + result.errors + "\"";
          })};
}

Runner FdFind(const Programs& programs, const ScanTree& tree, int threads) {
  std::vector<std::string> argv = {programs.fd.string()};
  // For 0 the option is left out and fd picks its own number of threads.
  if (threads > 0) argv.push_back("--threads=" + std::to_string(threads));
  // By default fd skips hidden entries and those named in ignore files; the first two options make
  // it search them too. With --glob the pattern must match the whole file name and its dot is
  // literal.
  for (const char* option :
       {"--hidden", "--no-ignore", "--case-sensitive", "--glob", "tolvanConfiguration.dll"}) {
    argv.emplace_back(option);
  }
  argv.push_back(tree.root.string());
  // One line is expected, so a second match elsewhere in the tree fails the check.
  const std::string expected = (tree.installation / "tolvanConfiguration.dll").string() + "\n";
  return {threads > 0 ? "fdfind -j" + std::to_string(threads) : "fdfind (default threads)",
          {argv, {}},
          [] {},
          EndsWellAnd([expected](const RunResult& result) -> std::string {
            if (result.output == expected) return "";
            return "it found \"" + result.output + "\", not \"" + expected + "\"";
          })};
}

PayloadVersions::PayloadVersions(const fs::path& folder, CopyShape shape,
                                 const std::vector<fs::path>& programs)
    : media_(folder / "media"), parked_(folder / "parked") {
  for (int version : {0, 1}) {
    const fs::path place = version == 0 ? media_ : parked_;
    WriteCopyPayload(place, shape, version);
    PlacePrograms(place, programs);
    digests_[version] = TreeDigest(place, kPayloadFolders);
  }
  std::tie(files_, bytes_) = PayloadSize(media_);
}

void PayloadVersions::Use(int version) {
  if (version == inUse_) return;
  // The two folders trade names through a third, since a rename cannot replace a folder that has
  // content. Media() keeps its path throughout, so commands built earlier still find their files.
  const fs::path swapping = media_.string() + ".swapping";
  fs::rename(media_, swapping);
  fs::rename(parked_, media_);
  fs::rename(swapping, parked_);
  // Set after the last rename, so an exception on the way does not record a swap that was not
  // completed.
  inUse_ = version;
}

CopySetup::CopySetup(const fs::path& folder, CopyShape shape, const Programs& programs)
    : payload(folder, shape, {programs.installer}),
      sandbox{folder / "prefix", folder / "home"},
      installed{sandbox.prefix / "drive_c/Dest"},
      copied{folder / "cp-dest"},
      floored{folder / "floor-dest"} {
  MakePrefix(sandbox.prefix, {}, "C:\\Dest");
  fs::create_directories(sandbox.home);
  MakeInstallation(installed.folder);
  fs::create_directories(copied.folder);
  fs::create_directories(floored.folder);
}

Runner InstallerCopy(const Programs& programs, PayloadVersions& payload, const Sandbox& sandbox,
                     Destination& destination, Start start) {
  Command command{{(payload.Media() / programs.installer.filename()).string(), "--silent"},
                  sandbox.Environment()};
  if (start != Start::kOverIdenticalCopy) {
    return CopyRunner("installer --silent", std::move(command), payload, destination, start);
  }
  // Its transcript at the level that still has every file and the summary.
  const fs::path transcript = sandbox.home / "copy.jsonl";
  for (const char* argument : {"--log", transcript.c_str(), "--log-level", "audit"}) {
    command.argv.emplace_back(argument);
  }
  Runner runner =
      CopyRunner("installer --silent --log", std::move(command), payload, destination, start);
  const auto copyPrepare = runner.prepare;
  const auto copyCheck = runner.check;
  runner.prepare = [copyPrepare, transcript] {
    fs::remove(transcript);
    copyPrepare();
  };
  runner.check = [copyCheck, transcript, &payload](const RunResult& result) {
    const std::string wrong = copyCheck(result);
    return wrong.empty() ? NotAllSame(ReadWhole(transcript), payload.Files()) : wrong;
  };
  return runner;
}

Runner CpCopy(const Programs& programs, PayloadVersions& payload, Destination& destination,
              Start start) {
  // The arguments are fixed here, before any prepare step; a later Use() changes what lies under
  // these paths, not the paths.
  std::vector<std::string> argv = {programs.cp.string(), "-r"};
  for (std::string& argument : PayloadArguments(payload.Media(), destination.folder)) {
    argv.push_back(std::move(argument));
  }
  return CopyRunner("cp -r", {argv, {}}, payload, destination, start);
}

Runner FloorCopy(const Programs& programs, PayloadVersions& payload, Destination& destination,
                 Start start) {
  std::vector<std::string> argv = {programs.floorCopy.string()};
  for (std::string& argument : PayloadArguments(payload.Media(), destination.folder)) {
    argv.push_back(std::move(argument));
  }
  return CopyRunner("crash-safe floor", {argv, {}}, payload, destination, start);
}

}  // namespace bench
