// Installations killed with SIGKILL at random instants, over an older copy, on the
// sandbox's own file system and on a FUSE mount (bindfs), which has no unnamed files: each
// kill tears no file and leaves nothing but replacement files of its own, and the next run
// removes those, says so, and installs everything. The FUSE mount is made in a mount
// namespace of the test's own, which takes it along when it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "folders/copy_file.h"
#include "platform/system.h"
#include "tests/app/child_installation.h"
#include "tests/fixtures/payload_tree.h"

namespace {

namespace fs = std::filesystem;
using child_installation::InstallationSandbox;
using std::chrono::microseconds;

constexpr int kSmallFiles = 60;
constexpr int kKills = 100;
// Runs that end before their kill do not count; past this many the test gives up.
constexpr int kMostRuns = 4 * kKills;

// Why a FUSE mount cannot be made here, or the empty text once the test's mounts are its
// own.
std::string FuseUnavailable() {
  if (geteuid() != 0) return "mounting needs root";
  const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
  close(fuse);
  if (std::system("command -v bindfs >/dev/null 2>&1") != 0) return "bindfs is not installed";
  if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("making the mounts private: ") + std::strerror(errno);
  }
  return "";
}

// `folder` served by bindfs from a folder beside it, which takes what `folder` held; the
// mount is undone and bindfs ends with the object, or with the test's process.
class BindfsMount {
 public:
  explicit BindfsMount(const fs::path& folder)
      : folder_(folder), under_(folder.string() + ".under") {
    fs::rename(folder_, under_);
    fs::create_directory(folder_);
    daemon_ = fork();
    if (daemon_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // hard_remove: a file removed or renamed over while a killed run's release of it is
      // still on its way is removed, not kept as a hidden file of FUSE's own.
      execlp("bindfs", "bindfs", "-f", "-o", "hard_remove", under_.c_str(), folder_.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Up to 30 s: a machine busy with other builds can take seconds to start the daemon.
    for (int wait = 0; wait < 3000 && !Mounted(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~BindfsMount() {
    if (Mounted()) umount2(folder_.c_str(), MNT_DETACH);
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
  BindfsMount(const BindfsMount&) = delete;
  BindfsMount& operator=(const BindfsMount&) = delete;

  // Whether the folder is another file system than the one beside it.
  bool Mounted() const {
    struct stat mounted {};
    struct stat under {};
    return stat(folder_.c_str(), &mounted) == 0 && stat(under_.c_str(), &under) == 0 &&
           mounted.st_dev != under.st_dev;
  }

 private:
  fs::path folder_;
  fs::path under_;
  pid_t daemon_ = -1;
};

// What the kills of one file system came to.
struct KillCounts {
  int kills = 0;
  int runs = 0;
  int leavingFiles = 0;  // kills after which replacement files of the run were there
  int filesLeft = 0;
  int torn = 0;
};

class KilledRuns : public testing::Test {
 protected:
  KilledRuns() : sandbox_(fixtures::MakePayloadTree(kSmallFiles, kCopyBlockBytes)) {}

  // How long a whole run over the older copy takes, the longest of three.
  microseconds RunLength() {
    microseconds longest{0};
    for (int i = 0; i < 3; ++i) {
      sandbox_.WriteOlderCopy();
      const auto start = std::chrono::steady_clock::now();
      const child_installation::Run run = sandbox_.RunApplication({}, true);
      longest = std::max(longest, std::chrono::duration_cast<microseconds>(
                                      std::chrono::steady_clock::now() - start));
      EXPECT_EQ(run.exitCode, 0);
    }
    return longest;
  }

  // Kills runs over the older copy at instants drawn evenly from the length of a run, until
  // kKills have been killed; after each, checks what the kill left and then the next run.
  KillCounts KillAtRandom(const char* where) {
    const microseconds length = RunLength();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "instants drawn from seed " << seed);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<long long> instant(0, length.count());
    KillCounts counts;
    while (counts.kills < kKills && counts.runs < kMostRuns) {
      ++counts.runs;
      sandbox_.WriteOlderCopy();
      const child_installation::Run killed =
          sandbox_.RunKilledAfter(microseconds(instant(generator)));
      if (killed.signal != SIGKILL) continue;
      ++counts.kills;
      const fixtures::DestinationState left = sandbox_.Read();
      EXPECT_TRUE(left.torn.empty()) << testing::PrintToString(left.torn);
      EXPECT_TRUE(left.userFilesChanged.empty());
      counts.torn += static_cast<int>(left.torn.size() + left.userFilesChanged.size());
      int filesLeft = 0;
      for (const std::string& stray : left.strays) {
        const std::string name = fs::path(stray).filename().string();
        EXPECT_TRUE(platform::IsReplacementName(name)) << stray << " is no replacement file";
        filesLeft += platform::IsReplacementName(name) ? 1 : 0;
      }
      counts.filesLeft += filesLeft;
      counts.leavingFiles += filesLeft > 0 ? 1 : 0;

      const child_installation::Run next = sandbox_.RunApplication({}, true);
      const fixtures::DestinationState after = sandbox_.Read();
      EXPECT_EQ(child_installation::ExpectSoundAndReported(next, after, sandbox_), 0);
      EXPECT_EQ(after.fresh, static_cast<int>(sandbox_.Tree().files.size()));
      int said = 0;
      for (const fixtures::TranscriptEvent& event : next.transcript) {
        said += event.at("event") == "leftover-removed" ? 1 : 0;
      }
      EXPECT_EQ(said, filesLeft) << "the next run does not say what it removed";
    }
    EXPECT_EQ(counts.kills, kKills) << "too many runs ended before their kill";
    std::printf(
        "killed runs on %s: %d kills at random instants within %lld us over %zu files, %d of "
        "them left %d replacement files, all removed by the next run; %d torn\n",
        where, counts.kills, static_cast<long long>(length.count()), sandbox_.Tree().files.size(),
        counts.leavingFiles, counts.filesLeft, counts.torn);
    RecordProperty("kills", counts.kills);
    return counts;
  }

  InstallationSandbox sandbox_;
};

TEST_F(KilledRuns, OnTheSandboxsFileSystem) { KillAtRandom("the sandbox's file system"); }

TEST_F(KilledRuns, OnAFuseMount) {
  const std::string why = FuseUnavailable();
  if (!why.empty()) GTEST_SKIP() << "no FUSE mount can be made: " << why;
  const BindfsMount mount(sandbox_.Destination());
  ASSERT_TRUE(mount.Mounted()) << "bindfs did not mount " << sandbox_.Destination();
  KillAtRandom("a FUSE mount (bindfs)");
}

}  // namespace
