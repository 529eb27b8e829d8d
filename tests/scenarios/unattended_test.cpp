// Unattended installs with --silent, --dir and --force, and the ways the program may be
// started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

TEST(Silent, InstallsIntoTheRegisteredInstallation) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");

  const Outcome out = box.Run(box.Silent(), {box.Native("E:\\Host")});

  ExpectInstalled(out);
  EXPECT_TRUE(out.Messages("Warning").empty()) << out.Log();
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["answer"], "ok");
  EXPECT_EQ(dialogs[0]["accepted"], "E:\\Host");
  EXPECT_EQ(dialogs[0]["label"], kRegisteredLabel);
  EXPECT_EQ(ReadTree(box.Native("E:\\Host\\rp")), ReadTree(box.Media() / "rp"));
}

// ---- A destination without the host product -------------------------------------------

struct UnsignedCase {
  const char* name;
  const char* dir;     // empty: the proposal
  const char* folder;  // where it lands
  bool force;
};

class SilentWithoutSignature : public ::testing::TestWithParam<UnsignedCase> {
 protected:
  Sandbox box;
};

TEST_P(SilentWithoutSignature, StopsUnlessForced) {
  const UnsignedCase& c = GetParam();
  const std::string dir = c.dir;
  Tree before;
  if (!dir.empty()) {
    box.Prefix().MakeInstallation("E:\\Host");
    box.Prefix().Register("E:\\Host");
    box.Prefix().WriteFile("E:\\Plain\\keep.txt", "already there\n");
    if (dir == "E:\\Plain") before = {{"keep.txt", FileEntry("already there\n")}};
  }
  std::vector<std::string> more;
  if (!dir.empty()) more = {"--dir", dir};
  if (c.force) more.push_back("--force");

  const Outcome out = box.Run(box.Silent(more), {box.Native(c.folder)});

  const std::vector<Event> questions = out.Messages("Warning");
  ASSERT_EQ(questions.size(), 1u) << out.Log();
  EXPECT_EQ(questions[0]["text"], kSignatureQuestion);
  EXPECT_EQ(questions[0]["answer"], c.force ? "yes" : "no");
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["proposed"], dir.empty() ? "C:\\kelvo" : "E:\\Host");
  EXPECT_EQ(dialogs[0]["accepted"], dir.empty() ? "C:\\kelvo" : dir);
  if (c.force) {
    ExpectInstalled(out);
    EXPECT_EQ(ReadTree(box.Native(c.folder)), Merged(before, box.Payload()));
  } else {
    EXPECT_EQ(out.exitCode, 2) << out.Log();
    EXPECT_TRUE(fs::is_directory(box.Native(c.folder)));
    EXPECT_EQ(ReadTree(box.Native(c.folder)), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, SilentWithoutSignature,
    ::testing::Values(UnsignedCase{"ExistingDir", "E:\\Plain", "E:\\Plain", false},
                      UnsignedCase{"ExistingDirForced", "E:\\Plain", "E:\\Plain", true},
                      UnsignedCase{"NewDir", "E:\\New", "E:\\New", false},
                      UnsignedCase{"NewDirForced", "E:\\New", "E:\\New", true},
                      UnsignedCase{"FreshSystem", "", "C:\\kelvo", false},
                      UnsignedCase{"FreshSystemForced", "", "C:\\kelvo", true}),
    CaseName());

// A Linux user may type a native path: the copy's own paths below it stay native, though
// the current folder lies on no drive, so that every file lands.
TEST(Silent, DirAsANativePathIsInstalledInto) {
  Sandbox box;
  if (box.UnderLauncher()) GTEST_SKIP() << "native paths are the Linux build's";
  const fs::path host = box.Prefix().MakeInstallation("E:\\Host");

  const Outcome out = box.Run(box.Silent({"--dir", host.string()}), {host});

  ExpectInstalled(out);
  EXPECT_EQ(ReadTree(host), Merged({{"tolvanConfiguration.dll", FileEntry("host")},
                                    {"lib", FolderEntry()},
                                    {"resource", FolderEntry()}},
                                   box.Payload()));
}

// Trailing dots and blanks go from the destination as Windows drops them, before it is
// checked: every file lands in the folder that was checked, none fails below a name that
// Windows reads another way.
TEST(Silent, DirWithTrailingDotsIsInstalledIntoTheFolderWindowsNames) {
  Sandbox box;
  const fs::path host = box.Prefix().MakeInstallation("E:\\Host");

  const Outcome out = box.Run(box.Silent({"--dir", "E:\\Host.."}), {host});

  ExpectInstalled(out);
  EXPECT_EQ(ReadTree(host), Merged({{"tolvanConfiguration.dll", FileEntry("host")},
                                    {"lib", FolderEntry()},
                                    {"resource", FolderEntry()}},
                                   box.Payload()));
}

TEST(Silent, DirOntoAFileIsRefusedUntilTheRunEnds) {
  Sandbox box;
  box.Prefix().WriteFile("E:\\occupied.txt", "a file\n");

  const Outcome out = box.Run(box.Silent({"--dir", "E:\\occupied.txt", "--force"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> refusals = out.Messages("E:\\occupied.txt");
  ASSERT_FALSE(refusals.empty()) << out.Log();
  EXPECT_EQ(refusals[0]["text"], kNotValid);
}

// Nothing to install: refused at once, before the search and the destination, and nothing
// is created anywhere.
TEST(Silent, AnInstallerFolderWithoutPayloadIsRefused) {
  Sandbox box;
  for (const std::string& folder : Sandbox::StandardPayload()) fs::remove_all(box.Media() / folder);
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");

  const Outcome out = box.Run(box.Silent({"--dir", "E:\\Fresh", "--force"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  EXPECT_TRUE(out.Dialogs("destination").empty()) << out.Log();
  const std::vector<Event> refusals = out.Messages("Warning");
  ASSERT_EQ(refusals.size(), 1u) << out.Log();
  EXPECT_TRUE(StartsWith(refusals[0]["text"],
                         "The installer folder\nD:\\media\nholds none of "
                         "the folders it installs"))
      << out.Log();
  EXPECT_FALSE(fs::exists(box.Native("E:\\Fresh")));
}

// ---- How the program is started -------------------------------------------------------

struct LaunchCase {
  const char* name;
  const char* media;
  Launch launch;
  // False for a media folder whose name no Windows path can hold (Windows drops a
  // trailing dot or blank, and reads '*' and '?' as wildcards): the run must stop before
  // it reads any payload, rather than read the folder such a path leads to.
  bool nameable = true;
};

class Launches : public ::testing::TestWithParam<LaunchCase> {};

// Whether a Windows folder may bear the name of the media folder `media` ("D:\name"): no
// double quote, wildcard or control character in it, and no dot or blank at its end.
bool WindowsNamesIt(const std::string& media) {
  const std::string name = media.substr(3);
  for (const char c : name) {
    if (c == '"' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return name.back() != '.' && name.back() != ' ';
}

// The folder above the media folder, and D:\media beside the unnameable ones, hold a
// payload of their own, which a cut or misread program path would lead the run to.
TEST_P(Launches, FindThePayloadBesideTheProgram) {
  Sandbox box(GetParam().media);
  if (box.UnderLauncher() && GetParam().launch == Launch::kThroughLink) {
    GTEST_SKIP() << "Windows names the program by the link it was started through, and the "
                    "installer folder is taken from that name";
  }
  if (box.UnderLauncher() && !WindowsNamesIt(GetParam().media)) {
    GTEST_SKIP() << "no Windows folder bears this name: Wine cannot start a program in it, or "
                    "reaches it by another name";
  }
  box.Prefix().WriteFile("D:\\rp\\decoy.txt", "not beside the program\n");
  if (!GetParam().nameable) {
    box.Prefix().WriteFile("D:\\media\\rp\\decoy.txt", "not beside the program\n");
  }
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");

  const Outcome out = box.Run(box.Silent(), {box.Native("E:\\Host")}, GetParam().launch);

  const Tree host = {{"tolvanConfiguration.dll", FileEntry("host")},
                     {"lib", FolderEntry()},
                     {"resource", FolderEntry()}};
  if (GetParam().nameable) {
    ExpectInstalled(out);
    EXPECT_EQ(ReadTree(box.Native("E:\\Host")), Merged(host, box.Payload()));
    return;
  }
  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> refusals = out.Messages("Warning");
  ASSERT_EQ(refusals.size(), 1u) << out.Log();
  EXPECT_EQ(refusals[0]["text"],
            "The installer cannot tell which folder it was started from.  Nothing was copied.");
  EXPECT_EQ(ReadTree(box.Native("E:\\Host")), host);
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, Launches,
    ::testing::Values(
        LaunchCase{"ByFullPath", "D:\\media", Launch::kFullPath},
        LaunchCase{"FromTheMediaFolder", "D:\\media", Launch::kFromMediaFolder},
        LaunchCase{"ByBareName", "D:\\media", Launch::kBareName},
        LaunchCase{"FromAFolderWithBlanks", "D:\\my media", Launch::kFullPath},
        LaunchCase{"FromAFolderBeyondAscii", "D:\\médïa", Launch::kFullPath},
        LaunchCase{"ThroughALinkFromAnotherFolder", "D:\\media", Launch::kThroughLink},
        LaunchCase{"FromAFolderStartingWithAQuote", "D:\\\"media", Launch::kFullPath},
        LaunchCase{"FromAFolderEndingWithAQuote", "D:\\media\"", Launch::kFullPath},
        LaunchCase{"FromAFolderWithQuotesAndBlanks", "D:\\my \"media\"", Launch::kFullPath},
        LaunchCase{"FromAFolderWithAQuoteAndATab", "D:\\a\"b\tc", Launch::kFullPath},
        LaunchCase{"FromAFolderWithACarriageReturn", "D:\\cr\ronly", Launch::kFullPath},
        LaunchCase{"FromAFolderWithALineFeed", "D:\\two\nlines", Launch::kFullPath},
        LaunchCase{"FromAFolderWithAColon", "D:\\disc:1", Launch::kFullPath},
        LaunchCase{"FromAFolderWithATrailingBlank", "D:\\media ", Launch::kFullPath, false},
        LaunchCase{"FromAFolderWithATrailingDot", "D:\\media.", Launch::kFullPath, false},
        LaunchCase{"FromAFolderWithAWildcard", "D:\\med*a", Launch::kFullPath, false},
        LaunchCase{"ThroughALinkToAFolderWithAWildcard", "D:\\med?a", Launch::kThroughLink, false}),
    CaseName());

// A transcript named again is appended to, each run whole and ending with its exit code.
TEST(Silent, TranscriptIsAppendedRunAfterRun) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  const std::vector<std::string> arguments = {"--silent", "--log", box.FilePath("L:\\kept.jsonl")};
  const std::vector<fs::path> writable = {box.Native("E:\\Host"), box.Native("L:\\kept.jsonl")};

  EXPECT_EQ(box.Run(arguments, writable).exitCode, 0);
  EXPECT_EQ(box.Run(arguments, writable).exitCode, 0);

  std::vector<Event> events;
  for (fixtures::TranscriptEvent& fields : fixtures::ReadTranscript(box.Native("L:\\kept.jsonl"))) {
    ASSERT_FALSE(fields.empty()) << "a line is no transcript object";
    events.push_back(Event{std::move(fields)});
  }
  std::vector<std::size_t> exits;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].Is("exit")) exits.push_back(i);
  }
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ(exits[1], events.size() - 1);
  // Each run begins with its head, a process of its own, then the Yes that started it.
  ASSERT_TRUE(events[0].Is("run"));
  const Event& head = events[exits[0] + 1];
  ASSERT_TRUE(head.Is("run")) << "the second run starts after the first";
  EXPECT_NE(head["pid"], events[0]["pid"]);
  const Event& second = events[exits[0] + 2];
  EXPECT_TRUE(second.Is("dialog") && second["name"] == "installer" && second["answer"] == "yes");
}

// Answers file and transcript named the Windows way, on the native build too.
TEST(FilesByWindowsPath, AreFoundThroughTheDrives) {
  Sandbox box;
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");
  box.UseWindowsPathsForFiles();

  const Outcome out = box.Run(box.Answered({"yes", "ok"}), {box.Native("E:\\Host")});

  ExpectInstalled(out);
  EXPECT_TRUE(out.transcriptFound);
}

// Each level of the transcript keeps every line an audit needs, whatever it leaves out:
// the same dialogs, boxes, files, summary and exit as a run that keeps everything.
TEST(Silent, EachLogLevelKeepsTheAuditAndLeavesOutWhatItSays) {
  struct LevelCase {
    const char* level;
    bool prompts;
    bool searchLines;
    bool copyLines;
  };
  const LevelCase cases[] = {
      {"audit", false, false, false},
      {"progress", true, false, true},
      {"all", true, true, true},
  };
  std::vector<std::vector<std::string>> audits;
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    Sandbox box;
    box.Prefix().MakeInstallation("E:\\Host");
    const Outcome out =
        box.Run(box.Silent({"--force", "--log-level", c.level}), {box.Native("E:\\Host")});
    ExpectInstalled(out);
    ASSERT_FALSE(out.transcript.empty());
    EXPECT_TRUE(out.transcript.front().Is("run")) << out.Log();
    EXPECT_EQ(!out.Of("prompt").empty(), c.prompts) << out.Log();
    std::size_t searched = 0;
    std::size_t copied = 0;
    for (const std::string& text : out.StatusTexts()) {
      ++(StartsWith(text, "Copying:\n") ? copied : searched);
    }
    EXPECT_EQ(searched > 0, c.searchLines) << out.Log();
    EXPECT_EQ(copied > 0, c.copyLines) << out.Log();
    std::vector<std::string> audit;
    for (const Event& event : out.transcript) {
      if (event.Is("prompt") || event.Is("status") || event.Is("run")) continue;
      audit.push_back(event["event"] + " " + event["name"] + event["caption"] + event["target"] +
                      event["action"]);
    }
    EXPECT_FALSE(out.Of("copied").empty()) << out.Log();
    audits.push_back(audit);
  }
  EXPECT_EQ(audits[0], audits[2]);
  EXPECT_EQ(audits[1], audits[2]);
}

}  // namespace
}  // namespace scenario
