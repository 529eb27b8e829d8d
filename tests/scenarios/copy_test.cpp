// What the copy brings over: contents byte for byte, replacements, what it leaves alone and
// reports, links, and names outside ASCII.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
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
  if (box.UnderLauncher()) {
    GTEST_SKIP() << "the narrow Windows API names 日本 in no ANSI code page: Wine gives it as ??";
  }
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
  box.WriteMedia("rp/back\\slash.txt", "a name, not a path\n");

  const Outcome out = Install();

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_FALSE(out.Of("copy-failed").empty()) << out.Log();
  Tree expected = Merged(HostFiles(), box.Payload());
  expected.erase("rp/back\\slash.txt");
  EXPECT_EQ(ReadTree(host), expected);
}

// Every open of a regular file below `folder` (not of a folder) seen while the object lives.
class FileOpenWatch {
 public:
  explicit FileOpenWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
  }
  ~FileOpenWatch() { close(fd_); }
  FileOpenWatch(const FileOpenWatch&) = delete;
  FileOpenWatch& operator=(const FileOpenWatch&) = delete;

  // The names of the files opened or read so far.
  std::set<std::string> FilesOpened() const {
    std::set<std::string> names;
    alignas(inotify_event) char events[4096];
    for (ssize_t length; (length = read(fd_, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if ((event->mask & IN_ISDIR) == 0 && event->len > 0) names.insert(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A media folder whose payload folders lead to a folder of secrets elsewhere (standing in
// for /etc): nothing of it is read or lands, nothing outside the destination is written,
// and each linked folder is reported. The secret is larger than the harness hashes, so
// that only the program could open it.
TEST_F(CopyTest, PayloadFoldersLinkingOutsideBringNothingOfIt) {
  const fs::path secrets = box.Prefix().Root() / "secrets";
  fs::create_directories(secrets / "deeper");
  {
    std::ofstream shadow(secrets / "shadow");
    shadow << "root:the secret";
  }
  fs::resize_file(secrets / "shadow", 32u << 20);
  fs::permissions(secrets / "shadow", fs::perms::owner_read | fs::perms::owner_write);
  fs::remove_all(box.Media() / "cblinks");
  fs::create_directory_symlink(secrets, box.Media() / "cblinks");
  fs::create_directory_symlink(secrets, box.Media() / "tolvanconfiguration_x");
  const FileOpenWatch watch(secrets);

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_EQ(FailedSources(out), (std::set<std::string>{"cblinks", "tolvanconfiguration_x"}))
      << out.Log();
  for (const Event& failure : out.Of("copy-failed")) {
    EXPECT_EQ(failure["error"], "a linked folder is not copied");
  }
  EXPECT_EQ(ReadTree(host), Merged(HostFiles(), box.Payload({"rp", "TolvanConfigurations_A",
                                                             "MyTOLVANCONFIGURATIONset"})));
  EXPECT_TRUE(watch.FilesOpened().empty()) << testing::PrintToString(watch.FilesOpened());
}

// Links in the destination lead nowhere: a linked sub-folder is not entered (what it leads
// to is not written, as the run's check of the sandbox shows) and is reported; a linked
// file is replaced by a regular file, what it led to left as it was.
TEST_F(CopyTest, LinksInTheDestinationAreNeverWrittenThrough) {
  const fs::path elsewhere = box.Prefix().MakeFolder("E:\\elsewhere");
  const fs::path outside = box.Prefix().WriteFile("E:\\outside.txt", "not the installer's\n");
  fs::create_directories(host / "cblinks");
  fs::create_directory_symlink(elsewhere, host / "rp");
  fs::create_symlink(outside, host / "cblinks" / "links.txt");

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  const std::vector<Event> failures = out.Of("copy-failed");
  ASSERT_EQ(failures.size(), 1u) << out.Log();
  EXPECT_TRUE(EndsWith(WithBackslashes(failures[0]["target"]), "\\Host\\rp"));
  EXPECT_EQ(failures[0]["error"], "the target folder is a link, which the copy does not enter");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(fixtures::ReadWhole(outside), "not the installer's\n");
  Tree expected = Merged(
      HostFiles(), box.Payload({"cblinks", "TolvanConfigurations_A", "MyTOLVANCONFIGURATIONset"}));
  expected["rp"] = ReadTree(host)["rp"];
  EXPECT_EQ(expected["rp"].kind, Entry::kLink);
  EXPECT_EQ(ReadTree(host), expected);
}

// A destination sub-folder swapped for a link while the copy runs leads nothing out of the
// destination: the run is held as soon as it has made its deepest folder, that folder's
// parent is moved aside and a link to a folder elsewhere takes its name. The files still
// to come are reported, and what the link leads to is left as it was, as the run's check
// of the sandbox shows.
TEST_F(CopyTest, FolderSwappedForALinkDuringTheCopyLeadsNothingOutside) {
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) box.WriteMedia("rp/deep/file" + std::to_string(i), "payload");
  const fs::path elsewhere = box.Prefix().MakeFolder("E:\\elsewhere\\deep");
  const fs::path movedAside = box.Native("E:\\moved");

  std::unique_ptr<Child> run = box.Start(box.Silent());
  ASSERT_TRUE(
      run->StopWhen([&] { return fs::exists(host / "rp" / "deep"); }, std::chrono::seconds(60)));
  fs::rename(host / "rp", movedAside);
  fs::create_directory_symlink(elsewhere.parent_path(), host / "rp");
  run->Resume();
  const Outcome out = run->Finish({host, movedAside});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_FALSE(out.Of("copy-failed").empty()) << out.Log();
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The same on the payload's side: a payload sub-folder swapped for a link to a folder of
// secrets while the copy runs brings nothing of them. The run is held once it has made the
// target of the folder; the files still to come from it, and the folder below, are
// reported.
TEST_F(CopyTest, PayloadFolderSwappedForALinkDuringTheCopyBringsNothingOfIt) {
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) box.WriteMedia("rp/deep/file" + std::to_string(i), "payload");
  box.WriteMedia("rp/deep/deeper/inner.txt", "payload");
  const fs::path secrets = box.Prefix().Root() / "secrets";
  fs::create_directories(secrets / "deeper");
  std::ofstream(secrets / "shadow") << "root:the secret";
  std::ofstream(secrets / "deeper" / "shadow") << "root:the secret";
  // Larger than the harness hashes, so that only the program could open it.
  fs::resize_file(secrets / "shadow", 32u << 20);
  const FileOpenWatch watch(secrets);
  const fs::path movedAside = box.Prefix().Root() / "moved";

  std::unique_ptr<Child> run = box.Start(box.Silent());
  ASSERT_TRUE(
      run->StopWhen([&] { return fs::exists(host / "rp" / "deep"); }, std::chrono::seconds(60)));
  fs::rename(box.Media() / "rp" / "deep", movedAside);
  fs::create_directory_symlink(secrets, box.Media() / "rp" / "deep");
  run->Resume();
  const Outcome out = run->Finish({host, box.Media() / "rp", movedAside});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_FALSE(fs::exists(host / "rp" / "deep" / "shadow"));
  EXPECT_FALSE(fs::exists(host / "rp" / "deep" / "deeper" / "shadow"));
  EXPECT_TRUE(watch.FilesOpened().empty()) << testing::PrintToString(watch.FilesOpened());
}

// A FIFO would hold the run for ever and a device fill the destination: both are passed
// over and reported, and the unattended run ends with the exit code of missing files.
TEST_F(CopyTest, SpecialFilesInThePayloadAreReportedNeverRead) {
  ASSERT_EQ(mkfifo((box.Media() / "rp" / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", box.Media() / "rp" / "zero");

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_EQ(FailedSources(out), (std::set<std::string>{"rp\\fifo", "rp\\zero"})) << out.Log();
  for (const Event& failure : out.Of("copy-failed")) {
    EXPECT_EQ(failure["error"], "the source is not a regular file (a FIFO, socket or device)");
  }
  Tree expected = Merged(HostFiles(), box.Payload());
  expected.erase("rp/fifo");
  expected.erase("rp/zero");
  EXPECT_EQ(ReadTree(host), expected);
}

// Names a Windows path cannot hold or cannot tell apart are reported, never created empty
// nor copied over one another.
TEST_F(CopyTest, NamesWindowsCannotTellApartAreReported) {
  box.WriteMedia("rp/star*/inside.txt", "behind a wildcard\n");
  box.WriteMedia("rp/what?.txt", "behind a wildcard\n");
  box.WriteMedia("rp/README.TXT", "the same name as readme.txt to Windows\n");

  const Outcome out = box.Run(box.Silent(), {host});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  EXPECT_EQ(FailedSources(out),
            (std::set<std::string>{"rp\\star*", "rp\\what?.txt", "rp\\readme.txt"}))
      << out.Log();
  Tree expected = Merged(HostFiles(), box.Payload());
  for (const char* name : {"rp/star*", "rp/star*/inside.txt", "rp/what?.txt", "rp/readme.txt"}) {
    expected.erase(name);
  }
  EXPECT_EQ(ReadTree(host), expected);
}

// Files of the user's named as replacement files are, or once were, stay as they are.
TEST_F(CopyTest, UsersFilesNamedLikeReplacementFilesSurvive) {
  box.Prefix().WriteFile("E:\\Host\\rp\\readme.txt.tci~", "the user's own\n");
  box.Prefix().WriteFile("E:\\Host\\rp\\.tci~abc123", "the user's own too\n");

  const Outcome out = Install();

  ExpectInstalled(out);
  Tree expected = Merged(HostFiles(), box.Payload());
  expected["rp/readme.txt.tci~"] = FileEntry("the user's own\n");
  expected["rp/.tci~abc123"] = FileEntry("the user's own too\n");
  EXPECT_EQ(ReadTree(host), expected);
}

// Copies keep their source's permission bits, never wider: private files stay private and
// scripts keep their execute bits, but no set-id bit is carried.
TEST_F(CopyTest, PermissionBitsOfTheSourceAreKept) {
  if (box.UnderLauncher()) {
    GTEST_SKIP() << "a Windows program's copies have no POSIX permission bits of their source";
  }
  struct Case {
    const char* name;
    fs::perms source;
    fs::perms landed;
  } const cases[] = {
      {"private.txt", fs::perms(0600), fs::perms(0600)},
      {"group.txt", fs::perms(0640), fs::perms(0640)},
      {"script.sh", fs::perms(0755), fs::perms(0755)},
      {"set-user-id.sh", fs::perms(04755), fs::perms(0755)},
  };
  for (const Case& c : cases) {
    box.WriteMedia(std::string("rp/") + c.name, c.name);
    fs::permissions(box.Media() / "rp" / c.name, c.source);
  }
  const mode_t mask = umask(0);
  umask(mask);

  const Outcome out = Install();

  ExpectInstalled(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::status(host / "rp" / c.name).permissions(), c.landed & ~fs::perms(mask));
  }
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
