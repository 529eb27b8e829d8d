// Cancelling, answers files good and bad, and command lines the program refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

// The common start of the scenarios: a sandbox with one registered installation in E:\Host.
// googletest constructs the fixture anew for each test, so every test gets its own Sandbox.
class Registered : public ::testing::Test {
 protected:
  Registered() {
    box.Prefix().MakeInstallation("E:\\Host");
    box.Prefix().Register("E:\\Host");
  }

  Sandbox box;
};

// ---- Cancel touches nothing -----------------------------------------------------------

TEST_F(Registered, CancelInTheInstallerDialogTouchesNothing) {
  // The answers go to the dialogs in the order they appear. The second argument is empty in the
  // runs that install nothing, while those that do install name their destination folder there.
  const Outcome out = box.Run(box.Answered({"cancel"}), {});

  // Exit code 2 stands for a run that was cancelled or left unanswered, 1 for a refused command
  // line, and 0 for --help and --version.
  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> installer = out.Dialogs("installer");
  ASSERT_EQ(installer.size(), 1u) << out.Log();
  EXPECT_EQ(installer[0]["answer"], "cancel");
  EXPECT_TRUE(out.Dialogs("destination").empty()) << out.Log();
  for (const Event& prompt : out.Of("prompt")) {
    // This prompt belongs to the step after the installer dialog, so its absence shows that the
    // run stopped before that step began.
    EXPECT_NE(prompt["text"], "Determining destination folder.");
  }
}

TEST_F(Registered, CancelInTheDestinationDialogTouchesNothing) {
  const Outcome out = box.Run(box.Answered({"yes", "cancel"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["answer"], "cancel");
  // A confirmed destination is recorded under "accepted", so a cancelled dialog must not have that
  // entry at all.
  EXPECT_FALSE(dialogs[0].Has("accepted"));
  EXPECT_TRUE(out.Of("message").empty()) << out.Log();
}

// ---- Answers that run out -------------------------------------------------------------

struct RunOutCase {
  const char* name;
  const char* content;
  const char* unanswered;  // the dialog that finds no answer left
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one that Registered already derives from.
class AnswersRunningOut : public Registered, public ::testing::WithParamInterface<RunOutCase> {};

TEST_P(AnswersRunningOut, GetTheSafeAnswer) {
  const RunOutCase& c = GetParam();
  const Outcome out = box.Run(box.AnsweredRaw(c.content), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> dialogs = out.Dialogs(c.unanswered);
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  // The log tells "none" apart from a real "cancel", though both end the run with exit code 2.
  EXPECT_EQ(dialogs[0]["answer"], "none");
}

// Comments and blank lines count as no answer, so the first two rows already stop at the installer
// dialog. In the third, that dialog uses up the only "yes" and the destination dialog finds
// nothing left.
INSTANTIATE_TEST_SUITE_P(
    Scenario, AnswersRunningOut,
    ::testing::Values(RunOutCase{"Empty", "", "installer"},
                      RunOutCase{"OnlyCommentsAndBlankLines", "# nothing to say\n\n# still none\n",
                                 "installer"},
                      RunOutCase{"InstallerQuestionOnly", "yes\n", "destination"}),
    CaseName());

// ---- Answers files that work ----------------------------------------------------------

TEST_F(Registered, CommentsAndBlankLinesAreSkipped) {
  // Only "yes" and "ok" remain once the comments and blank lines are skipped. An "ok" without a
  // path accepts the proposed folder, which is the registered E:\Host.
  const Outcome out = box.Run(box.AnsweredRaw("# roll-out\n\nyes\n\n# keep the proposal\nok\n"),
                              {box.Native("E:\\Host")});

  ExpectInstalled(out);
  EXPECT_EQ(ReadTree(box.Native("E:\\Host\\rp")), ReadTree(box.Media() / "rp"));
}

// An answers file written on Windows ends its lines with CR LF; the CR is no part of a
// typed destination.
TEST_F(Registered, WindowsLineEndsAreNoPartOfTheAnswer) {
  // This folder exists but is not the registered one, so the run gets a typed path and a third
  // answer, where accepting the proposal takes two.
  box.Prefix().MakeFolder("E:\\Target");

  const Outcome out =
      box.Run(box.AnsweredRaw("yes\r\nok E:\\Target\r\nyes\r\n"), {box.Native("E:\\Target")});

  ExpectInstalled(out);
  ASSERT_EQ(out.Dialogs("destination").size(), 1u) << out.Log();
  // The comparison is exact, so a CR left on the line would give "E:\\Target\r" and fail here.
  EXPECT_EQ(out.Dialogs("destination")[0]["accepted"], "E:\\Target");
  EXPECT_EQ(ReadTree(box.Native("E:\\Target")), box.Payload());
}

// The words in any letter case, as the options are taken; the text after "ok " as it stands.
TEST_F(Registered, AnswersMatchInAnyLetterCase) {
  box.Prefix().MakeFolder("E:\\Target");

  const Outcome out =
      box.Run(box.AnsweredRaw("YES\nOk E:\\Target\nyEs\n"), {box.Native("E:\\Target")});

  ExpectInstalled(out);
  ASSERT_EQ(out.Dialogs("destination").size(), 1u) << out.Log();
  EXPECT_EQ(out.Dialogs("destination")[0]["accepted"], "E:\\Target");
  EXPECT_EQ(ReadTree(box.Native("E:\\Target")), box.Payload());
}

// ---- Answers files that do not ---------------------------------------------------------

TEST_F(Registered, MissingAnswersFileIsABadCommandLine) {
  // The arguments have to be made first, because that also writes the answers file. With the file
  // removed afterwards, the command line still names it but it cannot be opened.
  const std::vector<std::string> arguments = box.Answered({"yes", "ok"});
  fs::remove(box.Native("L:\\answers.txt"));

  const Outcome out = box.Run(arguments, {});

  EXPECT_EQ(out.exitCode, 1) << out.Log();
}

struct MalformedCase {
  const char* name;
  const char* content;
};

class MalformedAnswers : public Registered, public ::testing::WithParamInterface<MalformedCase> {};

// Whether the file is refused at once or the odd answer is taken as none, nothing is
// installed on its word.
TEST_P(MalformedAnswers, InstallNothing) {
  const Outcome out = box.Run(box.AnsweredRaw(GetParam().content), {});

  // Both codes are accepted, because a file may be refused as a whole (1) or its odd answer taken
  // as no answer (2).
  EXPECT_TRUE(out.exitCode == 1 || out.exitCode == 2) << out.Log();
  EXPECT_TRUE(out.Messages("Congratulations").empty()) << out.Log();
}

// Each row has one fault next to answers that are otherwise valid: an unknown word, a known word
// with more text after it, a near miss of "ok" in front of a real path, and a word that does not
// fit the destination dialog.
INSTANTIATE_TEST_SUITE_P(Scenario, MalformedAnswers,
                         ::testing::Values(MalformedCase{"UnknownWord", "maybe\nok\n"},
                                           MalformedCase{"WordWithATail", "yes please\nok\n"},
                                           MalformedCase{"MisspelledOk", "yes\nokay E:\\Host\n"},
                                           MalformedCase{"AnswerOfTheWrongKind", "yes\nno\n"}),
                         CaseName());

// ---- The command line -----------------------------------------------------------------

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
};

class BadCommandLines : public Registered, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(BadCommandLines, EndWithExitCodeOne) {
  // These arguments go to the program as they stand, without an answers file added.
  const Outcome out = box.Run(GetParam().arguments, {});

  EXPECT_EQ(out.exitCode, 1) << out.Log();
}

// There are three kinds of refusal here: an option that is not known, even after a valid one; an
// option whose value is missing at the end of the line; and --dir or --force without the --silent
// they depend on.
INSTANTIATE_TEST_SUITE_P(
    Scenario, BadCommandLines,
    ::testing::Values(CommandLineCase{"UnknownOption", {"--bogus"}},
                      CommandLineCase{"UnknownOptionAfterSilent", {"--silent", "--bogus"}},
                      CommandLineCase{"DirWithoutItsPath", {"--silent", "--dir"}},
                      CommandLineCase{"LogWithoutItsFile", {"--silent", "--log"}},
                      CommandLineCase{"AnswersWithoutTheirFile", {"--answers"}},
                      CommandLineCase{"DirWithoutSilent", {"--dir", "E:\\Host"}},
                      CommandLineCase{"ForceWithoutSilent", {"--force"}}),
    CaseName());

// The GNU spellings with an attached value work as the two-word ones do.
TEST_F(Registered, AttachedValuesInstall) {
  const Outcome out =
      box.Run({"--silent", "--dir=E:\\Host", "--log=" + box.FilePath(kTranscriptFile)},
              {box.Native("E:\\Host")});

  ExpectInstalled(out);
  ASSERT_EQ(out.Dialogs("destination").size(), 1u) << out.Log();
  EXPECT_EQ(out.Dialogs("destination")[0]["accepted"], "E:\\Host");
}

// A bad command line that names its log once with the log's value, before the problem or
// after it, writes why it ends there, then its exit code.
struct LoggedCase {
  const char* name;
  std::vector<std::string> arguments;  // "{log}" stands for the log, also after "="
  const char* said;
};

class BadCommandLinesWithALog : public Registered,
                                public ::testing::WithParamInterface<LoggedCase> {};

TEST_P(BadCommandLinesWithALog, WriteTheirMessageAndExitCodeThere) {
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments) {
    const std::size_t at = argument.find("{log}");
    if (at != std::string::npos) argument.replace(at, 5, box.FilePath(kTranscriptFile));
  }

  const Outcome out = box.Run(arguments, {});

  EXPECT_EQ(out.exitCode, 1) << out.Log();
  EXPECT_NE(out.errors.find(GetParam().said), std::string::npos) << out.Log();
  // The run's head first, as in every run, then why it ended.
  ASSERT_EQ(out.transcript.size(), 3u) << out.Log();
  EXPECT_TRUE(out.transcript[0].Is("run")) << out.Log();
  EXPECT_TRUE(out.transcript[1].Is("error")) << out.Log();
  EXPECT_NE(out.transcript[1]["text"].find(GetParam().said), std::string::npos) << out.Log();
  EXPECT_TRUE(out.transcript[2].Is("exit")) << out.Log();
}

constexpr char kRelative[] =
    "is relative; the destination must be a full Windows path such as C:\\Folder";

INSTANTIATE_TEST_SUITE_P(
    Scenario, BadCommandLinesWithALog,
    ::testing::Values(
        LoggedCase{"LogBeforeAnUnknownOption", {"--log", "{log}", "--bogus"}, "unknown option"},
        LoggedCase{"LogAfterAnUnknownOption", {"--bogus", "--log", "{log}"}, "unknown option"},
        LoggedCase{"AttachedLogAfterAnUnknownOption", {"--bogus", "--log={log}"}, "unknown option"},
        LoggedCase{"RelativeDir", {"--silent", "--dir", "Host", "--log", "{log}"}, kRelative},
        LoggedCase{
            "WindowsRelativeDirBeforeTheLog", {"/SILENT", "/DIR=Host", "/LOG={log}"}, kRelative},
        LoggedCase{
            "DirBelowTheCurrentFolder", {"--log", "{log}", "--silent", "--dir=.\\Host"}, kRelative},
        LoggedCase{
            "DirBelowTheCurrentDrivesRoot", {"/LOG={log}", "/SILENT", "/DIR=\\Host"}, kRelative},
        LoggedCase{
            "DirRelativeToADrivesFolder", {"/LOG={log}", "/SILENT", "/DIR=C:Host"}, kRelative},
        LoggedCase{
            "DirWithoutSilent", {"--log", "{log}", "--dir", "E:\\Host"}, "only allowed with"}),
    CaseName());

// Where the log's own value is missing nothing names a file: only standard error is told,
// and no file is made of the option that follows.
TEST_F(Registered, ABadCommandLineWithoutTheLogsValueWritesNoLog) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bogus", "--log"}, {"--log", "--bogus"}, {"--log="}}) {
    const Outcome out = box.Run(arguments, {});

    EXPECT_EQ(out.exitCode, 1) << out.Log();
    EXPECT_NE(out.errors.find("tolvanConfigInstaller: "), std::string::npos) << out.Log();
    EXPECT_FALSE(out.transcriptFound) << out.Log();
  }
}

TEST_F(Registered, HelpNamesTheOptions) {
  const Outcome out = box.Run({"--help"}, {});

  EXPECT_EQ(out.exitCode, 0) << out.Log();
  for (const char* option : {"--silent", "--dir", "--force", "--answers", "--log", "--version"}) {
    EXPECT_NE(out.output.find(option), std::string::npos) << option << " in:\n" << out.output;
  }
  for (const char* spelling : {"-h", "/?"}) {
    const Outcome again = box.Run({spelling}, {});
    EXPECT_EQ(again.exitCode, 0) << spelling << "\n" << again.Log();
    EXPECT_EQ(again.output, out.output) << spelling;
  }
}

TEST_F(Registered, VersionGivesTheFileVersion) {
  const Outcome out = box.Run({"--version"}, {});

  EXPECT_EQ(out.exitCode, 0) << out.Log();
  // The number is written out here, so it has to change together with the program's version. The
  // text around it is left open.
  EXPECT_NE(out.output.find("1.0.0.1"), std::string::npos) << out.output;
}

}  // namespace
}  // namespace scenario
