// A run killed in the middle of a copy leaves every file it had not finished as it was,
// and nothing of the copy beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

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
  EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"big.bin"});
}

}  // namespace
}  // namespace scenario
