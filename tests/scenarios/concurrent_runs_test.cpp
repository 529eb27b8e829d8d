// Two installations into one folder tree at once: the second is refused before it writes
// anything, and the first completes with every file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

using scenario::operator<<;

constexpr char kUnderWay[] = "Another installation is under way into the destination folder\n";

// Holds the first process to read `file` inside that read, by the kernel's permission
// events, until Release: a run is held at a point of its own progress however loaded the
// machine is. Setting it needs CAP_SYS_ADMIN, which Armed tells.
class ReadGate {
 public:
  explicit ReadGate(const fs::path& file)
      : file_(file),
        group_(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY)) {
    if (group_ >= 0 &&
        fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file_.c_str()) != 0) {
      close(group_);
      group_ = -1;
    }
  }
  // Every read still waiting is let through as the group closes.
  ~ReadGate() {
    Release();
    if (group_ >= 0) close(group_);
  }
  ReadGate(const ReadGate&) = delete;
  ReadGate& operator=(const ReadGate&) = delete;

  bool Armed() const { return group_ >= 0; }

  // Whether a reader is held: the first read that came is, and the gate then opens for
  // every later one, so that only that process waits.
  bool Holds() {
    if (held_ >= 0) return true;
    alignas(fanotify_event_metadata) char buffer[4096];
    ssize_t got = read(group_, buffer, sizeof buffer);
    if (got <= 0) return false;
    fanotify_mark(group_, FAN_MARK_REMOVE, FAN_ACCESS_PERM, AT_FDCWD, file_.c_str());
    for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, got);
         event = FAN_EVENT_NEXT(event, got)) {
      if (held_ < 0) {
        held_ = event->fd;
      } else {
        Allow(event->fd);
      }
    }
    return held_ >= 0;
  }

  // Lets the held reader go on.
  void Release() {
    if (held_ >= 0) Allow(held_);
    held_ = -1;
  }

 private:
  void Allow(int event) {
    const fanotify_response response = {event, FAN_ALLOW};
    EXPECT_EQ(write(group_, &response, sizeof response), static_cast<ssize_t>(sizeof response));
    close(event);
  }

  fs::path file_;
  int group_;
  int held_ = -1;
};

// A first run into the registered E:\Apps\Host, with a payload large enough to be caught
// copying, and a second run logging to L:\second.jsonl.
class TwoRuns : public ::testing::Test {
 protected:
  TwoRuns() : host(box.Native("E:\\Apps\\Host")) {
    box.WriteMedia("rp/large.bin", Pattern(32u << 20, 3));
    box.Prefix().MakeInstallation("E:\\Apps\\Host");
    box.Prefix().Register("E:\\Apps\\Host");
  }

  // Starts the first run and holds it inside its copy, so that it holds its destination
  // while the second runs: in its first read of the large file, which the gate is set on
  // before the run starts; or, where no gate can be set, stopped once it shows its copy
  // begun. The limit only guards against a run that hangs.
  std::unique_ptr<Child> StartFirstAndHoldItCopying() {
    gate_.emplace(box.Media() / "rp" / "large.bin");
    std::unique_ptr<Child> first = box.Start(box.Silent());
    const auto limit = std::chrono::seconds(300);
    const bool copying =
        gate_->Armed() ? first->WaitFor([&] { return gate_->Holds(); }, limit)
                       : first->StopWhen(
                             [&] {
                               return first->TranscriptHas([](const Event& event) {
                                 return event.Is("prompt") && event["text"] == "Copying files now.";
                               });
                             },
                             limit);
    EXPECT_TRUE(copying) << "the first run did not reach its copy";
    EXPECT_TRUE(first->TranscriptHas([](const Event& event) {
      return event.Is("prompt") && event["text"] == "Copying files now.";
    })) << "the first run is held before its copy";
    return first;
  }

  // The second run, --silent into `destination`, to its end; it may write only there.
  Outcome RunSecond(const std::string& destination, const std::vector<fs::path>& writable) {
    std::vector<fs::path> allowed = writable;
    allowed.push_back(box.Native("L:\\second.jsonl"));
    return box.Run(
        {"--silent", "--dir", destination, "--force", "--log", box.FilePath("L:\\second.jsonl")},
        allowed);
  }

  // Lets the first run go on to its end and expects it installed whole.
  void ExpectFirstInstalled(Child& first, const std::vector<fs::path>& writtenBySecond) {
    first.Resume();
    gate_->Release();
    std::vector<fs::path> writable = writtenBySecond;
    writable.push_back(host);
    writable.push_back(box.Native("L:\\second.jsonl"));
    const Outcome out = first.Finish(writable);
    ExpectInstalled(out);
    const Tree hostFiles = {{"tolvanConfiguration.dll", FileEntry("host")},
                            {"lib", FolderEntry()},
                            {"resource", FolderEntry()}};
    EXPECT_EQ(ReadTree(host), Merged(hostFiles, box.Payload()));
  }

  Sandbox box;
  fs::path host;
  std::optional<ReadGate> gate_;
};

struct OverlapCase {
  const char* name;
  const char* second;  // the second run's destination
};

class Overlapping : public TwoRuns, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlapping, TheSecondIsRefusedAndTheFirstCompletes) {
  box.Prefix().MakeFolder("E:\\Apps\\Host\\rp");
  fs::create_directory_symlink(host, box.Native("E:\\ToHost"));
  std::unique_ptr<Child> first = StartFirstAndHoldItCopying();

  const Outcome second = RunSecond(GetParam().second, {});

  // A code of its own, so that a retry loop tells "later" from a refusal.
  EXPECT_EQ(second.exitCode, 5) << second.Log();
  const std::vector<Event> refusals = second.Messages("Warning");
  ASSERT_EQ(refusals.size(), 1u) << second.Log();
  EXPECT_TRUE(StartsWith(refusals[0]["text"], kUnderWay)) << second.Log();
  EXPECT_TRUE(second.Of("copy-failed").empty()) << second.Log();
  ExpectFirstInstalled(*first, {});
}

INSTANTIATE_TEST_SUITE_P(Scenario, Overlapping,
                         ::testing::Values(OverlapCase{"TheSameFolder", "E:\\Apps\\Host"},
                                           OverlapCase{"TheSameFolderThroughALink", "E:\\ToHost"},
                                           OverlapCase{"AFolderInsideIt", "E:\\Apps\\Host\\rp"},
                                           OverlapCase{"AFolderAboveIt", "E:\\Apps"}),
                         CaseName());

// Runs into folders apart from each other do not keep one another out.
TEST_F(TwoRuns, IntoSeparateFoldersBothComplete) {
  box.Prefix().MakeInstallation("E:\\Other");
  std::unique_ptr<Child> first = StartFirstAndHoldItCopying();

  const Outcome second = RunSecond("E:\\Other", {box.Native("E:\\Other")});

  ExpectInstalled(second);
  ExpectFirstInstalled(*first, {box.Native("E:\\Other")});
}

}  // namespace
}  // namespace scenario
