// Fault sweeps over a whole installation: a payload of some fifty files in two dozen
// folders over an older copy, installed with the Nth open, read, write, close, folder creation,
// rename or allocation failing, for N = 1, 2, 3 … until a run injects no fault (for a
// full disk and a refusing folder also failing from the Nth call on). Each run is the
// application's own, giving the exit status the program ends with. After each: every target is its
// old or its new content, whole; nothing is in the destination that is neither the payload, the
// older copy nor the user's own; and exactly the targets not brought over are named in the
// transcript, counted in the final box, and give exit status 4 (3 when the allocation of a box
// itself fails).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "folders/copy_file.h"
#include "platform/common/faults.h"
#include "platform/system.h"
#include "tests/app/child_installation.h"
#include "tests/fixtures/payload_tree.h"

namespace {

using platform::faults::Operation;

constexpr int kSmallFiles = 50;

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

class InstallationFaultSweep : public testing::TestWithParam<SweepCase> {
 protected:
  InstallationFaultSweep() : sandbox_(fixtures::MakePayloadTree(kSmallFiles, kCopyBlockBytes)) {}

  // Checks what one run left; false when it injected no fault.
  bool CheckRun(const child_installation::Run& run, Operation operation) {
    const fixtures::DestinationState state = sandbox_.Read();
    if (run.injected < 0) {
      ADD_FAILURE() << "the run ended without its count, exit status " << run.exitCode;
      return false;
    }
    if (run.exitCode == 3) {
      // The allocation of a box failed: the report of that ends the run at once.
      EXPECT_EQ(operation, Operation::Allocate);
      bool fatalShown = false;
      for (const fixtures::TranscriptEvent& event : run.transcript) {
        fatalShown |=
            event.at("event") == "message" && event.at("text") == "FATAL memory allocation error";
      }
      EXPECT_TRUE(fatalShown);
      EXPECT_TRUE(state.torn.empty()) << testing::PrintToString(state.torn);
      EXPECT_TRUE(state.strays.empty()) << testing::PrintToString(state.strays);
      torn_ += static_cast<int>(state.torn.size());
      return run.injected > 0;
    }
    torn_ += child_installation::ExpectSoundAndReported(run, state, sandbox_);
    strays_ += static_cast<int>(state.strays.size());
    if (run.injected > 0 && run.Named().empty()) ++absorbed_;
    return run.injected > 0;
  }

  child_installation::InstallationSandbox sandbox_;
  int torn_ = 0;
  int strays_ = 0;
  int absorbed_ = 0;
};

TEST_P(InstallationFaultSweep, EveryPointLeavesOldOrNewFilesAndReportsWhatFailed) {
  const SweepCase& c = GetParam();
  if (c.operation == Operation::Allocate && !child_installation::ChildProcessesCanBeRun()) {
    GTEST_SKIP() << "a failed allocation ends the process, and this build has no child process";
  }
  int runs = 0;
  for (const bool persistent : {false, true}) {
    if (persistent && !c.fromThenOn) break;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << c.name << " failing at call " << nth
                                      << (persistent ? " and from then on" : " once"));
      sandbox_.WriteOlderCopy();
      // A failed allocation of a box ends the process at once, as the program does.
      const child_installation::Run run = sandbox_.RunApplication(
          [&] { platform::faults::Arm(c.operation, nth, c.error, persistent); },
          c.operation == Operation::Allocate);
      ++runs;
      if (!CheckRun(run, c.operation) || HasFailure()) break;
      ASSERT_LT(nth, 5000) << "the sweep does not end";
    }
  }
  const fixtures::PayloadTree& tree = sandbox_.Tree();
  EXPECT_EQ(sandbox_.Read().fresh, static_cast<int>(tree.files.size()))
      << "the run without a fault";
  std::printf(
      "fault sweep: %s: %d runs over %zu files and %zu folders, %d torn or lost, %d "
      "left behind, %d faults absorbed without a loss\n",
      c.name, runs, tree.files.size(), tree.folders.size(), torn_, strays_, absorbed_);
  RecordProperty("runs", runs);
  RecordProperty("torn_or_lost", torn_);
}

INSTANTIATE_TEST_SUITE_P(Operations, InstallationFaultSweep, testing::ValuesIn(kSweepCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
