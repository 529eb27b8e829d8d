// A run killed in the middle of a copy leaves every file it had not finished as it was,
// and nothing of the copy beside it; the next run then installs everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/payload_tree.h"
#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Large enough that copying it takes far longer than noticing that it has begun.
constexpr int kHeavyMebibytes = 256;

// The names in a native folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Windows before Vista cannot mark a replacement file to go with the process, so the
// Windows program taking XP's ways (TCI_AS_ON_WINDOWS_XP=1) may leave, when killed, the one
// it was writing, for the next run into its folder to remove; elsewhere a kill leaves none.
std::size_t ReplacementsAKillMayLeave() {
  const char* const asOnXp = std::getenv("TCI_AS_ON_WINDOWS_XP");
  return asOnXp != nullptr && std::string(asOnXp) == "1" ? 1 : 0;
}

// The entries of `strays` that are no replacement file's.
std::vector<std::string> NoReplacements(std::vector<std::string> strays) {
  strays.erase(std::remove_if(strays.begin(), strays.end(),
                              [](const std::string& path) {
                                return fs::path(path).filename().string().rfind(".tci~", 0) == 0;
                              }),
               strays.end());
  return strays;
}

TEST(InterruptedCopy, KilledDuringALargeCopyLeavesTheOldFileWholeAndNothingElse) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const std::string old = "the old version, which must survive\n";
  const fs::path target = box.Prefix().WriteFile("E:\\Host\\rp\\heavy\\big.bin", old);
  {
    fs::create_directories(box.Media() / "rp" / "heavy");
    std::ofstream big(box.Media() / "rp" / "heavy" / "big.bin", std::ios::binary);
    const std::string block = Pattern(1u << 20, 5);
    for (int i = 0; i < kHeavyMebibytes; ++i) big << block;
    ASSERT_TRUE(big.good());
  }

  std::unique_ptr<Child> run = box.Start(box.Answered({"yes", "ok"}));
  const bool started = run->WaitFor(
      [&run] {
        return run->TranscriptHas([](const Event& e) {
          return e.Is("status") && StartsWith(e["text"], "Copying:\n") &&
                 EndsWith(WithBackslashes(e["text"]), "\\rp\\heavy");
        });
      },
      std::chrono::seconds(60));
  // Killed once a quarter of the file has been read, so well inside its copy.
  const std::uint64_t readBefore = run->BytesRead();
  const bool copying =
      started &&
      run->WaitFor([&] { return run->BytesRead() >= readBefore + (kHeavyMebibytes << 20) / 4; },
                   std::chrono::seconds(60));
  run->Kill();
  const Outcome out = run->Finish({box.Native("E:\\Host")});

  ASSERT_TRUE(started) << "the copy of rp\\heavy was not seen starting\n" << out.Log();
  ASSERT_TRUE(copying) << "the copy of rp\\heavy was not seen reading\n" << out.Log();
  EXPECT_EQ(out.signal, SIGKILL) << "the run ended before it could be interrupted\n" << out.Log();
  EXPECT_EQ(fixtures::ReadWhole(target), old);
  const std::vector<std::string> left = NamesIn(target.parent_path());
  EXPECT_EQ(NoReplacements(left), std::vector<std::string>{"big.bin"});
  EXPECT_LE(left.size(), 1 + ReplacementsAKillMayLeave());
  if (left.size() > 1) {
    ExpectInstalled(box.Run(box.Answered({"yes", "ok"}), {box.Native("E:\\Host")}));
    EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"big.bin"});
  }
}

// The copy block of the program's copy, for files of several blocks.
constexpr std::size_t kCopyBlockBytes = 262144;

// The crash points: the Nth write, rename, open, folder creation or allocation, spread
// over the whole copy of some forty files, three of several blocks among them.
const char* const kCrashPoints[] = {
    "write:1",   "write:3",  "write:6",  "write:10", "write:14", "write:18",  "write:23",
    "write:28",  "write:33", "write:38", "rename:1", "rename:8", "rename:16", "rename:24",
    "rename:32", "open:2",   "open:20",  "open:45",  "open:70",  "mkdir:1",   "mkdir:7",
    "mkdir:16",  "mkdir:23", "alloc:3",  "alloc:30",
};

// Killed by SIGKILL at each crash point over an older copy, a run leaves every target old
// or new and whole and nothing beside them; the next run then installs everything.
TEST(InterruptedCopy, KilledAtAnyPointLeavesOldOrNewFilesAndTheNextRunCompletes) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const fs::path destination = box.Native("E:\\Host");
  const fixtures::PayloadTree tree = fixtures::MakePayloadTree(30, kCopyBlockBytes);
  fixtures::WritePayload(tree, box.Media());
  std::set<std::string> allowed = fixtures::EntriesBelow(destination);
  for (const auto& [path, entry] : box.Payload()) allowed.insert(path);

  int kills = 0;
  int torn = 0;
  for (const char* point : kCrashPoints) {
    SCOPED_TRACE(point);
    fixtures::WriteOlderCopy(tree, destination);
    setenv("TCI_KILL_AT", point, 1);
    const Outcome killed = box.Start(box.Answered({"yes", "ok"}))->Finish({destination});
    unsetenv("TCI_KILL_AT");
    EXPECT_EQ(killed.signal, SIGKILL) << "the run ended before its crash point\n" << killed.Log();
    kills += killed.signal == SIGKILL ? 1 : 0;
    const fixtures::DestinationState left = fixtures::ReadDestination(tree, destination, allowed);
    EXPECT_TRUE(left.torn.empty()) << testing::PrintToString(left.torn);
    EXPECT_TRUE(NoReplacements(left.strays).empty()) << testing::PrintToString(left.strays);
    EXPECT_LE(left.strays.size(), ReplacementsAKillMayLeave())
        << testing::PrintToString(left.strays);
    EXPECT_TRUE(left.userFilesChanged.empty());
    torn += static_cast<int>(left.torn.size() + left.userFilesChanged.size());

    const Outcome next = box.Run(box.Answered({"yes", "ok"}), {destination});
    ExpectInstalled(next);
    const fixtures::DestinationState after = fixtures::ReadDestination(tree, destination, allowed);
    EXPECT_EQ(after.fresh, static_cast<int>(tree.files.size()));
    EXPECT_TRUE(after.strays.empty()) << testing::PrintToString(after.strays);
    EXPECT_TRUE(after.userFilesChanged.empty());
  }
  EXPECT_GE(kills, 20);
  std::printf("crash points: %d kills survived over %zu files, %d torn or lost\n", kills,
              tree.files.size(), torn);
  RecordProperty("kills", kills);
}

}  // namespace
}  // namespace scenario
