// The dry run: the destination chosen as in a real run, then the list of what the copy
// would write, with nothing written; and the real run that follows copies that list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

constexpr char kDryRunDone[] = "Dry run complete: nothing was written.";

// What a folder tree shows of itself: every entry's kind, content, mode, inode and
// times, folders included (a listing that changed shows in their modification time and
// in the entries), and access times where the mount records reads.
struct StampedEntry {
  Entry entry;
  unsigned mode = 0;
  std::uint64_t inode = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::int64_t accessed = 0;
  bool operator==(const StampedEntry& other) const {
    return entry == other.entry && mode == other.mode && inode == other.inode &&
           modified == other.modified && changed == other.changed && accessed == other.accessed;
  }
};
void PrintTo(const StampedEntry& stamp, std::ostream* out) {
  *out << "mode " << stamp.mode << " inode " << stamp.inode << " mtime " << stamp.modified
       << " ctime " << stamp.changed << " atime " << stamp.accessed;
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Sets the access time of every entry below `root`, and of `root`, to a day before its
// modification time, so that any read, even under relatime, would move it.
void AgeAccessTimes(const fs::path& root) {
  std::vector<fs::path> paths = {root};
  if (fs::is_directory(fs::symlink_status(root))) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
  }
  for (const fs::path& path : paths) {
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    timespec times[2] = {info.st_mtim, {0, UTIME_OMIT}};
    times[0].tv_sec -= 86400;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
}

// Whether reading a file in `folder` moves its access time there (not on noatime).
bool MountRecordsReads(const fs::path& folder) {
  const fs::path probe = folder / "atime-probe";
  { std::ofstream(probe) << "probe"; }
  AgeAccessTimes(probe);
  struct stat before {};
  lstat(probe.c_str(), &before);
  {
    std::ifstream in(probe);
    std::string text;
    in >> text;
  }
  struct stat after {};
  lstat(probe.c_str(), &after);
  fs::remove(probe);
  return Nanoseconds(after.st_atim) != Nanoseconds(before.st_atim);
}

using StampedTree = std::map<std::string, StampedEntry>;

// `root` itself ("") and everything below it, links not followed.
StampedTree Stamps(const fs::path& root, bool withAccessTimes) {
  StampedTree stamps;
  const Tree tree = ReadTree(root);
  std::vector<std::pair<std::string, Entry>> entries(tree.begin(), tree.end());
  entries.emplace_back("", FolderEntry());
  for (const auto& [relative, entry] : entries) {
    struct stat info {};
    if (lstat((relative.empty() ? root : root / relative).c_str(), &info) != 0) continue;
    StampedEntry& stamp = stamps[relative];
    stamp.entry = entry;
    stamp.mode = info.st_mode;
    stamp.inode = info.st_ino;
    stamp.modified = Nanoseconds(info.st_mtim);
    stamp.changed = Nanoseconds(info.st_ctim);
    stamp.accessed = withAccessTimes ? Nanoseconds(info.st_atim) : 0;
  }
  return stamps;
}

class DryRunTest : public ::testing::Test {
 protected:
  DryRunTest() : host(box.Native("E:\\Host")) {}

  // The host product at E:\Host, registered.
  void MakeHost() {
    box.Prefix().MakeInstallation("E:\\Host");
    box.Prefix().Register("E:\\Host");
  }

  // A destination that already holds part of the payload, older or the same, and files
  // of the user's, in folders of its own.
  void FillDestination() {
    MakeHost();
    box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt", Pattern(600000, 3));
    box.Prefix().WriteFile("E:\\Host\\rp\\keep.txt", "the user's own\n");
    box.Prefix().WriteFile("E:\\Host\\cblinks\\own\\deep\\notes.txt", "deep notes\n");
    fs::create_directories(host / "cblinks" / "empty");
  }

  // Payload entries the copy cannot bring over, each reported: a FIFO, a link to a folder,
  // a name no Windows path holds and one Windows cannot tell from another.
  void AddHostilePayload() {
    ASSERT_EQ(mkfifo((box.Media() / "rp" / "fifo").c_str(), 0600), 0);
    fs::create_symlink("sub", box.Media() / "rp" / "folder_link");
    box.WriteMedia("rp/what?.txt", "behind a wildcard\n");
    box.WriteMedia("rp/README.TXT", "the same name as readme.txt to Windows\n");
  }

  // The would-copy events (or the real run's `copied` ones, of the same shape) by target,
  // native paths. A target names the entry already there in any letter case, as a Windows
  // path does.
  std::map<fs::path, Event> WouldCopy(const Outcome& outcome,
                                      const char* name = "would-copy") const {
    std::map<fs::path, Event> byTarget;
    for (const Event& event : outcome.Of(name)) {
      const fs::path target = ExistingInAnyCase(box.Native(WithBackslashes(event["target"])));
      EXPECT_TRUE(byTarget.emplace(target, event).second) << "listed twice: " << event["target"];
    }
    return byTarget;
  }

  // `path` with its last name as an entry of its folder spells it, if one does in any
  // letter case.
  static fs::path ExistingInAnyCase(const fs::path& path) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ignored)) {
      if (LowerAscii(entry.path().filename().string()) == LowerAscii(path.filename().string())) {
        return entry.path();
      }
    }
    return path;
  }

  static std::string LowerAscii(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  // The failures as source and error, in order.
  static std::vector<std::string> Failures(const Outcome& outcome) {
    std::vector<std::string> failures;
    for (const Event& failure : outcome.Of("copy-failed")) {
      failures.push_back(failure["source"] + " -> " + failure["target"] + ": " + failure["error"]);
    }
    return failures;
  }

  Sandbox box;
  fs::path host;
};

TEST_F(DryRunTest, LeavesTheDestinationTreeAsItWasTimesIncluded) {
  FillDestination();
  AgeAccessTimes(host);
  const bool accessTimes = MountRecordsReads(host.parent_path());
  const StampedTree before = Stamps(host, accessTimes);

  // Nothing may change anywhere in the sandbox: no folder is writable.
  const Outcome out = box.Run(box.Answered({"yes", "ok"}, {"--dry-run"}), {});

  EXPECT_EQ(out.exitCode, 0) << out.Log();
  EXPECT_TRUE(out.Of("copy-failed").empty()) << out.Log();
  const std::vector<Event> boxes = out.Messages("Information");
  ASSERT_EQ(boxes.size(), 1u) << out.Log();
  EXPECT_EQ(boxes[0]["text"], kDryRunDone);
  EXPECT_TRUE(out.Messages("Congratulations").empty()) << out.Log();
  EXPECT_EQ(Stamps(host, accessTimes), before) << (accessTimes ? "" : "(access times not kept)");
  EXPECT_FALSE(out.Of("would-copy").empty()) << out.Log();
}

// Over a payload of every entry the copy treats apart (a folder whose target a file
// blocks, a FIFO, a link to a folder, names no Windows path holds or tells apart) and files
// new, changed and the same, the real run that follows a dry run does what it listed:
// writes exactly the files listed, finds what the action said at each, counts them so in
// its summary, and fails exactly the entries reported, in the same order and words.
TEST_F(DryRunTest, ListsExactlyWhatTheRealRunThenDoes) {
  FillDestination();
  AddHostilePayload();
  box.WriteMedia("rp/blocked/inside.txt", "meant for a folder a file blocks\n");
  box.WriteMedia("rp/blocked/deeper/more.txt", "below it\n");
  box.Prefix().WriteFile("E:\\Host\\rp\\blocked", "a file where the folder goes\n");
  box.WriteMedia("rp/back\\slash.txt", "behind a backslash\n");
  box.Prefix().WriteFile("E:\\Host\\cblinks\\links.txt", "cblinks list\n");
  const Tree before = ReadTree(host);
  const StampedTree stampsBefore = Stamps(host, false);

  const Outcome dry = box.Run(box.Silent({"--dry-run"}), {});
  const Outcome real = box.Run(box.Silent(), {host});

  EXPECT_EQ(dry.exitCode, 0) << dry.Log();
  EXPECT_EQ(real.exitCode, 4) << real.Log();
  EXPECT_EQ(Failures(dry), Failures(real)) << dry.Log() << real.Log();
  const std::vector<Event> dryBoxes = dry.Messages("Warning");
  const std::vector<Event> realBoxes = real.Messages("Warning");
  ASSERT_EQ(dryBoxes.size(), 1u) << dry.Log();
  ASSERT_EQ(realBoxes.size(), 1u) << real.Log();
  const std::string realText = realBoxes[0]["text"];
  const std::string realTail = realText.substr(realText.find(": ") + 2);
  EXPECT_EQ(dryBoxes[0]["text"], std::string(kDryRunDone) + "  " + realTail);

  // Each entry the copy treats apart is reported, the blocked folder with all below it.
  std::set<std::string> failedTargets;
  for (const Event& failure : dry.Of("copy-failed")) {
    failedTargets.insert(
        fs::relative(box.Native(WithBackslashes(failure["target"])), host).generic_string());
  }
  // The name with a backslash is reported by a path that reads it as a separator.
  const std::set<std::string> treatedApart = {"rp/fifo",
                                              "rp/folder_link",
                                              "rp/what?.txt",
                                              "rp/readme.txt",
                                              "rp/back/slash.txt",
                                              "rp/blocked",
                                              "rp/blocked/inside.txt",
                                              "rp/blocked/deeper",
                                              "rp/blocked/deeper/more.txt"};
  EXPECT_EQ(failedTargets, treatedApart) << dry.Log();

  // Every file the real run wrote (a new file, or a new inode: every copy is renamed into
  // place), and only those, was listed, with its size and what the copy found there.
  const std::map<fs::path, Event> listed = WouldCopy(dry);
  const Tree after = ReadTree(host);
  std::set<fs::path> landed;
  for (const auto& [relative, stamp] : Stamps(host, false)) {
    if (stamp.entry.kind != Entry::kFile) continue;
    const auto old = stampsBefore.find(relative);
    if (old == stampsBefore.end() || old->second.inode != stamp.inode) {
      landed.insert(host / relative);
    }
  }
  std::map<std::string, int> actions;
  std::set<fs::path> listedTargets;
  for (const auto& [target, event] : listed) {
    listedTargets.insert(target);
    const std::string relative = fs::relative(target, host).generic_string();
    ASSERT_EQ(after.count(relative), 1u) << relative;
    EXPECT_EQ(event["size"], std::to_string(after.at(relative).size)) << relative;
    const auto old = before.find(relative);
    const char* const found = old == before.end()                 ? "new"
                              : old->second == after.at(relative) ? "same"
                                                                  : "replace";
    EXPECT_EQ(event["action"], found) << relative;
    ++actions[event["action"]];
    const auto lastName = [](const std::string& path) {
      const std::string windowsPath = WithBackslashes(path);
      return LowerAscii(windowsPath.substr(windowsPath.rfind('\\') + 1));
    };
    EXPECT_EQ(lastName(event["source"]), lastName(event["target"]));
  }
  EXPECT_EQ(listedTargets, landed) << dry.Log();
  // The real run names each file it wrote as the dry run listed it, field by field.
  const std::map<fs::path, Event> copied = WouldCopy(real, "copied");
  ASSERT_EQ(copied.size(), listed.size()) << real.Log();
  for (const auto& [target, event] : listed) {
    ASSERT_EQ(copied.count(target), 1u) << target;
    for (const char* field : {"source", "target", "size", "action"}) {
      EXPECT_EQ(copied.at(target)[field], event[field]) << target << " " << field;
    }
  }
  EXPECT_EQ(listed.at(host / "rp" / "readme.txt")["action"], "replace");
  EXPECT_EQ(listed.at(host / "cblinks" / "links.txt")["action"], "same");
  EXPECT_EQ(listed.at(host / "rp" / "sub" / "deep" / "leaf.bin")["action"], "new");

  // The real run's summary counts the files as the actions said.
  const std::vector<Event> summaries = real.Of("summary");
  ASSERT_EQ(summaries.size(), 1u) << real.Log();
  EXPECT_EQ(summaries[0]["files_new"], std::to_string(actions["new"])) << real.Log();
  EXPECT_EQ(summaries[0]["files_replaced"], std::to_string(actions["replace"])) << real.Log();
  EXPECT_EQ(summaries[0]["files_same"], std::to_string(actions["same"])) << real.Log();
  EXPECT_EQ(summaries[0]["files_not_copied"], std::to_string(Failures(dry).size()));
}

TEST_F(DryRunTest, ADestinationToBeMadeIsNotMadeNorAnyFolderInIt) {
  const fs::path kelvo = box.Native("C:\\kelvo");
  ASSERT_FALSE(fs::exists(kelvo));

  const Outcome dry = box.Run(box.Answered({"yes", "ok", "yes"}, {"--dry-run"}), {});

  EXPECT_EQ(dry.exitCode, 0) << dry.Log();
  EXPECT_FALSE(fs::exists(kelvo)) << dry.Log();
  const std::map<fs::path, Event> listed = WouldCopy(dry);
  for (const auto& [target, event] : listed) EXPECT_EQ(event["action"], "new") << target;

  const Outcome real = box.Run(box.Answered({"yes", "ok", "yes"}), {kelvo});
  ExpectInstalled(real);
  std::set<fs::path> landed;
  for (const auto& [relative, entry] : ReadTree(kelvo)) {
    if (entry.kind == Entry::kFile) landed.insert(kelvo / relative);
  }
  std::set<fs::path> listedTargets;
  for (const auto& [target, event] : listed) listedTargets.insert(target);
  EXPECT_EQ(listedTargets, landed) << dry.Log();
}

struct EndCase {
  const char* name;
  std::vector<std::string> answers;
  int exitCode;
};

// A dry run ends where the real run would end before its copy, with the same status.
class DryRunEnd : public DryRunTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DryRunEnd, EndsAsTheRealRunWouldBeforeCopying) {
  const EndCase& c = GetParam();

  const Outcome out = box.Run(box.Answered(c.answers, {"--dry-run"}), {});

  EXPECT_EQ(out.exitCode, c.exitCode) << out.Log();
  EXPECT_TRUE(out.Of("would-copy").empty()) << out.Log();
  EXPECT_FALSE(fs::exists(box.Native("C:\\kelvo"))) << out.Log();
  EXPECT_FALSE(fs::exists(box.Native("E:\\missing"))) << out.Log();
}

const EndCase kEndCases[] = {
    {"InstallerDialogDeclined", {"no"}, 2},
    {"DestinationCancelled", {"yes", "cancel"}, 2},
    {"SignatureQuestionDeclined", {"yes", "ok", "no"}, 2},
    {"FolderAboveMissingUntilTheAnswersRunOut", {"yes", "ok E:\\missing\\deeper"}, 2},
};
INSTANTIATE_TEST_SUITE_P(Answers, DryRunEnd, ::testing::ValuesIn(kEndCases), CaseName());

TEST_F(DryRunTest, AFolderAboveThatIsMissingIsRefusedAsInARealRun) {
  const Outcome out = box.Run(
      box.Answered({"yes", "ok E:\\missing\\deeper", "ok E:\\fresh", "yes"}, {"--dry-run"}), {});

  EXPECT_EQ(out.exitCode, 0) << out.Log();
  EXPECT_EQ(out.Messages("E:\\missing\\deeper").size(), 1u) << out.Log();
  EXPECT_FALSE(fs::exists(box.Native("E:\\fresh"))) << out.Log();
  EXPECT_FALSE(WouldCopy(out).empty()) << out.Log();
}

}  // namespace
}  // namespace scenario
