// DoModal builds a dialog's controls from its template before the dialog is initialised:
// every control with an id, in the template's order, with its initial text, under the
// scripted backend that has no display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/scripted_interface.h"
#include "platform/common/window.h"
#include "platform/framework.h"
#include "platform/ui.h"
#include "res/dialog_templates.h"
#include "res/resource.h"
#include "tests/platform/ui_test_support.h"

namespace {

using Controls = std::vector<std::pair<int, std::string>>;

// Notes, when it is initialised, the controls its window holds, and what GetDlgItem finds
// for the prompt and status lines.
class RecordingDialog : public platform::CDialog {
 public:
  using CDialog::CDialog;

  platform::BOOL OnInitDialog() override {
    const platform::BOOL result = CDialog::OnInitDialog();
    for (const std::unique_ptr<platform::Window>& child : GetSafeHwnd()->children) {
      controls.emplace_back(child->id, child->text);
    }
    for (const int id : {IDC_PROMPT_LINE, IDC_STATUS_LINE}) {
      const platform::HWND control = platform::GetDlgItem(GetSafeHwnd(), id);
      found.emplace_back(id, control->text);
    }
    childrenAfterLookups = GetSafeHwnd()->children.size();
    return result;
  }

  Controls controls;
  Controls found;
  std::size_t childrenAfterLookups = 0;
};

class DialogControls : public testing::Test {
 protected:
  ui_testing::InterfaceInUse scripted_{std::make_unique<platform::ScriptedInterface>()};
};

// The controls with an id of template `id`, as the generated table holds them.
Controls TemplateControls(unsigned id) {
  Controls controls;
  const resources::DialogTemplate* dialog = resources::FindDialog(id);
  for (std::size_t index = 0; dialog != nullptr && index < dialog->controlCount; ++index) {
    if (dialog->controls[index].id != -1) {
      controls.emplace_back(dialog->controls[index].id, dialog->controls[index].text);
    }
  }
  return controls;
}

TEST_F(DialogControls, EveryTemplatedControlExistsWithItsTextWhenTheDialogStarts) {
  const std::vector<std::pair<unsigned, Controls>> cases = {
      {IDD_INSTALLER_DIALOG,
       {{1, "Yes"},
        {2, "Cancel"},
        {IDC_PROMPT_LINE,
         "This will install tolvan configurations and related files.  Do you want to "
         "continue?"},
        {IDC_STATUS_LINE, ""}}},
      {IDD_DESTINATION,
       {{1, "OK"}, {2, "Cancel"}, {IDC_DESTINATION_PATH, ""}, {IDC_DESTINATION_LABEL, "Static"}}},
      // The About box's icon and texts have no id; only its button is a control to find.
      {IDD_ABOUTBOX, {{1, "OK"}}},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id);
    ASSERT_EQ(TemplateControls(id), expected);
    RecordingDialog dialog(id);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(dialog.controls, expected);
  }
}

// The prompt and status lines are there before anything sets them, with the template's
// texts, and looking them up makes no new control.
TEST_F(DialogControls, ThePromptAndStatusLinesAreFoundWithTheTemplatesTexts) {
  RecordingDialog installer(IDD_INSTALLER_DIALOG);
  installer.DoModal();
  const Controls expected = {
      {IDC_PROMPT_LINE,
       "This will install tolvan configurations and related files.  Do you want to continue?"},
      {IDC_STATUS_LINE, ""}};
  EXPECT_EQ(installer.found, expected);
  EXPECT_EQ(installer.childrenAfterLookups, installer.controls.size());
}

// A dialog run again gets a fresh window with the template's texts, not what the last run
// left in its controls.
TEST_F(DialogControls, ARunAgainStartsFromTheTemplateTexts) {
  class Changing : public RecordingDialog {
   public:
    using RecordingDialog::RecordingDialog;
    platform::BOOL OnInitDialog() override {
      controls.clear();
      found.clear();
      const platform::BOOL result = RecordingDialog::OnInitDialog();
      platform::SetDlgItemTextA(GetSafeHwnd(), IDC_DESTINATION_LABEL, "changed");
      return result;
    }
  };
  Changing dialog(IDD_DESTINATION);
  dialog.DoModal();
  dialog.DoModal();
  ASSERT_EQ(dialog.controls.size(), 4u);
  EXPECT_EQ(dialog.controls[3], (std::pair<int, std::string>{IDC_DESTINATION_LABEL, "Static"}));
}

TEST_F(DialogControls, ANumberWithoutTemplateGivesAWindowWithoutControls) {
  RecordingDialog dialog(999);
  dialog.DoModal();
  EXPECT_TRUE(dialog.controls.empty());
}

}  // namespace
