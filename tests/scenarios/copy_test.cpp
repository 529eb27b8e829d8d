// What the copy brings over: contents byte for byte, replacements, what it leaves alone and
// reports, links, and names outside ASCII.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

class CopyTest : public ::testing::Test {
 protected:
  CopyTest() : host(box.Native("E:\\Host")) {
    box.Prefix().MakeInstallation("E:\\Host");
    box.Prefix().Register("E:\\Host");
  }

  Outcome Install() { return box.Run(box.Answered({"yes", "ok"}), {host}); }

  // The installation folder as MakeInstallation leaves it.
  static Tree HostFiles() {
    return {{"tolvanConfiguration.dll", FileEntry("host")},
            {"lib", FolderEntry()},
            {"resource", FolderEntry()}};
  }

  // The sources of the copy-failed events, relative to the media folder.
  static std::set<std::string> FailedSources(const Outcome& outcome) {
    std::set<std::string> sources;
    for (const Event& failure : outcome.Of("copy-failed")) {
      const std::string source = WithBackslashes(failure["source"]);
      const std::size_t at = source.find("\\media\\");
      sources.insert(at == std::string::npos ? source : source.substr(at + 7));
    }
    return sources;
  }

  Sandbox box;
  fs::path host;
};

TEST_F(CopyTest, BlockBoundariesAndLargeFilesArriveByteForByte) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{262143},
                                 std::size_t{262144}, std::size_t{262145}, std::size_t{524288},
                                 std::size_t{524289}, std::size_t{(5u << 20) + 17}}) {
    box.WriteMedia("rp/blocks/size_" + std::to_string(size) + ".bin",
                   Pattern(size, static_cast<unsigned>(size % 251)));
  }

  const Outcome out = Install();

  ExpectInstalled(out);
  EXPECT_EQ(ReadTree(host), Merged(HostFiles(), box.Payload()));
}

TEST_F(CopyTest, LongerOldFileIsReplacedWholeAndOtherFilesStay) {
  box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt", Pattern(600000, 9));
  box.Prefix().WriteFile("E:\\Host\\rp\\keep.txt", "the user's own\n");

  const Outcome out = Install();

  ExpectInstalled(out);
  Tree expected = Merged(HostFiles(), box.Payload());
  expected["rp/keep.txt"] = FileEntry("the user's own\n");
  EXPECT_EQ(ReadTree(host), expected);
}

TEST_F(CopyTest, ReadOnlyTargetIsLeftAsItWasAndReported) {
  const fs::path locked = box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt", "old readme\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const Outcome out = Install();

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  const std::vector<Event> failures = out.Of("copy-failed");
  ASSERT_EQ(failures.size(), 1u) << out.Log();
  EXPECT_TRUE(EndsWith(WithBackslashes(failures[0]["source"]), "\\rp\\readme.txt"));
  EXPECT_TRUE(EndsWith(WithBackslashes(failures[0]["target"]), "\\rp\\readme.txt"));
  EXPECT_FALSE(failures[0]["error"].empty());
  EXPECT_TRUE(out.Messages("Congratulations").empty()) << out.Log();
  const std::vector<Event> messages = out.Of("message");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back()["caption"], "Warning");
  EXPECT_TRUE(StartsWith(messages.back()["text"], kIncomplete)) << messages.back()["text"];
  EXPECT_NE(messages.back()["text"].find("readme.txt"), std::string::npos)
      << messages.back()["text"];

  Tree expected = Merged(HostFiles(), box.Payload());
  expected["rp/readme.txt"] = FileEntry("old readme\n");
  EXPECT_EQ(ReadTree(host), expected);
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// What stands in the way is left as it is; every file that could not land is reported.
TEST_F(CopyTest, FolderWhereAFileGoesIsLeftAndReported) {
  box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt\\inside.txt", "the user's own\n");

  const Outcome out = Install();

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_EQ(FailedSources(out), std::set<std::string>{"rp\\readme.txt"}) << out.Log();
  Tree expected = Merged(HostFiles(), box.Payload());
  expected["rp/readme.txt"] = FolderEntry();
  expected["rp/readme.txt/inside.txt"] = FileEntry("the user's own\n");
  EXPECT_EQ(ReadTree(host), expected);
}

TEST_F(CopyTest, FileWhereAFolderGoesIsLeftAndReported) {
  box.Prefix().WriteFile("E:\\Host\\rp\\sub", "a file, not a folder\n");

  const Outcome out = Install();

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_FALSE(out.Of("copy-failed").empty()) << out.Log();
  for (const std::string& source : FailedSources(out)) {
    EXPECT_TRUE(StartsWith(source, "rp\\sub")) << source;
  }
  Tree expected = Merged(HostFiles(), box.Payload());
  for (auto it = expected.begin(); it != expected.end();) {
    it = StartsWith(it->first, "rp/sub/") ? expected.erase(it) : std::next(it);
  }
  expected["rp/sub"] = FileEntry("a file, not a folder\n");
  EXPECT_EQ(ReadTree(host), expected);
}

// A link that leads nowhere (dangling, or one of a loop of links) is no entry at all, as
// in Wine: there is nothing to copy or to report.
TEST_F(CopyTest, LinksAreCopiedAsFilesOrReportedNeverFollowedAsFolders) {
  fs::create_symlink("readme.txt", box.Media() / "rp" / "file_link");
  fs::create_symlink("sub", box.Media() / "rp" / "folder_link");
  fs::create_symlink(".", box.Media() / "rp" / "loop");
  fs::create_symlink("nowhere.txt", box.Media() / "rp" / "dangling");
  fs::create_symlink("ring_b", box.Media() / "rp" / "ring_a");
  fs::create_symlink("ring_a", box.Media() / "rp" / "ring_b");
  fs::create_symlink(box.Native("C:\\windows"), box.Media() / "cblinks" / "outside");

  const Outcome out = Install();

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_EQ(FailedSources(out),
            (std::set<std::string>{"rp\\folder_link", "rp\\loop", "cblinks\\outside"}))
      << out.Log();
  Tree expected = Merged(HostFiles(), box.Payload());
  for (const char* link :
       {"rp/folder_link", "rp/loop", "rp/dangling", "rp/ring_a", "rp/ring_b", "cblinks/outside"}) {
    expected.erase(link);
  }
  expected["rp/file_link"] = FileEntry("rp readme\n");
  EXPECT_EQ(ReadTree(host), expected);
}

TEST_F(CopyTest, NamesBeyondAsciiKeepTheirBytes) {
  box.WriteMedia("rp/Größe.txt", "größer\n");
  box.WriteMedia("rp/日本/データ.bin", Pattern(3000, 3));
  box.WriteMedia("TolvanConfigurationsÄÖ/ü.cfg", "matches: only ASCII letters are folded\n");
  box.WriteMedia("tolvanconfİguration/x.cfg", "no match: İ is not I\n");

  const Outcome out = Install();

  ExpectInstalled(out);
  std::vector<std::string> folders = Sandbox::StandardPayload();
  folders.push_back("TolvanConfigurationsÄÖ");
  EXPECT_EQ(ReadTree(host), Merged(HostFiles(), box.Payload(folders)));
  bool shown = false;
  for (const std::string& status : out.StatusTexts()) {
    shown = shown || EndsWith(status, "\\rp\\日本");
  }
  EXPECT_TRUE(shown) << out.Log();
}

// On Linux a file name may hold a backslash, which a Windows path would read as a separator.
TEST_F(CopyTest, NameWithABackslashIsPassedOverAndReported) {
  if (box.UnderLauncher()) GTEST_SKIP() << "Wine shows such a name under another one";
  box.WriteMedia("rp/back\\slash.txt", "a name, not a path\n");

  const Outcome out = Install();

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_FALSE(out.Of("copy-failed").empty()) << out.Log();
  Tree expected = Merged(HostFiles(), box.Payload());
  expected.erase("rp/back\\slash.txt");
  EXPECT_EQ(ReadTree(host), expected);
}

TEST_F(CopyTest, MissingPayloadFoldersAreSkipped) {
  fs::remove_all(box.Media() / "rp");
  fs::remove_all(box.Media() / "cblinks");

  const Outcome out = Install();

  ExpectInstalled(out);
  EXPECT_EQ(
      ReadTree(host),
      Merged(HostFiles(), box.Payload({"TolvanConfigurations_A", "MyTOLVANCONFIGURATIONset"})));
}

}  // namespace
}  // namespace scenario
