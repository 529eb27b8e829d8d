// The destination choice end to end on sandbox prefixes: the default it proposes, what it
// makes of the text accepted, the refusal limits and the ends of the process, read back
// from the transcript of the scripted interface.
#include "install/destination_choice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "install/status_line.h"
#include "platform/common/answers.h"
#include "platform/common/interface_backend.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/transcript.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace {

namespace fs = std::filesystem;

// Messages() picks out refusals by comparing the box's text with this one exactly. A different
// wording in the program would leave Messages() empty, and the tests that expect no refusal would
// then pass without proving anything.
constexpr char kRefusalText[] = "Not a valid destination directory";
// The label tells where the proposal came from: a registered installation gets kPrevious, while a
// scan match or the default C:\kelvo gets kRecommended.
constexpr char kRecommended[] = "Recommended location";
constexpr char kPrevious[] = "Previous installation was found here";

using Event = fixtures::TranscriptEvent;

// A refusal as the transcript shows it: the caption holds the path refused, and the style is the
// decimal text of the icon flag, "48" for the warning icon and "16" for the error icon.
struct Message {
  std::string caption;
  std::string style;
  bool operator==(const Message& other) const {
    return caption == other.caption && style == other.style;
  }
};

// GoogleTest prints both sides of a failed comparison through this operator, so a mismatch shows
// captions and styles.
std::ostream& operator<<(std::ostream& out, const Message& message) {
  return out << "{" << message.caption << ", " << message.style << "}";
}

// A sandbox prefix, a transcript and the scripted interface playing the answers given.
class DestinationChoice : public ::testing::Test {
 protected:
  // transcriptPath_ is built from temp_, so temp_ has to stay declared before it: members are
  // initialised in the order of their declaration, not in that of this list.
  DestinationChoice() : transcriptPath_(temp_.Path() / "transcript.jsonl") {
    // The choice is made once per process and then remembered. Without this a test would get the
    // folder an earlier one chose and see no dialog.
    ForgetDestination();
    // No installer dialog here: the scan has no status line to show its folders on.
    SetStatusLineWindow(nullptr);
    // An ASSERT cannot stand in a constructor because it returns from its function, so a
    // transcript that fails to open is reported here and the test still runs.
    EXPECT_TRUE(platform::transcript::Open(transcriptPath_.string()));
  }

  // The body of a destructor runs before the members are destroyed, so the transcript is closed
  // while temp_, whose folder holds it, still exists.
  ~DestinationChoice() override {
    platform::transcript::Close();
    platform::UseInterface(nullptr);
  }

  // Each line is "ok", "ok TEXT" or "cancel", as in an answers file.
  void Answer(const std::vector<std::string>& lines) {
    std::vector<platform::Answer> answers;
    for (const std::string& line : lines) {
      if (line == "cancel") {
        // Cancel and the bare "ok" carry no text of their own. A bare "ok" accepts whatever the
        // dialog proposes at that moment, so its effect depends on the answers before it.
        answers.push_back({platform::Reply::Cancel, std::nullopt, line, "test"});
      } else if (line == "ok") {
        answers.push_back({platform::Reply::Ok, std::nullopt, line, "test"});
      } else {
        // A failed ASSERT leaves only this method, not the test, which then goes on with the
        // interface installed before.
        ASSERT_EQ(line.compare(0, 3, "ok "), 0) << line;
        // Just the three characters of "ok " go. Further blanks belong to the typed text, which
        // the test of blanks relies on with its trailing one.
        answers.push_back({platform::Reply::Ok, line.substr(3), line, "test"});
      }
    }
    // The new interface replaces the one before together with any answers not yet played, so a
    // test may call Answer again for a further round.
    platform::UseInterface(std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::AnswerList>(std::move(answers))));
  }

  // The file is read afresh at each call and holds everything since the fixture was constructed. A
  // test that loops over several choices therefore sees the events of its earlier rounds too.
  std::vector<Event> Events(const std::string& kind) const {
    std::vector<Event> events;
    for (Event& event : fixtures::ReadTranscript(transcriptPath_)) {
      if (event["event"] == kind) events.push_back(std::move(event));
    }
    return events;
  }

  std::vector<Event> Dialogs() const { return Events("dialog"); }

  std::vector<std::string> Proposed() const {
    std::vector<std::string> texts;
    for (Event& dialog : Dialogs()) texts.push_back(dialog["proposed"]);
    return texts;
  }

  std::vector<Message> Messages() const {
    std::vector<Message> messages;
    for (Event& message : Events("message")) {
      // Boxes with another text are passed over, so an empty result means no refusal, not that no
      // box was shown.
      if (message["text"] == kRefusalText) {
        messages.push_back({message["caption"], message["style"]});
      }
    }
    return messages;
  }

  std::string LastEvent() const {
    const std::vector<std::string> lines = fixtures::ReadTranscriptLines(transcriptPath_);
    return lines.empty() ? std::string() : lines.back();
  }

  // This and Exists look only into the fixture's own sandbox_. Tests that make a local sandbox
  // have to ask that one instead.
  bool IsFolder(const std::string& windowsPath) const {
    return fs::is_directory(sandbox_.Native(windowsPath));
  }
  bool Exists(const std::string& windowsPath) const {
    // symlink_status does not follow a link, so even a link whose target is missing counts as
    // existing. That makes the checks that nothing was created stricter.
    return fs::exists(fs::symlink_status(sandbox_.Native(windowsPath)));
  }

  fixtures::SandboxPrefix sandbox_;
  fixtures::TempFolder temp_;
  fs::path transcriptPath_;
};

std::vector<Message> Warnings(const std::string& caption, int count) {
  return std::vector<Message>(count, Message{caption, "48"});
}

std::vector<Message> Concatenated(std::vector<Message> first, const std::vector<Message>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// --- The default proposed -----------------------------------------------------------

struct DefaultCase {
  const char* name;
  // A plain function pointer: the lambdas of the cases must capture nothing, and reach the sandbox
  // through the parameter alone.
  void (*prepare)(const fixtures::SandboxPrefix& sandbox);
  std::string proposed;
  std::string label;
  // Kept apart from the proposal because accepting can change the text: a bare "E:" is proposed as
  // it stands, but the folder used is E:\kelvo.
  std::string destination;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DefaultCase& testCase, std::ostream* out) { *out << testCase.name; }

class DestinationDefault : public DestinationChoice,
                           public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DestinationDefault, IsProposedLabelledAndAcceptedUnchanged) {
  const DefaultCase& expected = GetParam();
  // Both drives are added before the case is prepared, since the cases put their installations on
  // D: and E:.
  sandbox_.AddDrive('D', "hd");
  sandbox_.AddDrive('E', "hd");
  expected.prepare(sandbox_);
  Answer({"ok"});

  EXPECT_STREQ(DetermineDestination(), expected.destination.c_str());

  const std::vector<Event> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].at("name"), "destination");
  EXPECT_EQ(dialogs[0].at("answer"), "ok");
  EXPECT_EQ(dialogs[0].at("proposed"), expected.proposed);
  EXPECT_EQ(dialogs[0].at("label"), expected.label);
  // The transcript records the text as accepted in the dialog, before it is turned into a folder,
  // so the comparison is with the proposal: "E:" here, even where the result is E:\kelvo.
  EXPECT_EQ(dialogs[0].at("accepted"), expected.proposed);
  EXPECT_TRUE(IsFolder(expected.destination));
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Installations, DestinationDefault,
    ::testing::Values(DefaultCase{"NothingAnywhere", [](const fixtures::SandboxPrefix&) {},
                                  "C:\\kelvo", kRecommended, "C:\\kelvo"},
                      DefaultCase{"KelvoWithoutInstallation",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    sandbox.WriteFile("C:\\kelvo\\tolvanConfiguration.dll", "host");
                                  },
                                  "C:\\kelvo", kRecommended, "C:\\kelvo"},
                      DefaultCase{"Registered",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    // This folder is both registered and there to be found by a
                                    // scan. The label kPrevious shows that the registration was
                                    // what decided.
                                    sandbox.MakeInstallation("D:\\Varden\\Tintara");
                                    sandbox.Register("D:\\Varden\\Tintara");
                                  },
                                  "D:\\Varden\\Tintara", kPrevious, "D:\\Varden\\Tintara"},
                      DefaultCase{"RegisteredWinsOverKelvo",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    sandbox.MakeInstallation("D:\\Tintara");
                                    sandbox.Register("D:\\Tintara");
                                    sandbox.WriteFile("C:\\kelvo\\tolvanConfiguration.dll", "host");
                                  },
                                  "D:\\Tintara", kPrevious, "D:\\Tintara"},
                      DefaultCase{"OneScanMatchWinsOverKelvo",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    sandbox.MakeInstallation("D:\\Pressona");
                                    sandbox.WriteFile("C:\\kelvo\\tolvanConfiguration.dll", "host");
                                  },
                                  "D:\\Pressona", kRecommended, "D:\\Pressona"},
                      DefaultCase{"TwoScanMatchesGiveWayToKelvo",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    // One match on each of two drives leaves no single candidate,
                                    // so the file in C:\kelvo decides. The next case drops that
                                    // file, and the match on the later drive, D:\Two, is proposed.
                                    sandbox.MakeInstallation("C:\\One");
                                    sandbox.MakeInstallation("D:\\Two");
                                    sandbox.WriteFile("C:\\kelvo\\tolvanConfiguration.dll", "host");
                                  },
                                  "C:\\kelvo", kRecommended, "C:\\kelvo"},
                      DefaultCase{"TwoScanMatchesWithoutKelvoGiveTheLastDrivesMatch",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    sandbox.MakeInstallation("C:\\One");
                                    sandbox.MakeInstallation("D:\\Two");
                                  },
                                  "D:\\Two", kRecommended, "D:\\Two"},
                      DefaultCase{"RegisteredDriveRoot",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    // The installation lies in the root itself and is registered
                                    // without a backslash. The proposal keeps "E:", and accepting
                                    // it goes through the rule for bare drives, which gives
                                    // E:\kelvo and not the root.
                                    sandbox.MakeInstallation("E:\\");
                                    sandbox.Register("E:");
                                  },
                                  "E:", kPrevious, "E:\\kelvo"},
                      DefaultCase{"ScannedDriveRoot",
                                  [](const fixtures::SandboxPrefix& sandbox) {
                                    sandbox.MakeInstallation("E:\\");
                                  },
                                  "E:", kRecommended, "E:\\kelvo"}),
    [](const ::testing::TestParamInfo<DefaultCase>& test) { return test.param.name; });

// --- What the accepted text becomes --------------------------------------------------

TEST_F(DestinationChoice, BlanksBecomeUnderscoresWhileTheDialogKeepsWhatWasTyped) {
  sandbox_.AddDrive('D', "hd");
  // The first text becomes D:\Program_Files\Host, whose parent does not exist, so creating it
  // fails. The bare "ok" sends the same text again and fails alike, which makes two warnings. The
  // third text needs only one new folder and succeeds.
  Answer({"ok D:\\Program Files\\Host", "ok", "ok D:\\Tab\tand blank "});

  // The last character shows the order of the steps: blanks turn into underscores before the path
  // check, which would have dropped a trailing blank.
  EXPECT_STREQ(DetermineDestination(), "D:\\Tab_and_blank_");

  // Three dialogs: first the default, then twice the typed text with its blank, though the
  // warnings between them name the path with underscores.
  EXPECT_EQ(Proposed(), (std::vector<std::string>{"C:\\kelvo", "D:\\Program Files\\Host",
                                                  "D:\\Program Files\\Host"}));
  EXPECT_EQ(Messages(), Warnings("D:\\Program_Files\\Host", 2));
  EXPECT_TRUE(IsFolder("D:\\Tab_and_blank_"));
  EXPECT_FALSE(Exists("D:\\Program_Files"));
  EXPECT_FALSE(Exists("D:\\Program Files"));
  EXPECT_FALSE(Exists("D:\\Tab\tand blank "));
}

TEST_F(DestinationChoice, BareDrivesGiveTheirKelvoFolderCreated) {
  for (const std::string typed : {"E:", "E:\\", "E:/", "E:x"}) {
    SCOPED_TRACE(typed);
    ForgetDestination();
    // Each round has a prefix of its own, so the E:\kelvo created in one round cannot satisfy the
    // check of the next.
    fixtures::SandboxPrefix sandbox;
    sandbox.AddDrive('E', "hd");
    Answer({"ok " + typed});

    EXPECT_STREQ(DetermineDestination(), "E:\\kelvo");
    EXPECT_TRUE(fs::is_directory(sandbox.Native("E:\\kelvo")));
  }
}

TEST_F(DestinationChoice, AnExistingFolderIsTakenAsItIs) {
  sandbox_.MakeFolder("C:\\Existing\\Folder");
  Answer({"ok C:\\Existing\\Folder\\"});

  EXPECT_STREQ(DetermineDestination(), "C:\\Existing\\Folder");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DestinationChoice, AKelvoFileOnABareDriveIsACreationFailure) {
  sandbox_.AddDrive('E', "hd");
  sandbox_.WriteFile("E:\\kelvo", "a plain file");
  // CheckDestinationPath accepts a bare drive without looking at E:\kelvo, so the file there is
  // noticed only when the folder is to be created. The warning names the completed path, not the
  // "E:" that was typed.
  Answer({"ok E:", "ok E:\\other"});

  EXPECT_STREQ(DetermineDestination(), "E:\\other");
  EXPECT_EQ(Messages(), Warnings("E:\\kelvo", 1));
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("E:\\kelvo")), "a plain file");
}

TEST_F(DestinationChoice, MissingParentsAreNotCreated) {
  // Only the last component of a path is created. The second answer makes C:\missing and ends the
  // choice, so the third, which would work by then, is never played, and the deep folder stays
  // absent.
  Answer({"ok C:\\missing\\deep", "ok C:\\missing", "ok C:\\missing\\deep"});

  EXPECT_STREQ(DetermineDestination(), "C:\\missing");
  EXPECT_EQ(Messages(), Warnings("C:\\missing\\deep", 1));
  EXPECT_TRUE(IsFolder("C:\\missing"));
  EXPECT_FALSE(Exists("C:\\missing\\deep"));
}

TEST_F(DestinationChoice, NativePathsAreAcceptedAndCreated) {
  const std::string native = (temp_.Path() / "native target").string();
  Answer({"ok " + native + "/"});

  // Blanks are replaced in the whole text, not just in the last name, so this expectation holds
  // only while the path of the temporary folder has no blank itself.
  const std::string expected = (temp_.Path() / "native_target").string();
  EXPECT_EQ(std::string(DetermineDestination()), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_FALSE(fs::exists(native));
}

// --- Texts too long for a path ------------------------------------------------------

// "C:\base\" followed by `length` - 8 characters of `fill`.
std::string BaseText(std::size_t length, char fill = 'y') {
  const std::string base = "C:\\base\\";
  // The length has to be at least 8, as the subtraction is unsigned and would wrap round below
  // that. BaseText(259) gives the 8 characters of the base and 251 of the fill.
  return base + std::string(length - base.size(), fill);
}

// U+00E9 in the system code page, which the texts below are counted in: two characters of
// a Path in the UTF-8 of the Linux build, one in the Windows code page of Wine's sandbox.
std::string Letter() { return platform::Utf8ToSystemText("\xC3\xA9"); }

// The system text `text` as typed into the answers file, which is UTF-8.
std::string Typed(const std::string& text) { return "ok " + platform::SystemTextToUtf8(text); }

// Wine creates these folders, as the Linux build does; Windows' own CreateDirectoryA takes
// no more than 248 characters (MAX_PATH - 12).
TEST_F(DestinationChoice, TheLongestTextsThatFitAreTakenWhole) {
  // With its terminating null, a text of 259 characters takes 260, which is MAX_PATH. The second
  // text reaches the same total with a letter at its end: where that letter takes two characters,
  // 257 + 2.
  for (const std::string& text : {BaseText(259), BaseText(259 - Letter().size()) + Letter()}) {
    SCOPED_TRACE(text.size());
    ForgetDestination();
    fixtures::SandboxPrefix sandbox;
    sandbox.MakeFolder("C:\\base");
    Answer({Typed(text)});

    EXPECT_EQ(std::string(DetermineDestination()), text);
    EXPECT_TRUE(fs::is_directory(sandbox.Native(text)));
  }
}

TEST_F(DestinationChoice, ALongerTextIsRefusedNeverCut) {
  // On Linux the last but one is cut inside its last letter by a read of 260 characters,
  // which leaves 259 that would fit.
  for (std::string text : {BaseText(260), BaseText(261), BaseText(260 - Letter().size()) + Letter(),
                           BaseText(261 - Letter().size()) + Letter(), BaseText(5000)}) {
    SCOPED_TRACE(text.size());
    ForgetDestination();
    fixtures::SandboxPrefix sandbox;
    sandbox.MakeFolder("C:\\base");
    // Index 9 is the second character after "C:\base\". The blank put there shows that the caption
    // has the underscore even for a text that is refused for its length.
    text[9] = ' ';
    std::string shown = text;
    shown[9] = '_';
    Answer({Typed(text), "ok"});

    EXPECT_STREQ(DetermineDestination(), "C:\\kelvo");
    // A text cut to fit would have made a folder in here, so the empty base shows that no
    // shortened path was tried.
    EXPECT_TRUE(fs::is_empty(sandbox.Native("C:\\base")));
    const std::vector<Event> dialogs = Dialogs();
    // The transcript runs on through all the rounds, so the number of dialogs grows, and only the
    // last dialog and the last message belong to this one.
    ASSERT_GE(dialogs.size(), 2u);
    // The refused text is not kept: the dialog proposes again the last text that fitted.
    EXPECT_EQ(dialogs.back().at("proposed"), "C:\\kelvo");
    const std::vector<Message> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), (Message{platform::SystemTextToUtf8(shown), "48"}));
  }
}

// --- Ending the process ---------------------------------------------------------------

struct EndCase {
  const char* name;
  std::vector<std::string> answers;
  std::vector<Message> messages;
  // Counts the dialogs shown, including one that finds no answer left: with an empty list of
  // answers the count is still 1.
  std::size_t dialogs;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EndCase& testCase, std::ostream* out) { *out << testCase.name; }

class DestinationEnd : public DestinationChoice, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    sandbox_.WriteFile("C:\\file.txt", "a plain file");
    sandbox_.AddDrive('E', "hd");
    // A bare "E:" leads to this file, which gives the cases a creation failure of another kind
    // than a missing parent.
    sandbox_.WriteFile("E:\\kelvo", "a plain file");
  }
};

// Refused by the path check because it names a file. Such a refusal ends the process only at the
// eighth attempt.
const std::string kFile = "ok C:\\file.txt";
// Passes the path check, as nothing exists there, and fails on creation because the parent is
// missing. Such a failure ends the process from the seventh attempt on.
const std::string kUncreatable = "ok C:\\missing\\deep";
const std::string kKelvoFile = "ok E:";
// The path has 303 characters and is refused for its length, which counts like a non-folder: eight
// attempts, not seven.
const std::string kOverlong = "ok C:\\" + std::string(300, 'x');
const std::string kUsable = "ok C:\\usable";

std::vector<std::string> Repeated(const std::string& answer, int count) {
  return std::vector<std::string>(count, answer);
}

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

TEST_P(DestinationEnd, EndsWithTheCancelledStatusAndCreatesNothing) {
  if (!fixtures::ProcessesCanStartInSandbox()) {
    GTEST_SKIP() << "the death test's child cannot start while the sandbox holds C:";
  }
  const EndCase& expected = GetParam();
  Answer(expected.answers);

  // The statement runs in a child process, so nothing it changes in memory reaches this one. The
  // checks below rest on what it left on disk: the transcript and the sandbox's folders.
  EXPECT_EXIT(DetermineDestination(), ::testing::ExitedWithCode(2), "");

  EXPECT_EQ(Dialogs().size(), expected.dialogs);
  EXPECT_EQ(Messages(), expected.messages);
  // The exit has to be the last line of the transcript, so a dialog or message after it would fail
  // here.
  EXPECT_EQ(LastEvent(), "{\"event\":\"exit\",\"code\":2}");
  for (const char* folder : {"C:\\kelvo", "C:\\missing", "C:\\usable"}) {
    EXPECT_FALSE(Exists(folder)) << folder;
  }
  EXPECT_EQ(fixtures::ReadWhole(sandbox_.Native("E:\\kelvo")), "a plain file");
}

const std::vector<Message> kSixCreationFailures = Warnings("C:\\missing\\deep", 6);
// Attempts of both kinds share one count. After six non-folders a creation failure is the seventh
// attempt, so it shows the error icon and ends. A non-folder as the seventh keeps the warning icon
// and is asked again, and as the eighth it ends, still with the warning icon.
const Message kFinalCreationFailure{"C:\\missing\\deep", "16"};

INSTANTIATE_TEST_SUITE_P(
    Refusals, DestinationEnd,
    ::testing::Values(
        EndCase{"Cancel", {"cancel"}, {}, 1}, EndCase{"NoAnswerLeft", {}, {}, 1},
        EndCase{
            "CancelAfterARefusal", {kUncreatable, "cancel"}, Warnings("C:\\missing\\deep", 1), 2},
        EndCase{"EighthNonFolderEndsAfterItsWarning", Then(Repeated(kFile, 8), {kUsable}),
                Warnings("C:\\file.txt", 8), 8},
        EndCase{"SeventhNonFolderIsRetried", Then(Repeated(kFile, 7), {"cancel"}),
                Warnings("C:\\file.txt", 7), 8},
        EndCase{"SeventhCreationFailureShowsTheErrorIconAndEnds",
                Then(Repeated(kUncreatable, 7), {kUsable}),
                Concatenated(kSixCreationFailures, {kFinalCreationFailure}), 7},
        EndCase{"SixthCreationFailureIsRetried", Then(Repeated(kUncreatable, 6), {"cancel"}),
                kSixCreationFailures, 7},
        EndCase{"NonFolderAtTheSeventhAttemptIsRetried",
                Then(Repeated(kUncreatable, 6), {kFile, "cancel"}),
                Concatenated(kSixCreationFailures, Warnings("C:\\file.txt", 1)), 8},
        EndCase{"CreationFailureAfterSixNonFoldersEnds",
                Then(Repeated(kFile, 6), {kUncreatable, kUsable}),
                Concatenated(Warnings("C:\\file.txt", 6), {kFinalCreationFailure}), 7},
        EndCase{"CreationFailureAtTheEighthAttemptEnds",
                Then(Repeated(kFile, 7), {kUncreatable, kUsable}),
                Concatenated(Warnings("C:\\file.txt", 7), {kFinalCreationFailure}), 8},
        EndCase{
            "MixedEndingOnANonFolder",
            {kFile, kUncreatable, kFile, kUncreatable, kFile, kUncreatable, kFile, kFile, kUsable},
            {{"C:\\file.txt", "48"},
             {"C:\\missing\\deep", "48"},
             {"C:\\file.txt", "48"},
             {"C:\\missing\\deep", "48"},
             {"C:\\file.txt", "48"},
             {"C:\\missing\\deep", "48"},
             {"C:\\file.txt", "48"},
             {"C:\\file.txt", "48"}},
            8},
        EndCase{"KelvoFileOnABareDriveCountsAsACreationFailure",
                Then(Repeated(kKelvoFile, 7), {kUsable}),
                Concatenated(Warnings("E:\\kelvo", 6), {{"E:\\kelvo", "16"}}), 7},
        EndCase{"OverlongTextsCountAsNonFolders", Then(Repeated(kOverlong, 8), {kUsable}),
                Warnings(kOverlong.substr(3), 8), 8}),
    [](const ::testing::TestParamInfo<EndCase>& test) { return test.param.name; });

// --- Once per process -----------------------------------------------------------------

TEST_F(DestinationChoice, ASecondCallReturnsTheFirstResultWithoutADialog) {
  Answer({"ok C:\\first"});
  const char* first = DetermineDestination();
  ASSERT_STREQ(first, "C:\\first");

  // A second run of the choice would now find a registered installation to propose and a fresh
  // answer to play, so a repeated search or dialog could not go unnoticed.
  sandbox_.MakeInstallation("C:\\Tintara");
  sandbox_.Register("C:\\Tintara");
  Answer({"ok C:\\second"});

  // Both sides are char pointers, so this compares addresses: the second call must return the same
  // buffer. The next line then checks that its text has not changed either.
  EXPECT_EQ(DetermineDestination(), first);
  EXPECT_STREQ(first, "C:\\first");
  EXPECT_EQ(Dialogs().size(), 1u);
  EXPECT_FALSE(Exists("C:\\second"));
}

}  // namespace
