// An installation as the program runs it: the application object with the scripted
// interface answering Yes and OK, over a sandbox whose media folder E:\setup holds a
// payload tree and whose host installation, registered, is C:\Host. A run that may end
// the process on its own (a failed allocation ends it at once) runs in a child process,
// so that it ends as the program ends, with its exit status; others run in the test's own
// process, the exit status being the one the program would end with.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/payload_tree.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace child_installation {

inline constexpr char kDestination[] = "C:\\Host";

// How one run ended and what it recorded.
struct Run {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  int injected = -1;  // faults injected by the seam, as the child counted them at its end
  std::vector<fixtures::TranscriptEvent> transcript;

  // The targets named as not copied, relative to the destination, '/' between.
  std::multiset<std::string> Named() const;
  // The last message box shown; an empty event when none was.
  fixtures::TranscriptEvent LastMessage() const;
};

class InstallationSandbox {
 public:
  explicit InstallationSandbox(fixtures::PayloadTree tree);

  fixtures::SandboxPrefix& Prefix() { return prefix_; }
  const fixtures::PayloadTree& Tree() const { return tree_; }
  const std::filesystem::path& Destination() const { return destination_; }
  const std::filesystem::path& WorkFolder() const { return work_.Path(); }

  // Replaces the payload folders of the destination with the older copy.
  void WriteOlderCopy() const { fixtures::WriteOlderCopy(tree_, destination_); }
  // Runs the application after `prepare` (which arms a fault, say), in a child process
  // when `inChildProcess` (a run that may end the process, or whose `prepare` changes the
  // process itself), and returns how it ended.
  Run RunApplication(const std::function<void()>& prepare = {}, bool inChildProcess = false) const;
  // Runs the application in a child process and kills it with SIGKILL `delay` after its
  // start, unless it has ended by then.
  Run RunKilledAfter(std::chrono::microseconds delay) const;
  // What the destination holds now.
  fixtures::DestinationState Read() const;

 private:
  fixtures::SandboxPrefix prefix_;
  fixtures::TempFolder work_;
  fixtures::PayloadTree tree_;
  std::filesystem::path destination_;
  std::set<std::string> installation_;  // the host installation's own entries
};

// Expects a run that tore nothing, left nothing of its own and changed no file of the
// user's, and that said what it did: every target it did not bring over named once, itself
// or in a folder named as not copied, nothing else named, the count in the final box and
// exit status 4; or, with every target brought over, the completion box and 0. Returns how
// many files were torn, lost or changed.
int ExpectSoundAndReported(const Run& run, const fixtures::DestinationState& state,
                           const InstallationSandbox& sandbox);

// Makes everything a run of the application reads or keeps afresh, in `work`: the
// transcript, the scripted interface, the command line, the destination, the failures and
// the faults.
void StartAfresh(const std::filesystem::path& work);

// Whether this build runs an installation in a child process (on Linux, by fork).
bool ChildProcessesCanBeRun();
// Runs the application in a child process after `prepare`, with `work` as StartAfresh's.
Run RunInChildProcess(const std::filesystem::path& work, const std::function<void()>& prepare);
// The same, the child killed with SIGKILL `delay` after its start unless it has ended.
Run KillInChildProcess(const std::filesystem::path& work, std::chrono::microseconds delay);

}  // namespace child_installation
