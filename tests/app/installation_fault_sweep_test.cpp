// Fault sweeps over a whole installation: a payload of over a hundred files and folders
// over an older copy, installed with the Nth open, read, write, close, folder creation,
// rename or allocation failing, for N = 1, 2, 3 … until a run injects no fault (for a
// full disk and a refusing folder also failing from the Nth call on). Each run
// is the application's own, in a child process so that it ends as the program does, with
// its exit status. After each: every target is its old or its new content, whole; nothing
// is in the destination that is neither the payload, the older copy nor the user's own;
// and exactly the targets not brought over are named in the transcript, counted in the
// final box, and give exit status 4 (3 when the allocation of a box itself fails).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/installer_app.h"
#include "folders/copy_file.h"
#include "platform/answers.h"
#include "platform/faults.h"
#include "platform/interface_backend.h"
#include "platform/process.h"
#include "platform/scripted_interface.h"
#include "platform/system.h"
#include "platform/transcript.h"
#include "tests/fixtures/payload_tree.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

namespace fs = std::filesystem;
using fixtures::TranscriptEvent;
using platform::faults::Operation;

constexpr int kSmallFiles = 80;
constexpr char kDestination[] = "C:\\Host";

struct SweepCase {
  const char* name;
  Operation operation;
  int error;
  bool fromThenOn;  // swept failing from then on as well: a full disk, a refusing folder
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

const SweepCase kSweepCases[] = {
    {"open", Operation::FileOpen, EACCES, false},
    {"read", Operation::Read, EIO, false},
    {"write", Operation::Write, ENOSPC, true},
    {"close", Operation::Close, EIO, false},
    {"folder_creation", Operation::FolderCreate, EACCES, true},
    {"rename", Operation::Rename, static_cast<int>(platform::ERROR_DISK_FULL), false},
    {"allocation", Operation::Allocate, static_cast<int>(platform::ERROR_NOT_ENOUGH_MEMORY), false},
};

// The file a child writes its count of injected faults to, whichever way it ends.
std::string injectedFile;
void WriteInjectedCount() { std::ofstream(injectedFile) << platform::faults::Injected(); }

// What one run left, besides the destination.
struct RunResult {
  int exitCode = -1;
  int injected = -1;
  std::vector<TranscriptEvent> transcript;
};

class InstallationFaultSweep : public testing::TestWithParam<SweepCase> {
 protected:
  InstallationFaultSweep() : tree_(fixtures::MakePayloadTree(kSmallFiles, kCopyBlockBytes)) {
    sandbox_.AddDrive('E', "cdrom");
    sandbox_.MakeInstallation(kDestination);
    sandbox_.Register(kDestination);
    platform::RefreshSystemState();
    destination_ = sandbox_.Native(kDestination);
    installation_ = fixtures::EntriesBelow(destination_);
    fixtures::WritePayload(tree_, sandbox_.Native("E:\\setup"));
    std::ofstream(work_.Path() / "answers.txt") << "yes\nok\n";
  }

  // Runs the application over a fresh older copy with `operation`'s `nth` call failing
  // (from then on when `persistent`), in a child process, and waits for its end.
  RunResult RunOnce(Operation operation, int nth, int error, bool persistent) {
    fixtures::WriteOlderCopy(tree_, destination_);
    const fs::path transcript = work_.Path() / "transcript.jsonl";
    fs::remove(transcript);
    injectedFile = (work_.Path() / "injected").string();
    fs::remove(injectedFile);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) RunInChild(transcript, operation, nth, error, persistent);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    RunResult result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream(injectedFile) >> result.injected;
    result.transcript = fixtures::ReadTranscript(transcript);
    return result;
  }

  [[noreturn]] void RunInChild(const fs::path& transcript, Operation operation, int nth, int error,
                               bool persistent) {
    // What the scripted interface says on the terminal is in the transcript too.
    std::freopen("/dev/null", "w", stderr);
    std::atexit(WriteInjectedCount);
    platform::transcript::Open(transcript.string());
    std::string problem;
    auto answers = platform::ReadAnswersFile((work_.Path() / "answers.txt").string(), &problem);
    if (!answers) std::_Exit(100);
    platform::UseInterface(std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::AnswerList>(std::move(*answers))));
    std::string program = "E:\\setup\\tolvanConfigInstaller.exe";
    char* argv[] = {program.data(), nullptr};
    platform::InitialiseCommandLine(1, argv);
    platform::faults::Arm(operation, nth, error, persistent);
    InstallerApp application;
    application.InitInstance();
    platform::exit(static_cast<int>(application.RunOutcome()));
  }

  // The payload path of a Windows target of the destination, '/' between.
  static std::string Relative(const std::string& target) {
    std::string relative = target.substr(sizeof kDestination);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    return relative;
  }

  // Checks what one run left; false when it injected no fault.
  bool CheckRun(const RunResult& run, Operation operation) {
    const fixtures::DestinationState state =
        fixtures::ReadDestination(tree_, destination_, installation_);
    EXPECT_TRUE(state.torn.empty()) << testing::PrintToString(state.torn);
    EXPECT_TRUE(state.strays.empty()) << testing::PrintToString(state.strays);
    EXPECT_TRUE(state.userFilesChanged.empty()) << testing::PrintToString(state.userFilesChanged);
    torn_ += static_cast<int>(state.torn.size() + state.userFilesChanged.size());
    strays_ += static_cast<int>(state.strays.size());

    std::multiset<std::string> named;
    std::string lastMessage;
    std::string lastCaption;
    for (const TranscriptEvent& event : run.transcript) {
      if (event.at("event") == "copy-failed") named.insert(Relative(event.at("target")));
      if (event.at("event") == "message") {
        lastMessage = event.at("text");
        lastCaption = event.at("caption");
      }
    }
    if (run.injected < 0) {
      ADD_FAILURE() << "the run ended without its count, exit status " << run.exitCode;
      return false;
    }
    if (run.exitCode == 3) {
      // The allocation of a box failed: the report of that ends the run at once.
      EXPECT_EQ(operation, Operation::Allocate);
      bool fatalShown = false;
      for (const TranscriptEvent& event : run.transcript) {
        fatalShown |=
            event.at("event") == "message" && event.at("text") == "FATAL memory allocation error";
      }
      EXPECT_TRUE(fatalShown);
      return run.injected > 0;
    }
    for (const std::string& target : named) {
      EXPECT_EQ(named.count(target), 1u) << target << " is named more than once";
      const bool folder = tree_.folders.count(target) != 0;
      EXPECT_TRUE(state.notFresh.count(target) != 0 ||
                  (folder && !fs::exists(destination_ / target)))
          << target << " is named but was brought over";
    }
    for (const std::string& target : state.notFresh) {
      EXPECT_EQ(named.count(target), 1u) << target << " was not brought over and is not named";
    }
    if (named.empty()) {
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(lastMessage, "Installation is complete.");
      if (run.injected > 0) ++absorbed_;
    } else {
      EXPECT_EQ(run.exitCode, 4);
      EXPECT_EQ(lastCaption, "Warning");
      const std::string count = named.size() == 1
                                    ? "1 file could not be copied."
                                    : std::to_string(named.size()) + " files could not be copied.";
      EXPECT_EQ(lastMessage.rfind("Installation is incomplete: " + count, 0), 0u) << lastMessage;
    }
    return run.injected > 0;
  }

  fixtures::SandboxPrefix sandbox_;
  fixtures::TempFolder work_;
  fixtures::PayloadTree tree_;
  fs::path destination_;
  std::set<std::string> installation_;
  int torn_ = 0;
  int strays_ = 0;
  int absorbed_ = 0;
};

TEST_P(InstallationFaultSweep, EveryPointLeavesOldOrNewFilesAndReportsWhatFailed) {
  const SweepCase& c = GetParam();
  int runs = 0;
  for (const bool persistent : {false, true}) {
    if (persistent && !c.fromThenOn) break;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << c.name << " failing at call " << nth
                                      << (persistent ? " and from then on" : " once"));
      const RunResult run = RunOnce(c.operation, nth, c.error, persistent);
      ++runs;
      if (!CheckRun(run, c.operation) || HasFailure()) break;
      ASSERT_LT(nth, 5000) << "the sweep does not end";
    }
  }
  const fixtures::DestinationState last =
      fixtures::ReadDestination(tree_, destination_, installation_);
  EXPECT_EQ(last.fresh, static_cast<int>(tree_.files.size())) << "the run without a fault";
  std::printf(
      "fault sweep: %s: %d runs over %zu files and %zu folders, %d torn or lost, %d "
      "left behind, %d faults absorbed without a loss\n",
      c.name, runs, tree_.files.size(), tree_.folders.size(), torn_, strays_, absorbed_);
  RecordProperty("runs", runs);
  RecordProperty("torn_or_lost", torn_);
}

INSTANTIATE_TEST_SUITE_P(Operations, InstallationFaultSweep, testing::ValuesIn(kSweepCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
