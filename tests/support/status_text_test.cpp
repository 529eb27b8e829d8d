// Status text on the prompt line: the wide call on NT-family systems, the narrow
// conversion elsewhere, and the limits of both.
#include "support/status_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/common/faults.h"
#include "platform/common/window.h"
#include "res/resource.h"

namespace {

// Status texts are set on the prompt control of a dialog window and read back from it, with the
// platform id overridden to take the wide path (2) or the narrow one (1). This question is the
// control's starting text, and finding it again means that a new text was refused. The fixture
// resets the override after each test.
constexpr const char* kOldText =
    "This will install tolvan configurations and related files.  Do you want to continue?";

// An installer dialog window with its prompt line holding the question.
class StatusTextTest : public testing::Test {
 protected:
  void SetUp() override {
    prompt_ = platform::AddControl(dialog_.get(), IDC_PROMPT_LINE, kOldText);
  }
  void TearDown() override { platform::faults::Reset(); }

  std::string PromptText() const { return platform::ControlText(dialog_.get(), IDC_PROMPT_LINE); }

  // Member initialisers run before SetUp, so the window exists when the prompt control is added to
  // it.
  std::unique_ptr<platform::Window> dialog_ = platform::CreateDialogWindow(nullptr, nullptr);
  platform::HWND prompt_ = nullptr;
};

struct StatusCase {
  const char* name;
  int platformId;
  std::wstring text;
  std::string shown;
};

TEST_F(StatusTextTest, ShowsTheTextThroughTheCallOfItsPlatform) {
  // 1500 lies between the two limits: too long for the 1024 bytes of the narrow form, but short
  // enough for the 2047 characters of the status text buffer.
  const std::wstring longText(1500, L'x');
  const std::vector<StatusCase> cases = {
      {"NT family", 2, L"Copying files now.", "Copying files now."},
      {"outside the NT family", 1, L"Copying files now.", "Copying files now."},
      {"a text longer than the narrow buffer on NT", 2, longText, std::string(1500, 'x')},
      {"a narrow form that does not fit keeps the old text", 1, longText, kOldText},
      {"a narrow form of 1024 bytes, terminator included, fits", 1, std::wstring(1023, L'x'),
       std::string(1023, 'x')},
      {"a narrow form of 1025 bytes keeps the old text", 1, std::wstring(1024, L'x'), kOldText},
      {"the status text buffer cuts at 2047 characters on NT", 2, std::wstring(3000, L'y'),
       std::string(2047, 'y')},
      {"the cut text does not fit the narrow buffer either", 1, std::wstring(3000, L'y'), kOldText},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a row that expects the old text would find the text of the row before it.
    platform::SetWindowTextA(prompt_, kOldText);
    platform::faults::OverridePlatformId(c.platformId);
    // Two limits apply in turn on the narrow path: 3000 characters are first cut to 2047, and
    // those still need 2048 bytes, so the control keeps its old text.
    SetStatusTextFormat(prompt_, L"%ls", c.text.c_str());
    EXPECT_EQ(PromptText(), c.shown);
  }
}

TEST_F(StatusTextTest, FormatsItsArgumentsOnBothPaths) {
  for (int platformId : {1, 2}) {
    SCOPED_TRACE(platformId);
    platform::faults::OverridePlatformId(platformId);
    SetStatusTextFormat(prompt_, L"%ls %d of %u", L"Copying folder", 3, 12u);
    EXPECT_EQ(PromptText(), "Copying folder 3 of 12");
  }
}

TEST_F(StatusTextTest, SetsAWideTextAsItIs) {
  for (int platformId : {1, 2}) {
    SCOPED_TRACE(platformId);
    platform::faults::OverridePlatformId(platformId);
    SetStatusTextWide(prompt_, L"Determining destination folder.");
    // The text's 31 characters and terminator fit the narrow buffer, so both paths give the same
    // result.
    EXPECT_EQ(PromptText(), "Determining destination folder.");
  }
}

}  // namespace
