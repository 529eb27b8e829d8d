// Which destination the dialog proposes, how it is labelled, what accepting it does, and the
// question asked when the destination holds no host product.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

// The signature file alone, without the lib and resource folders of a full installation. The cases
// that write it next to one scanned installation expect no caution, so this file does not make
// C:\kelvo count as a second find.
constexpr char kKelvoSignature[] = "C:\\kelvo\\tolvanConfiguration.dll";

// ---- The proposal and its label -------------------------------------------------------

struct DefaultCase {
  const char* name;
  // Runs on the test's new prefix before the program starts, so a case describes the whole state
  // of the drives and win.ini that the program meets.
  std::function<void(fixtures::SandboxPrefix&)> arrange;
  // Compared as exact text, so a bare "E:" and a path with its trailing separator are different
  // expectations.
  const char* proposed;
  const char* label;
  // True where the search meets more than one installation. The caution box must then appear once,
  // and otherwise not at all.
  bool severalFound;
};

// The test framework builds a new fixture for each case, so no installation or registration
// carries over from one case to the next.
class Defaults : public ::testing::TestWithParam<DefaultCase> {
 protected:
  Sandbox box;
};

// Stops at the destination dialog: the proposal is read from the transcript and then cancelled, so
// these cases cover the choice of folder without a copy.
TEST_P(Defaults, AreProposedWithTheirLabel) {
  const DefaultCase& c = GetParam();
  c.arrange(box.Prefix());

  // The first answer accepts the opening dialog and the second cancels the destination. The empty
  // list of writable paths means that looking for a destination may not change anything on the
  // drives.
  const Outcome out = box.Run(box.Answered({"yes", "cancel"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> dialogs = out.Dialogs("destination");
  // Fatal on a mismatch, because the checks below index the first dialog.
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["proposed"], c.proposed);
  EXPECT_EQ(dialogs[0]["label"], c.label);
  EXPECT_EQ(dialogs[0]["answer"], "cancel");
  const std::vector<Event> cautions = out.Messages("Caution");
  // The count is checked in both directions, and fatally, since the block below reads the first
  // caution.
  ASSERT_EQ(cautions.size(), c.severalFound ? 1u : 0u) << out.Log();
  if (c.severalFound) {
    EXPECT_EQ(cautions[0]["text"], kMultiple);
    EXPECT_EQ(cautions[0]["style"], "48");
  }
}

// Together the cases fix an order of preference: a registered folder that is complete, then an
// installation found by scanning, then C:\kelvo. The registered label goes only with the first of
// these; a scanned folder and C:\kelvo share the recommended one.
INSTANTIATE_TEST_SUITE_P(
    Scenario, Defaults,
    ::testing::Values(
        DefaultCase{"NothingFound", [](fixtures::SandboxPrefix&) {}, "C:\\kelvo", kRecommendedLabel,
                    false},
        DefaultCase{"Registered",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\Host");
                      p.Register("E:\\Host");
                    },
                    "E:\\Host", kRegisteredLabel, false},
        DefaultCase{"RegisteredInAnyLetterCaseWithBlanks",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\Host");
                      // Written as raw text to vary what Register would not: an upper-case section
                      // after another section, blanks around the key and blanks around the value.
                      // The expected proposal is E:\Host with those blanks trimmed.
                      p.SetWinIni("[windows]\r\nload=\r\n[KELVO]\r\n  location =  E:\\Host  \r\n");
                    },
                    "E:\\Host", kRegisteredLabel, false},
        DefaultCase{"RegisteredWinsOverKelvo",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\Host");
                      p.Register("E:\\Host");
                      p.WriteFile(kKelvoSignature, "host");
                    },
                    "E:\\Host", kRegisteredLabel, false},
        DefaultCase{"OneFoundByScanningWinsOverKelvo",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\Apps\\Host");
                      p.WriteFile(kKelvoSignature, "host");
                    },
                    "E:\\Apps\\Host", kRecommendedLabel, false},
        DefaultCase{"RegistrationWithoutResourceFolderIsScannedPast",
                    [](fixtures::SandboxPrefix& p) {
                      // Has the signature and lib but no resource folder, so it fails both as a
                      // registration and as a scan result. Were it counted in the scan, there
                      // would be two finds and a caution.
                      p.WriteFile("E:\\Broken\\tolvanConfiguration.dll", "host");
                      p.MakeFolder("E:\\Broken\\lib");
                      p.Register("E:\\Broken");
                      p.MakeInstallation("E:\\Apps\\Host");
                    },
                    "E:\\Apps\\Host", kRecommendedLabel, false},
        DefaultCase{"TwoFoundByScanningGiveKelvo",
                    [](fixtures::SandboxPrefix& p) {
                      // Both lie on one drive, so neither is preferred and the proposal falls back
                      // to C:\kelvo, with the caution. Compare the next case, where two finds on
                      // different drives do give a proposal.
                      p.MakeInstallation("E:\\One");
                      p.MakeInstallation("E:\\Two");
                      p.WriteFile(kKelvoSignature, "host");
                    },
                    "C:\\kelvo", kRecommendedLabel, true},
        DefaultCase{"TwoDrivesGiveTheLastDrivesInstallation",
                    [](fixtures::SandboxPrefix& p) {
                      // One find on each drive: the later drive, E:, replaces what C: gave. The
                      // caution is still expected, because the finds are counted across drives.
                      p.MakeInstallation("C:\\Apps\\Host");
                      p.MakeInstallation("E:\\Host");
                    },
                    "E:\\Host", kRecommendedLabel, true},
        DefaultCase{"InstallationAtADriveRoot",
                    [](fixtures::SandboxPrefix& p) { p.MakeInstallation("E:\\"); },
                    "E:", kRecommendedLabel, false},
        DefaultCase{"RegisteredDriveRoot",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\");
                      // Registered without a separator, and proposed in the same form.
                      p.Register("E:");
                    },
                    "E:", kRegisteredLabel, false},
        DefaultCase{"RegisteredWithATrailingSeparator",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\Host");
                      // The separator is kept in the proposal as registered, not trimmed as blanks
                      // are.
                      p.Register("E:\\Host\\");
                    },
                    "E:\\Host\\", kRegisteredLabel, false},
        DefaultCase{"LinksAreNotSearched",
                    [](fixtures::SandboxPrefix& p) {
                      p.MakeInstallation("E:\\Apps\\Host");
                      // If this link were followed, the same installation would be found again as
                      // E:\alias\Host, and the case would see a caution.
                      fs::create_symlink(p.Native("E:\\Apps"), p.Native("E:\\") / "alias");
                      // A link to its own folder, which a search that followed links would enter
                      // again and again.
                      fs::create_symlink(".", p.Native("E:\\") / "loop");
                    },
                    "E:\\Apps\\Host", kRecommendedLabel, false},
        DefaultCase{"InstallationOnTheCdromIsNotSearched",
                    [](fixtures::SandboxPrefix& p) { p.MakeInstallation("D:\\Host"); }, "C:\\kelvo",
                    kRecommendedLabel, false}),
    CaseName());

// ---- Accepting the proposal -----------------------------------------------------------

class Acceptance : public ::testing::Test {
 protected:
  // The folder a "Copying:" status names, relative to the media folder; empty for others.
  static std::string CopiedFolder(const std::string& status) {
    const std::string head = "Copying:\n";
    const std::string media = "\\media\\";
    // With the installer in D:\media, the status "Copying:\nD:\media\rp\sub" gives "rp\sub":
    // everything after the seven characters of "\media\".
    const std::size_t at = status.find(media);
    if (!StartsWith(status, head) || at == std::string::npos) return {};
    return status.substr(at + media.size());
  }

  // Index of the first event for which `wanted` holds, or the transcript's size.
  static std::size_t IndexOf(const Outcome& outcome,
                             const std::function<bool(const Event&)>& wanted) {
    for (std::size_t i = 0; i < outcome.transcript.size(); ++i) {
      if (wanted(outcome.transcript[i])) return i;
    }
    // A missing event thus sorts after every real one, so the order checks fail when an event that
    // should precede another is absent.
    return outcome.transcript.size();
  }

  Sandbox box;
};

TEST_F(Acceptance, KelvoOnAFreshSystemAfterTheQuestion) {
  // Three answers: the opening dialog, the destination as proposed, and the question, which comes
  // because C:\kelvo holds no host product. Only that folder may be written.
  const Outcome out = box.Run(box.Answered({"yes", "ok", "yes"}), {box.Native("C:\\kelvo")});

  ExpectInstalled(out);
  // Equality of whole trees also rules out extra files, such as leftovers of the copy.
  EXPECT_EQ(ReadTree(box.Native("C:\\kelvo")), box.Payload());

  // The phases in their order: choosing, asking, copying, done.
  const auto prompt = [](const char* text) {
    return [text](const Event& e) { return e.Is("prompt") && e["text"] == text; };
  };
  const std::size_t determining = IndexOf(out, prompt("Determining destination folder."));
  const std::size_t dialog =
      IndexOf(out, [](const Event& e) { return e.Is("dialog") && e["name"] == "destination"; });
  const std::size_t question =
      IndexOf(out, [](const Event& e) { return e.Is("message") && e["caption"] == "Warning"; });
  const std::size_t copying = IndexOf(out, prompt("Copying files now."));
  const std::size_t firstCopy = IndexOf(
      out, [](const Event& e) { return e.Is("status") && StartsWith(e["text"], "Copying:\n"); });
  const std::size_t done = IndexOf(
      out, [](const Event& e) { return e.Is("message") && e["caption"] == "Congratulations"; });
  EXPECT_LT(determining, dialog) << out.Log();
  EXPECT_LT(dialog, question) << out.Log();
  EXPECT_LT(question, copying) << out.Log();
  EXPECT_LT(copying, firstCopy) << out.Log();
  EXPECT_LT(firstCopy, done) << out.Log();
  // The run's head comes first, saying what ran from where; then the Yes, as it was
  // pressed before anything else happened; after the completion box only the summary and
  // the exit.
  ASSERT_GE(out.transcript.size(), 2u);
  const Event& runHead = out.transcript.front();
  ASSERT_TRUE(runHead.Is("run")) << out.Log();
  EXPECT_EQ(runHead["version"], "1.0.0.1");
  EXPECT_EQ(runHead["build"], box.UnderLauncher() ? "windows" : "linux");
  EXPECT_EQ(runHead["installer_folder"], "D:\\media");
  // Windows quotes the program's own path, which Linux passes bare.
  EXPECT_TRUE(StartsWith(runHead["command_line"], "D:\\media\\tolvanConfigInstaller") ||
              StartsWith(runHead["command_line"], "\"D:\\media\\tolvanConfigInstaller.exe\" "))
      << runHead["command_line"];
  EXPECT_NE(runHead["command_line"].find(" --answers "), std::string::npos)
      << runHead["command_line"];
  // The prefix is checked only for the Linux build, which runs without the launcher.
  if (!box.UnderLauncher()) {
    EXPECT_EQ(runHead["wine_prefix"], box.Prefix().Prefix().string());
  }
  // User and process id differ from run to run, so they are only checked for being filled in.
  EXPECT_FALSE(runHead["user"].empty());
  EXPECT_NE(runHead["pid"], "0");
  const Event& opening = out.transcript[1];
  EXPECT_TRUE(opening.Is("dialog") && opening["name"] == "installer" && opening["answer"] == "yes")
      << out.Log();
  // If the completion box is event 40, the transcript must have 43 events, with the summary at 41
  // and the exit at 42. This also fails when the box is missing, since the index is then the size
  // itself, and it keeps the next two lookups in range.
  ASSERT_EQ(out.transcript.size(), done + 3) << out.Log();
  EXPECT_TRUE(out.transcript[done + 1].Is("summary")) << out.Log();
  EXPECT_TRUE(out.transcript[done + 2].Is("exit")) << out.Log();

  // Every fixed drive was searched before the proposal, and no other.
  std::set<std::string> searched;
  for (std::size_t i = 0; i < dialog; ++i) {
    const Event& e = out.transcript[i];
    const std::string head = "Searching for previous installation:\n";
    if (e.Is("status") && StartsWith(e["text"], head)) {
      // Only the drive is kept: "E:\Apps" after the heading becomes "E:", and the set folds the
      // many folders of one drive together. The CD-ROM, D:, must not turn up.
      searched.insert(e["text"].substr(head.size(), 2));
    }
  }
  EXPECT_EQ(searched, (std::set<std::string>{"C:", "E:"})) << out.Log();

  const Event& chosen = out.transcript[dialog];
  EXPECT_EQ(chosen["proposed"], "C:\\kelvo");
  // An "ok" without a path takes the proposal unchanged.
  EXPECT_EQ(chosen["accepted"], "C:\\kelvo");
  EXPECT_EQ(chosen["label"], kRecommendedLabel);
  const Event& asked = out.transcript[question];
  EXPECT_EQ(asked["text"], kSignatureQuestion);
  EXPECT_EQ(asked["style"], std::to_string(kQuestionStyle));
  EXPECT_EQ(asked["answer"], "yes");

  // rp, then cblinks, each folder before its sub-folders, then the configuration folders.
  std::vector<std::string> copied;
  for (const std::string& status : out.StatusTexts()) {
    const std::string folder = CopiedFolder(status);
    if (!folder.empty()) copied.push_back(folder);
  }
  // Five folders under rp and cblinks, then three for configuration: MyTOLVANCONFIGURATIONset, its
  // nested folder and TolvanConfigurations_A. The check is fatal because the iterators below step
  // five places in.
  ASSERT_EQ(copied.size(), 8u) << out.Log();
  const std::vector<std::string> first = {"rp", "rp\\sub", "rp\\sub\\deep", "cblinks",
                                          "cblinks\\empty"};
  EXPECT_EQ(std::vector<std::string>(copied.begin(), copied.begin() + 5), first);
  // The two configuration folders may come in either order, so each is searched for instead of
  // expected at a fixed place. Only a folder and its own sub-folder must be adjacent.
  const auto set = std::find(copied.begin() + 5, copied.end(), "MyTOLVANCONFIGURATIONset");
  ASSERT_NE(set, copied.end());
  ASSERT_NE(set + 1, copied.end());
  EXPECT_EQ(*(set + 1), "MyTOLVANCONFIGURATIONset\\nested");
  EXPECT_NE(std::find(copied.begin() + 5, copied.end(), "TolvanConfigurations_A"), copied.end());
}

TEST_F(Acceptance, RegisteredInstallationWithoutAQuestion) {
  box.Prefix().MakeInstallation("E:\\Host");
  box.Prefix().Register("E:\\Host");

  // No third answer is supplied: if the question did appear, it would go unanswered and the run
  // would not install.
  const Outcome out = box.Run(box.Answered({"yes", "ok"}), {box.Native("E:\\Host")});

  ExpectInstalled(out);
  EXPECT_TRUE(out.Messages("Warning").empty()) << out.Log();
  const Tree host = {{"tolvanConfiguration.dll", FileEntry("host")},
                     {"lib", FolderEntry()},
                     {"resource", FolderEntry()}};
  // The host product's own entries must survive beside the payload.
  EXPECT_EQ(ReadTree(box.Native("E:\\Host")), Merged(host, box.Payload()));
}

TEST_F(Acceptance, InstallationAtADriveRootGoesToItsKelvo) {
  box.Prefix().MakeInstallation("E:\\");

  // Accepting a drive root sends the files to its kelvo folder. That folder has no signature
  // although the root does, so the question still comes and needs the third answer. Allowing only
  // E:\kelvo shows that the root itself is not written.
  const Outcome out = box.Run(box.Answered({"yes", "ok", "yes"}), {box.Native("E:\\kelvo")});

  ExpectInstalled(out);
  ASSERT_EQ(out.Dialogs("destination").size(), 1u);
  // The transcript records what was accepted in the dialog, not the kelvo folder the files then go
  // to.
  EXPECT_EQ(out.Dialogs("destination")[0]["accepted"], "E:");
  EXPECT_EQ(ReadTree(box.Native("E:\\kelvo")), box.Payload());
}

// ---- The question when the destination holds no host product --------------------------

struct QuestionCase {
  const char* name;
  // May be empty, which leaves the question without an answer.
  std::vector<std::string> reply;  // what follows the destination's answer
  const char* answer;              // as the transcript records it
  // Zero also tells the test that the case installs, which decides what may be written and which
  // tree is expected.
  int exitCode;
};

class SignatureQuestion : public ::testing::TestWithParam<QuestionCase> {
 protected:
  Sandbox box;
};

TEST_P(SignatureQuestion, DecidesWhetherToCopy) {
  const QuestionCase& c = GetParam();
  // Makes the folder exist without a signature, and gives a file whose survival can be checked
  // whatever the answer.
  box.Prefix().WriteFile("E:\\Plain\\keep.txt", "already there\n");
  // Text after "ok" is the path typed in place of the proposal.
  std::vector<std::string> answers = {"yes", "ok E:\\Plain"};
  answers.insert(answers.end(), c.reply.begin(), c.reply.end());
  const bool installs = c.exitCode == 0;

  // Only a case that installs may write to E:\Plain; for the others any write at all is out of
  // bounds.
  const Outcome out =
      box.Run(box.Answered(answers),
              installs ? std::vector<fs::path>{box.Native("E:\\Plain")} : std::vector<fs::path>{});

  EXPECT_EQ(out.exitCode, c.exitCode) << out.Log();
  const std::vector<Event> questions = out.Messages("Warning");
  // At least one, as only the first warning has to be the question.
  ASSERT_GE(questions.size(), 1u) << out.Log();
  EXPECT_EQ(questions[0]["text"], kSignatureQuestion);
  EXPECT_EQ(questions[0]["style"], std::to_string(kQuestionStyle));
  EXPECT_EQ(questions[0]["answer"], c.answer);
  const Tree kept = {{"keep.txt", FileEntry("already there\n")}};
  if (installs) {
    ExpectInstalled(out);
    EXPECT_EQ(ReadTree(box.Native("E:\\Plain")), Merged(kept, box.Payload()));
  } else {
    // An unanswered question counts as a no: the folder is unchanged and the copying phase is
    // never announced.
    EXPECT_EQ(ReadTree(box.Native("E:\\Plain")), kept);
    for (const Event& prompt : out.Of("prompt")) EXPECT_NE(prompt["text"], "Copying files now.");
  }
}

INSTANTIATE_TEST_SUITE_P(Scenario, SignatureQuestion,
                         ::testing::Values(QuestionCase{"Yes", {"yes"}, "yes", 0},
                                           QuestionCase{"No", {"no"}, "no", 2},
                                           QuestionCase{"NoAnswerLeft", {}, "none", 2}),
                         CaseName());

// No keeps the folder that the choice created, and puts nothing in it.
TEST(SignatureQuestionAfterCreation, NoLeavesTheNewFolderEmpty) {
  Sandbox box;
  // E:\New does not exist beforehand. It must be listed as writable even though nothing is
  // installed, because choosing it creates it before the question is asked.
  const Outcome out = box.Run(box.Answered({"yes", "ok E:\\New", "no"}), {box.Native("E:\\New")});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  EXPECT_TRUE(fs::is_directory(box.Native("E:\\New")));
  EXPECT_EQ(ReadTree(box.Native("E:\\New")), Tree());
}

}  // namespace
}  // namespace scenario
