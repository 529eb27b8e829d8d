// The message boxes: their exact styles, texts and captions, AskYesNo's results, and the
// wide box's narrow fallback.
#include "support/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/faults.h"
#include "recording_interface.h"
#include "support/wide_text.h"

namespace {

using support_tests::RecordingInterface;
using support_tests::ShownBox;

// Message functions are called against a RecordingInterface, which stores what each box receives
// and hands back a queued answer. The fixture installs one recorder per test, and the loops
// install a new one per row, so that box counts start at zero and no answer carries over. Tests of
// the wide message also override the platform id, 2 for the NT family and 1 for outside it, to
// choose between the wide and the narrow path. TearDown then puts back both the default interface
// and the fault settings, which would otherwise reach later tests.
class MessagesTest : public testing::Test {
 protected:
  void TearDown() override {
    platform::UseInterface(nullptr);
    platform::faults::Reset();
  }

  // The platform owns the recorder, so this reference holds only while that recorder stays
  // installed. A test that calls UseRecordingInterface again has to use the reference returned by
  // that call.
  RecordingInterface& interface_ = support_tests::UseRecordingInterface();
};

// The narrow text of an ASCII wide text.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST_F(MessagesTest, InfoMessageIsForegroundAndTaskModal) {
  ShowInfoMessage("Congratulations", 64, "Installation is complete.");
  ShowInfoMessage("Warning", 48, "%d files could not be copied, the first: %s", 2, "C:\\a\\b");
  ASSERT_EQ(interface_.Boxes().size(), 2u);
  EXPECT_EQ(interface_.Boxes()[0].caption, "Congratulations");
  EXPECT_EQ(interface_.Boxes()[0].text, "Installation is complete.");
  // The caller's 64 is kept and two more bits are added, 73792 in all.
  EXPECT_EQ(interface_.Boxes()[0].style, 64u | 65536u | 8192u);
  EXPECT_EQ(interface_.Boxes()[1].text, "2 files could not be copied, the first: C:\\a\\b");
  EXPECT_EQ(interface_.Boxes()[1].style, 48u | 65536u | 8192u);
}

// The buffer holds the format's length and 1024 bytes, terminator included.
TEST_F(MessagesTest, InfoMessageCutsItsTextAtItsBuffer) {
  const std::string format = "%s";
  ShowInfoMessage("Warning", 48, "%s", std::string(3000, 'p').c_str());
  ASSERT_EQ(interface_.Boxes().size(), 1u);
  // "%s" has 2 characters, so the buffer is 2 + 1024 = 1026 bytes: 1025 of the 3000 letters and
  // the terminator.
  EXPECT_EQ(interface_.Boxes()[0].text, std::string(format.size() + 1023, 'p'));
}

// The outcome is what the recorder returns for the box, and result is what AskYesNo must make of
// it. Only IDYES becomes 1; a refusal, a cancelled box and the 0 of a failed box all become 0.
struct YesNoCase {
  const char* name;
  platform::Outcome outcome;
  int result;
};

TEST_F(MessagesTest, AskYesNoIsOneExactlyForYes) {
  const std::vector<YesNoCase> cases = {
      {"yes", {platform::IDYES, true}, 1},
      {"no", {platform::IDNO, true}, 0},
      {"closed another way", {platform::IDCANCEL, true}, 0},
      {"a failed box", {0, true}, 0},
      {"no answer left", {platform::IDNO, false}, 0},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingInterface& interface = support_tests::UseRecordingInterface();
    interface.Answer({c.outcome});
    EXPECT_EQ(AskYesNo("Warning", 48, "Do you want to %s?", "continue"), c.result);
    ASSERT_EQ(interface.Boxes().size(), 1u);
    EXPECT_EQ(interface.Boxes()[0].caption, "Warning");
    EXPECT_EQ(interface.Boxes()[0].text, "Do you want to continue?");
    // The question adds 4 to the bits that ShowInfoMessage adds as well; the caller's 48 stays in
    // place.
    EXPECT_EQ(interface.Boxes()[0].style, 48u | 4u | 65536u | 8192u);
  }
}

TEST_F(MessagesTest, AskYesNoCutsItsTextAt2047Characters) {
  AskYesNo("Warning", 48, "%s", std::string(5000, 'q').c_str());
  ASSERT_EQ(interface_.Boxes().size(), 1u);
  // With the terminator this is 2048 bytes, more room than the 1026 that ShowInfoMessage has for
  // the same format.
  EXPECT_EQ(interface_.Boxes()[0].text, std::string(2047, 'q'));
}

// Caption and argument go in wide, while the expected texts are narrow, because the recorder
// receives UTF-8 on either path. One comparison therefore serves both platform ids.
struct WideCase {
  const char* name;
  int platformId;
  std::wstring caption;
  std::wstring argument;  // formatted with L"%ls"
  std::string text;
  std::string shownCaption;
};

TEST_F(MessagesTest, TaskModalWideMessageOnBothPaths) {
  // The text buffer holds the format's 3 characters and 512 more, terminator included.
  const std::wstring longArgument(600, L'w');
  // 1100 characters exceed the 1024 bytes of the narrow caption, which then comes out empty rather
  // than cut, while the wide path shows them all. The text behaves differently: both paths cut it
  // to 3 + 512 - 1 = 514 characters.
  const std::wstring longCaption(1100, L'c');
  const std::vector<WideCase> cases = {
      {"NT family", 2, L"Fatal Error", L"Failure", "Failure", "Fatal Error"},
      {"outside the NT family", 1, L"Fatal Error", L"Failure", "Failure", "Fatal Error"},
      {"a long text is cut at its buffer, NT", 2, L"Fatal Error", longArgument,
       std::string(514, 'w'), "Fatal Error"},
      {"a long text is cut at its buffer, narrow", 1, L"Fatal Error", longArgument,
       std::string(514, 'w'), "Fatal Error"},
      {"a long caption, NT", 2, longCaption, L"Failure", "Failure", Ascii(longCaption)},
      {"a caption that does not fit 1024 bytes is shown empty", 1, longCaption, L"Failure",
       "Failure", ""},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingInterface& interface = support_tests::UseRecordingInterface();
    platform::faults::OverridePlatformId(c.platformId);
    const int result = ShowTaskModalWideMessage(c.caption.c_str(), L"%ls", c.argument.c_str());
    // No answer is queued, so the recorder gives its default IDOK, which the function passes on.
    EXPECT_EQ(result, platform::IDOK);
    ASSERT_EQ(interface.Boxes().size(), 1u);
    EXPECT_EQ(interface.Boxes()[0].text, c.text);
    EXPECT_EQ(interface.Boxes()[0].caption, c.shownCaption);
    // Unlike the two narrow functions, this one does not add 65536.
    EXPECT_EQ(interface.Boxes()[0].style, 8192u);
  }
}

TEST_F(MessagesTest, WideMessageFormatsFiguresAndReturnsTheAnswer) {
  for (int platformId : {1, 2}) {
    SCOPED_TRACE(platformId);
    RecordingInterface& interface = support_tests::UseRecordingInterface();
    interface.Answer({{platform::IDCANCEL, true}});
    platform::faults::OverridePlatformId(platformId);
    // The largest 32-bit unsigned value shows that the figure is formatted as unsigned; read as
    // signed it would appear as -1.
    EXPECT_EQ(ShowTaskModalWideMessage(L"Fatal Error", L"Failure while allocating memory: %u bytes",
                                       4294967295u),
              platform::IDCANCEL);
    ASSERT_EQ(interface.Boxes().size(), 1u);
    EXPECT_EQ(interface.Boxes()[0].text, "Failure while allocating memory: 4294967295 bytes");
  }
}

// Where the system code page takes more than one byte for a character, the narrow form of
// a wide message can outgrow the (format length + 1024) bytes it is allowed: such a box is
// not shown at all outside the NT family, and the result is 0.
TEST_F(MessagesTest, NarrowFormThatDoesNotFitIsNotShown) {
  char probe[8];
  // A result of 3 means two bytes for the character and one for the terminator. The sizes below
  // count on two bytes per character, so under any other code page the rows would not meet the
  // limit.
  if (NarrowFromWide(L"\u00e9", probe, sizeof probe) != 3) {
    GTEST_SKIP() << "the system code page holds \u00e9 in one byte";
  }
  struct Case {
    std::size_t characters;
    int platformId;
    bool shown;
  };
  // 513 two-byte characters and the terminator are 1027 bytes: exactly the room.
  const std::vector<Case> cases = {{513, 1, true}, {514, 1, false}, {514, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.characters << " characters, platform " << c.platformId);
    RecordingInterface& interface = support_tests::UseRecordingInterface();
    platform::faults::OverridePlatformId(c.platformId);
    // The room is 3 + 1024 = 1027 bytes. 514 characters need 1029 and do not fit, though they are
    // exactly what the wide text buffer lets through, so the refusal comes from the narrowing and
    // not from an earlier cut.
    const std::wstring argument(c.characters, L'\u00e9');
    const int result = ShowTaskModalWideMessage(L"Fatal Error", L"%ls", argument.c_str());
    EXPECT_EQ(interface.Boxes().size(), c.shown ? 1u : 0u);
    // IDOK comes from the recorder, so 0 tells the caller that no box was shown.
    EXPECT_EQ(result, c.shown ? platform::IDOK : 0);
  }
}

}  // namespace
