// Real faults of the file system, not injected through the seam: a destination that fills
// up, a read-only destination, a payload file that vanishes between the listing of its
// folder and its open. Each installation runs as the
// program runs it; each must tear no file, leave nothing of its own, and say what it did
// not copy in the transcript, the final box and its exit status. Mounts need root and are
// made in a mount namespace of the test's own, which takes them along when it ends.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "folders/copy_file.h"
#include "platform/common/faults.h"
#include "tests/app/child_installation.h"
#include "tests/fixtures/payload_tree.h"
#include "tests/fixtures/private_mounts.h"

namespace {

namespace fs = std::filesystem;
using child_installation::InstallationSandbox;

constexpr int kSmallFiles = 20;
// The user an installer started by an ordinary user runs as, where root can list everything.
constexpr uid_t kNobody = 65534;

using fixtures::Mount;

class RealFaults : public testing::Test {
 protected:
  RealFaults() : sandbox_(fixtures::MakePayloadTree(kSmallFiles, kCopyBlockBytes)) {}

  // Runs the installation over the older copy, `prepare` first, and checks it; returns the
  // run.
  child_installation::Run Install(const std::function<void()>& prepare = {},
                                  bool inChildProcess = false) {
    const child_installation::Run run = sandbox_.RunApplication(prepare, inChildProcess);
    const fixtures::DestinationState state = sandbox_.Read();
    EXPECT_EQ(child_installation::ExpectSoundAndReported(run, state, sandbox_), 0);
    EXPECT_FALSE(run.Named().empty()) << "the fault went unseen";
    std::printf("real fault %s: %zu files not copied and named, %d copied, 0 torn\n",
                testing::UnitTest::GetInstance()->current_test_info()->name(), run.Named().size(),
                state.fresh);
    return run;
  }

  InstallationSandbox sandbox_;
};

TEST_F(RealFaults, ADestinationThatFillsUp) {
  const std::string why = fixtures::EnterPrivateMounts();
  if (!why.empty()) GTEST_SKIP() << why;
  // Room for the older copy, not for the new files beside it.
  const Mount small(sandbox_.Destination(), "tmpfs", "tmpfs", 0, "size=1600k");
  ASSERT_TRUE(small.Made()) << small.Error();
  sandbox_.Prefix().MakeInstallation(child_installation::kDestination);
  sandbox_.WriteOlderCopy();

  Install();
}

TEST_F(RealFaults, AReadOnlyDestination) {
  const std::string why = fixtures::EnterPrivateMounts();
  if (!why.empty()) GTEST_SKIP() << why;
  sandbox_.WriteOlderCopy();
  const fs::path destination = sandbox_.Destination();
  const Mount bound(destination, destination.c_str(), nullptr, MS_BIND, nullptr);
  ASSERT_TRUE(bound.Made()) << bound.Error();
  const Mount readOnly(destination, nullptr, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
  ASSERT_TRUE(readOnly.Made()) << readOnly.Error();

  Install();
  EXPECT_EQ(sandbox_.Read().fresh, 0);
}

// As root every folder can be listed, so the run gives up root first, as an installer
// started by an ordinary user would run.
TEST_F(RealFaults, APayloadFolderThatCannotBeListed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the folders to another user needs root";
  const fs::path root = sandbox_.Prefix().Root();
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const fs::path& writable : {sandbox_.Destination(), sandbox_.WorkFolder()}) {
    ASSERT_EQ(chown(writable.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(writable)) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
  }
  sandbox_.WriteOlderCopy();
  for (const auto& entry : fs::recursive_directory_iterator(sandbox_.Destination())) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  const fs::path hidden = sandbox_.Prefix().Native("E:\\setup\\rp\\a\\b");
  fs::permissions(hidden, fs::perms::none);

  Install(
      [] {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(101);
      },
      true);
  fs::permissions(hidden, fs::perms::owner_all);
}

// The file to take away while the run is under way.
std::string vanishing;
void TakeAway() { fs::remove(vanishing); }

// The media file is removed at the Nth open of the run, for every N: once the removal
// falls between the listing of its folder and its own open, the run names it as not
// copied; before the listing it is simply not there, and after its open the copy has it.
TEST_F(RealFaults, APayloadFileThatVanishesDuringTheCopy) {
  const fs::path media = sandbox_.Prefix().Native("E:\\setup\\rp\\zz_vanishing.txt");
  vanishing = media.string();
  const std::string content = "here at the listing, gone at the open";
  int named = 0;
  int runs = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "removed at open " << nth);
    std::ofstream(media, std::ios::binary) << content;
    sandbox_.WriteOlderCopy();
    const child_installation::Run run = sandbox_.RunApplication([nth] {
      platform::faults::ArmAction(platform::faults::Operation::FileOpen, nth, TakeAway);
    });
    if (fs::exists(media)) break;
    ++runs;
    fixtures::DestinationState state = sandbox_.Read();
    const fs::path target = sandbox_.Destination() / "rp" / "zz_vanishing.txt";
    if (fs::exists(target)) {
      EXPECT_EQ(fixtures::ReadWhole(target), content);
      ASSERT_EQ(state.strays, std::vector<std::string>{"rp/zz_vanishing.txt"});
      state.strays.clear();
    }
    if (run.Named().count("rp/zz_vanishing.txt") != 0) {
      ++named;
      EXPECT_FALSE(fs::exists(target));
      state.notFresh.insert("rp/zz_vanishing.txt");
    }
    EXPECT_EQ(child_installation::ExpectSoundAndReported(run, state, sandbox_), 0);
  }
  EXPECT_GT(named, 0) << "no removal fell between the listing and the open";
  std::printf("real fault vanishing file: %d runs, %d of them named it as not copied, 0 torn\n",
              runs, named);
}

// The payload the rewrite works on, and whether it ran.
InstallationSandbox* rewritten = nullptr;
bool rewriteRan = false;
// Writes every payload file that holds bytes anew in place, with those very bytes.
void RewriteThePayloadInPlace() {
  rewriteRan = true;
  const fs::path setup = rewritten->Prefix().Native("E:\\setup");
  for (const fixtures::PayloadFile& file : rewritten->Tree().files) {
    if (file.fresh.empty()) continue;
    std::fstream media(setup / file.path, std::ios::binary | std::ios::in | std::ios::out);
    media.write(file.fresh.data(), static_cast<std::streamsize>(file.fresh.size()));
  }
}

// The payload rewritten in place at the Nth read of the run, for every N: the file being
// read then is named as changed while it was copied and its target stays old, exit 4;
// those read before or after are copied, their bytes being the same.
TEST_F(RealFaults, PayloadRewrittenInPlaceDuringTheCopy) {
  rewritten = &sandbox_;
  int named = 0;
  int runs = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "rewritten at read " << nth);
    sandbox_.WriteOlderCopy();
    fixtures::WaitPastLastChange(
        sandbox_.Prefix().Native("E:\\setup") / sandbox_.Tree().files.front().path,
        sandbox_.WorkFolder());
    rewriteRan = false;
    const child_installation::Run run = sandbox_.RunApplication([nth] {
      platform::faults::ArmAction(platform::faults::Operation::Read, nth, RewriteThePayloadInPlace);
    });
    if (!rewriteRan) break;
    ++runs;
    EXPECT_EQ(child_installation::ExpectSoundAndReported(run, sandbox_.Read(), sandbox_), 0);
    EXPECT_LE(run.Named().size(), 1u);
    for (const fixtures::TranscriptEvent& event : run.transcript) {
      if (event.count("error") == 0) continue;
      ++named;
      EXPECT_EQ(event.at("error").rfind("the source changed while being copied", 0), 0u)
          << event.at("error");
    }
  }
  EXPECT_GT(named, 0) << "no rewrite fell into a copy";
  std::printf(
      "real fault payload rewritten in place: %d runs, %d of them named the file being "
      "read as changed, 0 torn\n",
      runs, named);
}

}  // namespace
