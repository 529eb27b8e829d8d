// What the destination dialog refuses, how often it asks again, and how a typed text is
// normalised before it is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Cases print by name in test listings.
using scenario::operator<<;

// Each fixture writes this file first, so the path names something that exists but is not a
// folder. It also serves as the parent in E:\occupied.txt\sub.
constexpr char kOccupied[] = "E:\\occupied.txt";

// Shared base of the suites below. GoogleTest builds a new fixture for every test and every
// parameter, so no case sees folders or refusals left by another.
class DestinationTest : public ::testing::Test {
 protected:
  // The body runs after the member `box` is constructed, so the sandbox is ready to take the file.
  DestinationTest() { box.Prefix().WriteFile(kOccupied, "a file where a folder is asked for\n"); }

  // The refusal boxes of a run, in order.
  static std::vector<Event> Refusals(const Outcome& outcome) {
    std::vector<Event> refusals;
    for (const Event& message : outcome.Of("message")) {
      // Refusals are told from other message boxes by their exact text; caption and style are left
      // for the tests to check.
      if (message["text"] == kNotValid) refusals.push_back(message);
    }
    return refusals;
  }

  Sandbox box;
};

// ---- How many refusals end the run ----------------------------------------------------

enum class Attempt { kNotAFolder, kCannotCreate, kUsable };

// Gives the same text for the script and for the expected captions and proposals, so the two
// cannot drift apart. None of these texts holds a blank or a trailing separator, so normalising
// leaves them unchanged.
std::string Typed(Attempt attempt) {
  switch (attempt) {
    case Attempt::kNotAFolder:
      return kOccupied;
    case Attempt::kCannotCreate:
      // No test here creates E:\missing, so the folder above the destination is absent.
      return "E:\\missing\\deeper";
    case Attempt::kUsable:
      return "E:\\Host";
  }
  // Reached only with a value outside the enum; every enumerator returns above.
  return {};
}

// One run of the dialog: the attempts in order, one style for each refused attempt, and the exit
// code. Code 0 also tells the test to expect an installation.
struct LimitCase {
  const char* name;
  std::vector<Attempt> attempts;
  std::vector<int> refusalStyles;
  int exitCode;
};

class RefusalLimits : public DestinationTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RefusalLimits, EndTheRunAtTheirAttempt) {
  const LimitCase& c = GetParam();
  // With an installation already in E:\Host the script needs no second "yes", unlike the tests
  // below that install into a folder without one and are asked the signature question.
  box.Prefix().MakeInstallation("E:\\Host");
  std::vector<std::string> answers = {"yes"};
  for (const Attempt attempt : c.attempts) answers.push_back("ok " + Typed(attempt));
  answers.push_back("ok E:\\Host");  // left over when the limit ends the run
  const bool installs = c.exitCode == 0;
  // A run that must end at its limit gets no writable folder, so it may change nothing in the
  // sandbox.
  const std::vector<fs::path> writable =
      installs ? std::vector<fs::path>{box.Native("E:\\Host")} : std::vector<fs::path>{};

  const Outcome out = box.Run(box.Answered(answers), writable);

  EXPECT_EQ(out.exitCode, c.exitCode) << out.Log();
  std::vector<int> styles;
  std::vector<std::string> captions;
  for (const Event& refusal : Refusals(out)) {
    styles.push_back(std::stoi(refusal["style"]));
    captions.push_back(refusal["caption"]);
  }
  // Comparing whole vectors checks the number, the order and the style of the refusals at once.
  EXPECT_EQ(styles, c.refusalStyles) << out.Log();
  std::vector<std::string> refused;
  // Usable attempts raise no refusal and are skipped: SevenNotFoldersThenUsable expects
  // E:\occupied.txt seven times and nothing for E:\Host.
  for (const Attempt attempt : c.attempts) {
    if (attempt != Attempt::kUsable) refused.push_back(Typed(attempt));
  }
  EXPECT_EQ(captions, refused);

  // Every attempt reopens the dialog with what was typed the last time.
  const std::vector<Event> dialogs = out.Dialogs("destination");
  // Must stop the test on a mismatch, because the loop indexes `attempts` by dialog number. An
  // equal count also shows that the left-over answer was not used: one more dialog would make the
  // sizes differ.
  ASSERT_EQ(dialogs.size(), c.attempts.size()) << out.Log();
  // Starts at 1 because the first dialog has no earlier attempt. For i = 1 the second dialog must
  // propose the text of attempts[0].
  for (std::size_t i = 1; i < dialogs.size(); ++i) {
    EXPECT_EQ(dialogs[i]["proposed"], Typed(c.attempts[i - 1])) << "attempt " << i + 1;
  }
  if (installs) {
    ExpectInstalled(out);
  } else {
    EXPECT_TRUE(out.Messages("Congratulations").empty()) << out.Log();
  }
}

// The rows fix two limits on one shared count of attempts. A folder that cannot be created ends
// the run from the seventh attempt on, with style 16 in that last box; a path that is not a folder
// ends it at the eighth, still with 48. So six refusals of the first kind, or seven of the second,
// still leave room for a usable answer.
INSTANTIATE_TEST_SUITE_P(
    Scenario, RefusalLimits,
    ::testing::Values(LimitCase{"EightNotFolders", std::vector<Attempt>(8, Attempt::kNotAFolder),
                                std::vector<int>(8, 48), 2},
                      LimitCase{"SevenCannotCreate",
                                std::vector<Attempt>(7, Attempt::kCannotCreate),
                                {48, 48, 48, 48, 48, 48, 16},
                                2},
                      LimitCase{"SixNotFoldersThenCannotCreate",
                                {Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kCannotCreate},
                                {48, 48, 48, 48, 48, 48, 16},
                                2},
                      LimitCase{"SevenNotFoldersThenCannotCreate",
                                {Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kCannotCreate},
                                {48, 48, 48, 48, 48, 48, 48, 16},
                                2},
                      LimitCase{"CannotCreateThenSevenNotFolders",
                                {Attempt::kCannotCreate, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kNotAFolder},
                                std::vector<int>(8, 48),
                                2},
                      LimitCase{"SevenNotFoldersThenUsable",
                                {Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kNotAFolder, Attempt::kNotAFolder,
                                 Attempt::kNotAFolder, Attempt::kUsable},
                                std::vector<int>(7, 48),
                                0},
                      LimitCase{"SixCannotCreateThenUsable",
                                {Attempt::kCannotCreate, Attempt::kCannotCreate,
                                 Attempt::kCannotCreate, Attempt::kCannotCreate,
                                 Attempt::kCannotCreate, Attempt::kCannotCreate, Attempt::kUsable},
                                std::vector<int>(6, 48),
                                0}),
    CaseName());

// ---- Normalisation of what was typed --------------------------------------------------

struct NormalisationCase {
  const char* name;
  const char* typed;
  const char* folder;  // where the payload lands
  // Creates `folder` before the run. For e:\TARGET this fixes the spelling E:\Target, which the
  // payload must then land in.
  bool folderExists;
};

class Normalisation : public DestinationTest,
                      public ::testing::WithParamInterface<NormalisationCase> {};

TEST_P(Normalisation, LandsInTheNormalisedFolder) {
  const NormalisationCase& c = GetParam();
  if (c.folderExists) box.Prefix().MakeFolder(c.folder);

  // The last "yes" answers the signature question checked below. Only the normalised folder is
  // writable, so a payload landing under the typed spelling would not pass.
  const Outcome out =
      box.Run(box.Answered({"yes", std::string("ok ") + c.typed, "yes"}), {box.Native(c.folder)});

  ExpectInstalled(out);
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  // The dialog reports the text as typed; normalising shows only in where the files land.
  EXPECT_EQ(dialogs[0]["accepted"], c.typed);
  const std::vector<Event> questions = out.Messages("Warning");
  ASSERT_EQ(questions.size(), 1u) << out.Log();
  EXPECT_EQ(questions[0]["text"], kSignatureQuestion);
  EXPECT_EQ(questions[0]["style"], std::to_string(kQuestionStyle));
  // Equality of the whole trees catches missing files as well as extra ones.
  EXPECT_EQ(ReadTree(box.Native(c.folder)), box.Payload());
}

// Blanks are replaced, not trimmed, so a trailing one becomes an underscore. Separators at the end
// are dropped. A text with no backslash or slash after the drive loses its name: E:x lands in
// E:\kelvo, just as E: does.
INSTANTIATE_TEST_SUITE_P(
    Scenario, Normalisation,
    ::testing::Values(
        NormalisationCase{"BlanksBecomeUnderscores", "E:\\New Folder", "E:\\New_Folder", false},
        NormalisationCase{"TabsBecomeUnderscores", "E:\\New\tFolder", "E:\\New_Folder", false},
        NormalisationCase{"TrailingBlank", "E:\\Target ", "E:\\Target_", false},
        NormalisationCase{"TrailingBackslash", "E:\\Target\\", "E:\\Target", false},
        NormalisationCase{"TrailingSlash", "E:\\Target/", "E:\\Target", false},
        NormalisationCase{"ForwardSlashes", "E:/Target", "E:\\Target", false},
        NormalisationCase{"NameBeyondAscii", "E:\\Größe Ziel", "E:\\Größe_Ziel", false},
        NormalisationCase{"OtherLetterCase", "e:\\TARGET", "E:\\Target", true},
        NormalisationCase{"BareDrive", "E:", "E:\\kelvo", false},
        NormalisationCase{"DriveRoot", "E:\\", "E:\\kelvo", false},
        NormalisationCase{"DriveRootWithSlash", "E:/", "E:\\kelvo", false},
        NormalisationCase{"DriveRelativeName", "E:x", "E:\\kelvo", false},
        NormalisationCase{"SystemDriveRelativeName", "C:x", "C:\\kelvo", false},
        NormalisationCase{"BareDriveWithExistingKelvo", "E:", "E:\\kelvo", true}),
    CaseName());

// Blanks are replaced in the destination only: a refused text comes back as it was typed.
TEST_F(DestinationTest, RefusedTextWithBlanksIsProposedAsTyped) {
  // The first answer fails because the folder above it is missing; the second sits directly under
  // the drive root and can be made.
  const Outcome out =
      box.Run(box.Answered({"yes", "ok E:\\Program Files\\Host", "ok E:\\Program Files", "yes"}),
              {box.Native("E:\\Program_Files")});

  ExpectInstalled(out);
  const std::vector<Event> refusals = Refusals(out);
  ASSERT_EQ(refusals.size(), 1u) << out.Log();
  // The caption shows the normalised path, while the next dialog proposes the typed one.
  EXPECT_EQ(refusals[0]["caption"], "E:\\Program_Files\\Host");
  EXPECT_EQ(refusals[0]["style"], "48");
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 2u) << out.Log();
  EXPECT_EQ(dialogs[1]["proposed"], "E:\\Program Files\\Host");
  EXPECT_EQ(ReadTree(box.Native("E:\\Program_Files")), box.Payload());
  EXPECT_FALSE(fs::exists(box.Native("E:\\Program Files")));
}

// ---- Places that are no destination ---------------------------------------------------

struct PlaceCase {
  const char* name;
  const char* typed;
  // The normalised path, which differs from `typed` only for bare drives: Q: is refused as
  // Q:\kelvo.
  const char* caption;
  bool kelvoIsAFile;
};

class UnusablePlaces : public DestinationTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(UnusablePlaces, AreRefusedAndAskedAgain) {
  const PlaceCase& c = GetParam();
  // Set up for every row, though only DriveWhoseFolderIsGone uses F:.
  box.Prefix().AddDanglingDrive('F');
  if (c.kelvoIsAFile) box.Prefix().WriteFile("E:\\kelvo", "a file named like the folder\n");

  // One refusal is below the limits, so the dialog must open again; "cancel" then ends the run.
  const Outcome out = box.Run(box.Answered({"yes", std::string("ok ") + c.typed, "cancel"}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  const std::vector<Event> refusals = Refusals(out);
  ASSERT_EQ(refusals.size(), 1u) << out.Log();
  EXPECT_EQ(refusals[0]["caption"], c.caption);
  EXPECT_EQ(refusals[0]["style"], "48");
  EXPECT_EQ(refusals[0]["answer"], "ok");
  const std::vector<Event> dialogs = out.Dialogs("destination");
  // Exit code 2 also follows from reaching a limit, so the second dialog and its answer are what
  // prove that the run was asked again and cancelled.
  ASSERT_EQ(dialogs.size(), 2u) << out.Log();
  EXPECT_EQ(dialogs[1]["proposed"], c.typed);
  EXPECT_EQ(dialogs[1]["answer"], "cancel");
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, UnusablePlaces,
    ::testing::Values(
        PlaceCase{"AFile", kOccupied, kOccupied, false},
        PlaceCase{"PathThroughAFile", "E:\\occupied.txt\\sub", "E:\\occupied.txt\\sub", false},
        PlaceCase{"MissingParent", "E:\\missing\\deeper", "E:\\missing\\deeper", false},
        PlaceCase{"DriveThatDoesNotExist", "Q:\\Host", "Q:\\Host", false},
        PlaceCase{"BareDriveThatDoesNotExist", "Q:", "Q:\\kelvo", false},
        PlaceCase{"DriveWhoseFolderIsGone", "F:\\Host", "F:\\Host", false},
        PlaceCase{"BareDriveWhoseKelvoIsAFile", "E:", "E:\\kelvo", true}),
    CaseName());

// ---- Texts at and beyond the length of a path -----------------------------------------

// A folder path on E: of exactly `length` characters, in parts short enough for any file
// system.
std::string LongFolder(std::size_t length) {
  std::string path = "E:\\";
  while (path.size() < length) {
    if (path.size() > 3) path += '\\';
    const std::size_t room = length - path.size();
    std::size_t part = std::min<std::size_t>(room, 100);
    // With one character left over, the next round would add only a separator and end the path in
    // a backslash. For 104, the first part shrinks from 100 to 98, leaving a separator and two
    // letters.
    if (room > part && room - part < 2) part -= 2;  // leave room for a separator and a letter
    path.append(part, 'd');
  }
  return path;
}

class LongTexts : public DestinationTest, public ::testing::WithParamInterface<std::size_t> {};

// A destination that fits gets every file that fits, and the rest reported, never cut.
TEST_P(LongTexts, ThatFitAreAcceptedWhole) {
  const std::string folder = LongFolder(GetParam());
  ASSERT_EQ(folder.size(), GetParam());
  box.Prefix().MakeFolder(folder);

  const Outcome out = box.Run(box.Answered({"yes", "ok " + folder, "yes"}), {box.Native(folder)});

  EXPECT_EQ(out.exitCode, 4) << out.Log();
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["accepted"], folder);
  EXPECT_FALSE(out.Of("copy-failed").empty()) << out.Log();
  EXPECT_TRUE(out.Messages("Congratulations").empty()) << out.Log();
  const std::vector<Event> messages = out.Of("message");
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back()["caption"], "Warning");
  EXPECT_TRUE(StartsWith(messages.back()["text"], kIncomplete)) << messages.back()["text"];
  const Tree payload = box.Payload();
  // Checks only what landed: each entry must sit at its payload path with equal content, so a
  // shortened name fails the lookup. Files left out are covered by the copy-failed events above.
  for (const auto& [path, entry] : ReadTree(box.Native(folder))) {
    const auto expected = payload.find(path);
    EXPECT_TRUE(expected != payload.end() && expected->second == entry)
        << path << " is not where the payload puts it";
  }
}

// 259 is the longest text the dialog takes; 255 leaves four characters below that, enough for a
// separator and a three-letter name.
INSTANTIATE_TEST_SUITE_P(Scenario, LongTexts, ::testing::Values(255u, 259u));

class OverlongTexts : public DestinationTest, public ::testing::WithParamInterface<std::size_t> {};

// The dialog takes at most 259 characters; a longer text must not become the folder its
// first 259 characters happen to name.
TEST_P(OverlongTexts, AreNotCutIntoAnotherFolder) {
  // The parent exists and is short enough that the first 259 characters name a folder that could
  // be made in it: 250, a separator and eight letters. Cutting the text would therefore show up as
  // that folder.
  const std::string parent = LongFolder(250);
  box.Prefix().MakeFolder(parent);
  const std::string typed = parent + "\\" + std::string(GetParam() - parent.size() - 1, 'n');
  ASSERT_EQ(typed.size(), GetParam());

  const Outcome out = box.Run(box.Answered({"yes", "ok " + typed}), {});

  EXPECT_EQ(out.exitCode, 2) << out.Log();
  EXPECT_FALSE(fs::exists(box.Native(typed.substr(0, 259))));
}

// 260 is one character too many, 300 well past the limit.
INSTANTIATE_TEST_SUITE_P(Scenario, OverlongTexts, ::testing::Values(260u, 300u));

}  // namespace
}  // namespace scenario
