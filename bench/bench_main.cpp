// The benchmark of the installer's scan and copy beside the floor walker, find, fd and cp:
// builds its trees in a temporary folder, runs each case in rounds with every answer
// checked, and writes a Markdown report of medians, ratios and peak resident sizes against
// the targets. With --self-check it shows instead that each check rejects a wrong answer.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_fixtures.h"
#include "bench/child_run.h"
#include "bench/measure.h"
#include "bench/report.h"
#include "bench/runners.h"
#include "bench/self_check.h"

namespace {

using namespace bench;

constexpr char kUsage[] =
    "usage: tci_bench_run [--installer PROGRAM] [--window-run PROGRAM] [--work-in FOLDER]\n"
    "                     [--report FILE] [--rounds N] [--cold-rounds N] [--limit SECONDS]\n"
    "                     [--command TEXT] [--revision TEXT] [--self-check]\n";

struct Options {
  Programs programs;
  fs::path workIn;
  std::optional<fs::path> report;
  int rounds = 3;
  int coldRounds = 2;
  double limitSeconds = 60;
  std::string command;
  std::string revision;
  bool selfCheck = false;
};

// The file `name` in a folder of PATH; empty when there is none.
fs::path InPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The options of the command line over the defaults: the programs of this build, found in
// PATH for the references; throws std::invalid_argument for a wrong one.
Options ParseOptions(int argc, char** argv) {
  Options options;
  options.programs = {TCI_INSTALLER,    TCI_WINDOW_RUN, TCI_FLOOR_WALK, InPath("find"),
                      InPath("fdfind"), InPath("cp"),   TCI_FLOOR_COPY};
  const char* temporary = std::getenv("TMPDIR");
  options.workIn = temporary != nullptr && *temporary != '\0' ? temporary : "/var/tmp";
  for (int i = 0; i < argc; ++i) options.command += (i > 0 ? " " : "") + std::string(argv[i]);
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--self-check") {
      options.selfCheck = true;
      continue;
    }
    if (i + 1 == argc) throw std::invalid_argument(option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--installer") {
      options.programs.installer = fs::absolute(value);
    } else if (option == "--window-run") {
      options.programs.windowRun = fs::absolute(value);
    } else if (option == "--work-in") {
      options.workIn = value;
    } else if (option == "--report") {
      options.report = value;
    } else if (option == "--rounds") {
      options.rounds = std::stoi(value);
    } else if (option == "--cold-rounds") {
      options.coldRounds = std::stoi(value);
    } else if (option == "--limit") {
      options.limitSeconds = std::stod(value);
    } else if (option == "--command") {
      options.command = value;
    } else if (option == "--revision") {
      options.revision = value;
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  return options;
}

// The benchmark's temporary folder, removed with everything in it at the end.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& in) {
    std::string pattern = (in / "tci-bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a folder in " + in.string() + ": " +
                               std::strerror(errno));
    }
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// `number` with a comma between each three digits.
std::string Thousands(long number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

// The first line `program --version` writes.
std::string VersionOf(const fs::path& program, const fs::path& scratch) {
  if (program.empty()) return "not installed";
  const std::string output = RunChild({{program.string(), "--version"}, {}}, scratch, 10).output;
  return output.substr(0, output.find('\n'));
}

// The date and time now, in UTC, to the minute.
std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

// The cases and what they found, in the order they ran.
class Benchmark {
 public:
  Benchmark(const Options& options, const fs::path& work)
      : options_(options), programs_(options.programs), work_(work), scratch_(work / "output") {
    fs::create_directories(scratch_);
    if (programs_.fd.empty()) notes_.push_back("fdfind is not installed: its rows are left out.");
  }

  void RunScans();
  void RunOtherTrees();
  void RunCopies();
  bool Failed() const;
  std::string Report(const std::string& machine, const std::string& loadAtStart) const;

 private:
  CaseSettings Warm(int rounds) const {
    return {rounds, true, false, false, options_.limitSeconds};
  }
  CaseResult& Run(const std::string& title, std::vector<Runner> runners,
                  const CaseSettings& settings) {
    cases_.push_back(RunCase(title, runners, settings, scratch_));
    return cases_.back();
  }
  // The floor walker, find (unless `withFind` is false) and fd on `tree`.
  std::vector<Runner> References(const ScanTree& tree, bool withFind = true) const;
  void RunCopy(const std::string& what, CopyShape shape, double emptyLimit,
               std::optional<double> olderLimit, int rounds);

  const Options& options_;
  const Programs& programs_;
  fs::path work_, scratch_;
  // A deque, so that a case's result stays where it is while later ones are added.
  std::deque<CaseResult> cases_;
  const CaseResult* warmScan_ = nullptr;
  std::vector<TargetRow> targets_;
  std::vector<std::string> notes_;
};

std::vector<Runner> Benchmark::References(const ScanTree& tree, bool withFind) const {
  std::vector<Runner> references = {FloorWalk(programs_, tree)};
  if (withFind) references.push_back(FindFalse(programs_, tree));
  if (!programs_.fd.empty()) {
    references.push_back(FdFind(programs_, tree, 1));
    references.push_back(FdFind(programs_, tree, 0));
  }
  return references;
}

// Prepends `first` to `others`.
std::vector<Runner> With(Runner first, std::vector<Runner> others) {
  others.insert(others.begin(), std::move(first));
  return others;
}

// The big tree's cases: cold, warm beside every reference, half the tree, the window,
// --log; the tree is removed after them.
void Benchmark::RunScans() {
  const fs::path folder = work_ / "scan";
  std::fprintf(stderr, "== building the scan's tree in %s\n", folder.c_str());
  const ProgramTree tree = BuildProgramTree(folder / "drive");
  const Sandbox whole{folder / "prefix", folder / "home"};
  const Sandbox half{folder / "prefix-half", folder / "home"};
  MakePrefix(whole.prefix, {{'D', tree.whole.root}}, "");
  MakePrefix(half.prefix, {{'D', tree.half.root}}, "");
  fs::create_directories(folder / "home");
  const fs::path media = folder / "media";
  MakeScanMedia(media, {programs_.installer, programs_.windowRun});
  const std::string size = Thousands(tree.whole.folders) + " folders";
  const std::string installer = "installer --silent";

  // Cold first: the warm cases after it bring the tree back into the caches, where its
  // removal at the end finds it. find is left out here: cold, it reads the disk as the
  // floor walker does, one folder at a time.
  std::optional<TargetRow> coldRow;
  if (DropCaches()) {
    const CaseResult& cold =
        Run("scan of " + size + ", cold",
            With(InstallerScan(programs_, media, whole, tree.whole), References(tree.whole, false)),
            {options_.coldRounds, false, true, false, options_.limitSeconds});
    coldRow = RatioRow("cold scan of " + size, cold, installer,
                       programs_.fd.empty() ? "floor walker" : "fdfind (default threads)", 1.2);
  } else {
    notes_.push_back("The cold scan was left out: dropping the caches needs root.");
  }

  const CaseResult& warm =
      Run("scan of " + size + ", warm",
          With(InstallerScan(programs_, media, whole, tree.whole), References(tree.whole)),
          Warm(options_.rounds));
  targets_.push_back(RatioRow("warm scan of " + size, warm, installer, "floor walker", 1.2));
  targets_.push_back(RatioRow("warm scan, beside find", warm, installer, "find -false", {}));
  if (coldRow) targets_.push_back(*coldRow);
  warmScan_ = &warm;

  const CaseResult& halfTree =
      Run("scan of half the tree, " + Thousands(tree.half.folders) + " folders, warm",
          {InstallerScan(programs_, media, half, tree.half)}, Warm(options_.rounds));
  targets_.push_back(GrowthRow("peak RSS when the tree doubles", halfTree, "for half the tree",
                               warm, installer, 1.1));

  const CaseResult& window = Run("scan of " + size + " with the window (Qt, offscreen), warm",
                                 {WindowScan(programs_, media, whole, tree.whole),
                                  InstallerScan(programs_, media, whole, tree.whole)},
                                 Warm(options_.rounds));
  targets_.push_back(RatioRow("scan with the window (offscreen)", window,
                              "installer with its window", installer, 1.1));

  const CaseResult& logged =
      Run("scan of " + size + " with --log, warm",
          {LoggedInstallerScan(programs_, media, whole, tree.whole, scratch_ / "transcript.jsonl"),
           InstallerScan(programs_, media, whole, tree.whole)},
          Warm(options_.rounds));
  targets_.push_back(RatioRow("cost of --log on the scan (a status line a folder)", logged,
                              "installer --silent --log", installer, {}));

  fs::remove_all(folder);
}

// The folder of 100,000 entries and the tree 100 folders deep, one after the other.
void Benchmark::RunOtherTrees() {
  const fs::path folder = work_ / "other";
  const Sandbox sandbox{folder / "prefix", folder / "home"};
  fs::create_directories(sandbox.home);
  const fs::path media = folder / "media";
  MakeScanMedia(media, {programs_.installer});
  struct Shape {
    const char* work;
    ScanTree (*build)(const fs::path&);
  };
  for (const Shape& shape :
       {Shape{"scan of a folder of 100,000 entries", BuildWideFolder},
        // As many folders as the wide one has entries, so that depth alone tells them apart.
        Shape{"scan of a tree 100 folders deep, 100,000 folders",
              [](const fs::path& root) { return BuildDeepTree(root, 999); }}}) {
    std::fprintf(stderr, "== building the tree of the %s\n", shape.work);
    const ScanTree tree = shape.build(folder / "drive");
    MakePrefix(sandbox.prefix, {{'D', tree.root}}, "");
    const CaseResult& result =
        Run(std::string(shape.work) + " (" + Thousands(tree.folders) + " folders), warm",
            With(InstallerScan(programs_, media, sandbox, tree), References(tree)),
            Warm(options_.rounds));
    targets_.push_back(RatioRow(shape.work, result, "installer --silent", "floor walker", 1.5));
    if (shape.build == BuildWideFolder) {
      targets_.push_back(GrowthRow("peak RSS, folder of 100,000 entries", *warmScan_,
                                   "for the tree", result, "installer --silent", {}));
    }
    fs::remove_all(sandbox.prefix);
    fs::remove_all(folder / "drive");
  }
  fs::remove_all(folder);
}

// The copy of one payload into an empty destination, against `emptyLimit` times cp -r;
// over an older copy, against 1.1 times the crash-safe floor (and `olderLimit` times cp
// -r); over an identical copy, the re-run, with what the installer reads against two
// reads of the payload, one of each side.
void Benchmark::RunCopy(const std::string& what, CopyShape shape, double emptyLimit,
                        std::optional<double> olderLimit, int rounds) {
  const fs::path folder = work_ / "copy";
  std::fprintf(stderr, "== building two versions of the payload: %s\n", what.c_str());
  CopySetup setup(folder, shape, programs_);
  for (const Start start : {Start::kEmpty, Start::kOverOlderCopy, Start::kOverIdenticalCopy}) {
    const std::string into = start == Start::kEmpty           ? "into an empty destination"
                             : start == Start::kOverOlderCopy ? "over an older copy"
                                                              : "over an identical copy";
    std::vector<Runner> runners = {
        InstallerCopy(programs_, setup.payload, setup.sandbox, setup.installed, start),
        CpCopy(programs_, setup.payload, setup.copied, start),
        FloorCopy(programs_, setup.payload, setup.floored, start)};
    const std::string installer = runners.front().name;
    CaseResult& result = Run("copy of " + what + ", " + into, std::move(runners),
                             {rounds, true, false, true, options_.limitSeconds});
    result.payloadBytes = setup.payload.Bytes();
    const std::string work = what + ", " + into;
    const std::string besideFloor = work + ", beside the crash-safe floor";
    switch (start) {
      case Start::kEmpty:
        targets_.push_back(RatioRow(work, result, installer, "cp -r", emptyLimit));
        targets_.push_back(RatioRow(besideFloor, result, installer, "crash-safe floor", {}));
        break;
      case Start::kOverOlderCopy:
        targets_.push_back(RatioRow(besideFloor, result, installer, "crash-safe floor", 1.1));
        targets_.push_back(RatioRow(work, result, installer, "cp -r", olderLimit));
        break;
      case Start::kOverIdenticalCopy:
        targets_.push_back(ReadRow(work + ", bytes read", result, installer, 2.0));
        targets_.push_back(RatioRow(work, result, installer, "cp -r", {}));
        targets_.push_back(RatioRow(besideFloor, result, installer, "crash-safe floor", {}));
        break;
    }
  }
  fs::remove_all(folder);
}

void Benchmark::RunCopies() {
  RunCopy("20,000 files of 16 KiB in 200 folders", CopyShape::kSmallFiles, 1.2, {},
          options_.rounds);
  RunCopy("20,000 files of 4 KiB in one folder", CopyShape::kWideFolder, 1.2, {}, options_.rounds);
  // Fewer rounds: each writes a GiB, and its write-back is awaited before the next.
  RunCopy("one file of 1 GiB", CopyShape::kLargeFile, 1.1, 1.1, std::min(options_.rounds, 3));
}

// Whether some run gave a wrong answer.
bool Benchmark::Failed() const {
  for (const CaseResult& result : cases_) {
    if (result.Failed()) return true;
  }
  return false;
}

// The whole report: how and where it ran, the targets' table, then every case.
std::string Benchmark::Report(const std::string& machine, const std::string& loadAtStart) const {
  std::ostringstream report;
  report
      << "# Benchmark: the installer's scan and copy beside the floor walker, find, fd and cp\n\n"
      << "- Run: " << UtcNow() << ", `" << options_.command << "`"
      << (options_.revision.empty() ? "" : " (" + options_.revision + ")") << "\n"
      << "- Machine: " << machine << "\n"
      << "- Load average (1, 5, 15 min): " << loadAtStart << " at the start, " << LoadAverage()
      << " at the end\n"
      << "- Programs: the release build of the installer (" << programs_.installer.string() << "); "
      << VersionOf(programs_.fd, scratch_) << "; " << VersionOf(programs_.find, scratch_) << "; "
      << VersionOf(programs_.cp, scratch_) << "\n";
  for (const std::string& note : notes_) report << "- " << note << "\n";
  report << "\nRatios are of medians in one run: the installer's over the reference's, "
            "so below 1 is faster. Every run's answer was checked (the planted installation "
            "found, the copy identical to its source by checksum, over an identical copy every "
            "file written anew and, by the installer, reported the same). Bytes read are what "
            "the process read through the kernel's read calls (rchar of /proc/PID/io), "
            "startup's reads included, as a multiple of the payload.\n\n"
         << "## Targets\n\n"
         << TargetTable(targets_) << "\n## Every case\n\n";
  for (const CaseResult& result : cases_) report << CaseTable(result);
  return report.str();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    CatchInterruptions();
    const WorkFolder work(options.workIn);
    if (options.selfCheck) return SelfCheck(options.programs, work.Path()) ? 0 : 1;

    const std::string machine = MachineDescription(work.Path());
    const std::string loadAtStart = LoadAverage();
    Benchmark benchmark(options, work.Path());
    benchmark.RunScans();
    benchmark.RunOtherTrees();
    benchmark.RunCopies();
    const std::string report = benchmark.Report(machine, loadAtStart);
    std::fputs(report.c_str(), stdout);
    if (options.report) std::ofstream(*options.report) << report;
    return benchmark.Failed() ? 1 : 0;
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "tci_bench_run: %s\n%s", error.what(), kUsage);
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tci_bench_run: %s\n", error.what());
    return 1;
  }
}
