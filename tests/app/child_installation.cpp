/*
 * Runs the installer application over a sandboxed drive tree and checks what it left behind
 * against what it reported. The sandbox is built once with the payload, the registered host folder
 * and the answers file; a run then starts from fresh process-wide state, either in this process or
 * in a child. The two sides meet only in the work folder: the application writes its transcript
 * there, and the sandbox reads it back into the Run once the application has ended. The final
 * check compares that Run with the state of the destination read from disk.
 */
#include "tests/app/child_installation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/installer_app.h"
#include "folders/copy_failures.h"
#include "install/destination_choice.h"
#include "install/status_line.h"
#include "platform/common/answers.h"
#include "platform/common/faults.h"
#include "platform/common/interface_backend.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/testing.h"
#include "platform/common/transcript.h"
#include "platform/process.h"
#include "tests/fixtures/program_start.h"

namespace child_installation {
namespace fs = std::filesystem;
using fixtures::TranscriptEvent;

namespace {

// The same in this process; what the scripted interface says on the terminal goes nowhere.
void RunHere(const fs::path& work, const std::function<void()>& prepare, Run& run) {
  testing::internal::CaptureStderr();
  StartAfresh(work);
  // Comes after StartAfresh, which resets the faults and would undo one armed earlier.
  if (prepare) prepare();
  InstallerApp application;
  application.InitInstance();
  // Read before the faults are reset below.
  run.injected = platform::faults::Injected();
  run.exitCode = static_cast<int>(application.RunOutcome());
  platform::faults::Reset();
  // Closed here because RunApplication reads the file as soon as this function returns.
  platform::transcript::Close();
  platform::UseInterface(nullptr);
  SetStatusLineWindow(nullptr);
  platform::ResetProgramStart();
  testing::internal::GetCapturedStderr();
}

// The payload path of a Windows target of the destination, '/' between.
std::string Relative(const std::string& target) {
  // The array's size counts its terminator, which stands in for the separator: 8 for "C:\Host", so
  // "C:\Host\bin\a.dll" gives "bin/a.dll". A target shorter than 8 characters makes substr throw.
  std::string relative = target.substr(sizeof kDestination);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

}  // namespace

void StartAfresh(const fs::path& work) {
  platform::faults::Reset();
  ForgetDestination();
  ForgetCopyFailures();
  platform::RefreshSystemState();
  platform::transcript::Open((work / "transcript.jsonl").string());
  std::string problem;
  auto answers = platform::ReadAnswersFile((work / "answers.txt").string(), &problem);
  // Not fatal: with unreadable answers the test is marked failed and the run goes on with an empty
  // list.
  EXPECT_TRUE(answers) << problem;
  platform::UseInterface(
      std::make_unique<platform::ScriptedInterface>(std::make_unique<platform::AnswerList>(
          std::move(answers).value_or(std::vector<platform::Answer>{}))));
  // The installer takes its folder from the command line, so this path makes E:\setup, where the
  // payload lies, the source.
  fixtures::StartProgramFrom("E:\\setup\\tolvanConfigInstaller.exe");
}

std::multiset<std::string> Run::Named() const {
  std::multiset<std::string> named;
  for (const TranscriptEvent& event : transcript) {
    if (event.at("event") == "copy-failed") named.insert(Relative(event.at("target")));
  }
  return named;
}

TranscriptEvent Run::LastMessage() const {
  TranscriptEvent last;
  for (const TranscriptEvent& event : transcript) {
    if (event.at("event") == "message") last = event;
  }
  return last;
}

InstallationSandbox::InstallationSandbox(fixtures::PayloadTree tree) : tree_(std::move(tree)) {
  prefix_.AddDrive('E', "cdrom");
  prefix_.MakeInstallation(kDestination);
  prefix_.Register(kDestination);
  platform::RefreshSystemState();
  destination_ = prefix_.Native(kDestination);
  // Taken before any run, so that Read can tell the host's own entries from what an installation
  // adds.
  installation_ = fixtures::EntriesBelow(destination_);
  fixtures::WritePayload(tree_, prefix_.Native("E:\\setup"));
  std::ofstream(work_.Path() / "answers.txt") << "yes\nok\n";
}

Run InstallationSandbox::RunApplication(const std::function<void()>& prepare,
                                        bool inChildProcess) const {
  // A run that ends before it opens its transcript must not be credited with the events of the
  // previous one. On a first run there is nothing to remove.
  std::error_code ignored;
  fs::remove(work_.Path() / "transcript.jsonl", ignored);
  Run run;
  if (inChildProcess) {
    run = RunInChildProcess(work_.Path(), prepare);
  } else {
    RunHere(work_.Path(), prepare, run);
  }
  run.transcript = fixtures::ReadTranscript(work_.Path() / "transcript.jsonl");
  return run;
}

Run InstallationSandbox::RunKilledAfter(std::chrono::microseconds delay) const {
  std::error_code ignored;
  fs::remove(work_.Path() / "transcript.jsonl", ignored);
  Run run = KillInChildProcess(work_.Path(), delay);
  run.transcript = fixtures::ReadTranscript(work_.Path() / "transcript.jsonl");
  return run;
}

fixtures::DestinationState InstallationSandbox::Read() const {
  return fixtures::ReadDestination(tree_, destination_, installation_);
}

int ExpectSoundAndReported(const Run& run, const fixtures::DestinationState& state,
                           const InstallationSandbox& sandbox) {
  EXPECT_TRUE(state.torn.empty()) << testing::PrintToString(state.torn);
  EXPECT_TRUE(state.strays.empty()) << testing::PrintToString(state.strays);
  EXPECT_TRUE(state.userFilesChanged.empty()) << testing::PrintToString(state.userFilesChanged);

  const std::multiset<std::string> named = run.Named();
  for (const std::string& target : named) {
    EXPECT_EQ(named.count(target), 1u) << target << " is named more than once";
    // A folder of the payload may be named too, and it then accounts for the files below it.
    EXPECT_TRUE(state.notFresh.count(target) != 0 || sandbox.Tree().folders.count(target) != 0)
        << target << " is named but was brought over";
  }
  for (const std::string& target : state.notFresh) {
    bool namedOrInNamedFolder = named.count(target) == 1;
    // Walks up the parents: for "a/b/c.dll" it tries "a/b", then "a". A slash at index 0 ends the
    // walk, since slash - 1 would wrap round and restart the search from the end.
    for (std::size_t slash = target.rfind('/'); !namedOrInNamedFolder && slash != std::string::npos;
         slash = slash == 0 ? std::string::npos : target.rfind('/', slash - 1)) {
      namedOrInNamedFolder = named.count(target.substr(0, slash)) != 0;
    }
    EXPECT_TRUE(namedOrInNamedFolder) << target << " was not brought over and is not named";
  }
  const TranscriptEvent last = run.LastMessage();
  // LastMessage gives an empty event when no box was shown, and at() would throw on it.
  const std::string text = last.count("text") != 0 ? last.at("text") : std::string();
  if (named.empty()) {
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(text, "Installation is complete.");
  } else {
    EXPECT_EQ(run.exitCode, 4);
    const std::string count =
        named.size() == 1 ? "1 file or folder could not be copied."
                          : std::to_string(named.size()) + " files or folders could not be copied.";
    // Matches only the beginning, so the box may go on with further text after the count.
    EXPECT_EQ(text.rfind("Installation is incomplete: " + count, 0), 0u) << text;
  }
  return static_cast<int>(state.torn.size() + state.userFilesChanged.size());
}

}  // namespace child_installation
