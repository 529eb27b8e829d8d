// The destination dialog on its own: what it shows when it opens and what its buttons
// leave in its members, seen through a backend that looks at the dialog's window.
#include "install/destination_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/common/interface_backend.h"
#include "platform/common/window.h"
#include "res/resource.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

// What the dialog's window held right after its initialisation.
struct Opened {
  // Neither 0 nor 1, so a value read from an initialised dialog can be told from one that was
  // never noted.
  int accepted = -1;
  platform::HICON smallIcon = nullptr;
  platform::HICON bigIcon = nullptr;
  std::string text;
  std::string label;
};

// Initialises the dialog, notes what it shows, then lets the test act on it.
class InspectingInterface final : public platform::InterfaceBackend {
 public:
  // `opened` is held by reference and belongs to the fixture, so the notes remain readable after
  // DoModal() returns and must outlive this interface.
  InspectingInterface(Opened& opened, std::function<void(destination&)> act)
      : opened_(opened), act_(std::move(act)) {}

  bool IsScripted() const override { return true; }
  platform::Outcome ShowMessage(const std::string&, const std::string&, platform::UINT) override {
    return {platform::IDOK, true};
  }
  // Stands in for the modal loop. The window is read after the initialisation and before `act`
  // presses anything, because a button changes the members; the result is read last, once a button
  // has set it.
  platform::Outcome RunModal(platform::CDialog& dialog) override {
    dialog.InitialiseForBackend();
    // The cast is not checked at run time, so no other kind of dialog may be run through this
    // interface.
    auto& chosen = static_cast<destination&>(dialog);
    const platform::HWND window = dialog.GetSafeHwnd();
    opened_ = {chosen.accepted, window->smallIcon, window->bigIcon,
               platform::ControlText(window, IDC_DESTINATION_PATH),
               platform::ControlText(window, IDC_DESTINATION_LABEL)};
    act_(chosen);
    return {dialog.Result(), true};
  }

 private:
  Opened& opened_;
  std::function<void(destination&)> act_;
};

class DestinationDialog : public ::testing::Test {
 protected:
  // Removes the interface while opened_, which it refers to, still exists; the members are
  // destroyed after this body.
  ~DestinationDialog() override { platform::UseInterface(nullptr); }

  // Runs `dialog` once, `act` pressing its buttons.
  platform::INT_PTR Run(destination& dialog, std::function<void(destination&)> act) {
    // Each run gets a new interface that overwrites opened_, while the dialog object may be used
    // again and carries its members over to the next run.
    platform::UseInterface(std::make_unique<InspectingInterface>(opened_, std::move(act)));
    return dialog.DoModal();
  }

  // Changes the edit box alone. The dialog's path stays as it was until OnCommand(IDOK) takes the
  // text over.
  static void Type(destination& dialog, const char* text) {
    platform::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DESTINATION_PATH, text);
  }

  fixtures::SandboxPrefix sandbox_;
  Opened opened_;
};

TEST_F(DestinationDialog, OpensWithTheApplicationIconThePathAndTheRecommendedLabel) {
  destination dialog;
  std::strcpy(dialog.path, "D:\\Some where");
  // A leftover from an earlier acceptance: opening the dialog must set it back to 0, or a
  // cancelled dialog would look accepted.
  dialog.accepted = 1;

  EXPECT_EQ(Run(dialog, [](destination& shown) { shown.OnCommand(platform::IDCANCEL); }),
            platform::IDCANCEL);

  EXPECT_EQ(opened_.accepted, 0);
  ASSERT_NE(opened_.smallIcon, nullptr);
  EXPECT_EQ(opened_.smallIcon->resourceId, static_cast<platform::UINT>(IDR_MAINFRAME));
  // The dialog sets the small icon and no big one.
  EXPECT_EQ(opened_.bigIcon, nullptr);
  EXPECT_EQ(opened_.text, "D:\\Some where");
  EXPECT_EQ(opened_.label, "Recommended location");
  EXPECT_EQ(dialog.accepted, 0);
  // Cancel leaves the path as it was before the dialog opened.
  EXPECT_STREQ(dialog.path, "D:\\Some where");
}

TEST_F(DestinationDialog, TheLabelFollowsTheRegistrationOnly) {
  sandbox_.MakeInstallation("C:\\Registered");
  sandbox_.Register("C:\\Registered");
  destination dialog;
  // Deliberately not the registered folder: the label tells that a registration exists, not that
  // the path shown is the registered one.
  std::strcpy(dialog.path, "C:\\elsewhere");

  Run(dialog, [](destination& shown) { shown.OnCommand(platform::IDCANCEL); });

  EXPECT_EQ(opened_.label, "Previous installation was found here");
  EXPECT_EQ(opened_.text, "C:\\elsewhere");
}

TEST_F(DestinationDialog, OkTakesTheTextLeftInTheEditBox) {
  destination dialog;
  std::strcpy(dialog.path, "C:\\kelvo");

  EXPECT_EQ(Run(dialog,
                [](destination& shown) {
                  // The tab and the trailing blank must come through unchanged. Turning them into
                  // underscores is left to DetermineDestination(), so the dialog can propose again
                  // what was typed.
                  Type(shown, "E:\\new\tplace ");
                  shown.OnCommand(platform::IDOK);
                }),
            platform::IDOK);

  EXPECT_EQ(dialog.accepted, 1);
  EXPECT_STREQ(dialog.path, "E:\\new\tplace ");
  EXPECT_TRUE(dialog.overlongText.empty());
}

TEST_F(DestinationDialog, OkKeepsATextTooLongForThePathWholeAndApart) {
  destination dialog;
  std::strcpy(dialog.path, "C:\\kelvo");
  // 403 characters, more than the path can hold.
  const std::string typed = "C:\\" + std::string(400, 'z');

  Run(dialog, [&typed](destination& shown) {
    Type(shown, typed.c_str());
    shown.OnCommand(platform::IDOK);
  });

  // The dialog counts as accepted even though the path still holds the old text. A caller has to
  // look at overlongText to know which of the two was entered.
  EXPECT_EQ(dialog.accepted, 1);
  EXPECT_STREQ(dialog.path, "C:\\kelvo");
  EXPECT_EQ(dialog.overlongText, typed);

  // A text that fits again clears what was kept apart.
  Run(dialog, [](destination& shown) {
    Type(shown, "C:\\short");
    shown.OnCommand(platform::IDOK);
  });
  // The first run left accepted at 1, so the 0 noted here comes from the second opening. The text
  // shown is the last one that fitted, not the overlong one.
  EXPECT_EQ(opened_.accepted, 0);
  EXPECT_EQ(opened_.text, "C:\\kelvo");
  EXPECT_STREQ(dialog.path, "C:\\short");
  EXPECT_TRUE(dialog.overlongText.empty());
}

}  // namespace
