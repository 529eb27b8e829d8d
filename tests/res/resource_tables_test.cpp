// The generated tables hold the dialogs as the program lays them out: every control of the
// three templates with its id, kind, place, size and text; the captions, sizes, fonts and
// window styles; and the About entry's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "res/dialog_templates.h"
#include "res/resource.h"
#include "res/strings.h"
#include "res/tools/win32_names.h"

namespace {

using resources::ControlKind;
using resources::DialogTemplate;

// An id of -1 marks a control without an id of its own, and iconId is 0 for everything but an
// icon. A control without text has "" here, not null.
struct ExpectedControl {
  int id;
  ControlKind kind;
  const char* text;
  unsigned iconId;
  int x, y, width, height;
  std::uint32_t styleBits;  // bits that must be set
};

// styleBits lists bits that must be present and lets others pass, while exStyle has to match
// exactly, so 0 means no extended style at all.
struct ExpectedDialog {
  unsigned id;
  const char* caption;
  int width, height;
  std::uint32_t styleBits;
  std::uint32_t exStyle;
  std::vector<ExpectedControl> controls;
};

// The list is built on the first call and lives until the program ends, so the reference stays
// valid for every caller. Control ids are written as plain numbers, so a control that is
// renumbered fails here even if its name in resource.h moves along with it. The order of the
// controls matters, as the test compares them by index.
const std::vector<ExpectedDialog>& Expected() {
  static const std::vector<ExpectedDialog> dialogs = {
      {IDD_INSTALLER_DIALOG,
       "Tolvan Configuration Installer",
       366,
       90,
       rc::DS_SHELLFONT | rc::DS_MODALFRAME | rc::WS_POPUP | rc::WS_VISIBLE | rc::WS_CAPTION |
           rc::WS_SYSMENU,
       rc::WS_EX_APPWINDOW,
       {
           {1, ControlKind::DefaultButton, "Yes", 0, 309, 7, 50, 16, rc::BS_DEFPUSHBUTTON},
           {2, ControlKind::Button, "Cancel", 0, 309, 25, 50, 16, 0},
           {1000, ControlKind::Text,
            "This will install tolvan configurations and related files.  Do you want to "
            "continue?",
            0, 7, 7, 292, 12, 0},
           {1001, ControlKind::Text, "", 0, 7, 55, 352, 28, rc::SS_SUNKEN},
       }},
      {IDD_ABOUTBOX,
       "About tolvanConfigInstaller",
       235,
       55,
       rc::DS_SETFONT | rc::DS_MODALFRAME | rc::WS_POPUP | rc::WS_CAPTION | rc::WS_SYSMENU,
       0,
       {
           {-1, ControlKind::Icon, "", 128, 11, 17, 21, 20, rc::SS_ICON},
           {-1, ControlKind::Text, "tolvanConfigInstaller Version 1.0", 0, 40, 10, 119, 8,
            rc::SS_NOPREFIX},
           {-1, ControlKind::Text, "Revision Date:  April 9, 2003", 0, 40, 25, 119, 8, 0},
           {1, ControlKind::DefaultButton, "OK", 0, 178, 7, 50, 16, rc::BS_DEFPUSHBUTTON},
       }},
      {IDD_DESTINATION,
       "Destination for this installation",
       240,
       77,
       rc::DS_SETFONT | rc::DS_MODALFRAME | rc::WS_POPUP | rc::WS_CAPTION | rc::WS_SYSMENU,
       0,
       {
           {1, ControlKind::DefaultButton, "OK", 0, 132, 56, 50, 14, rc::BS_DEFPUSHBUTTON},
           {2, ControlKind::Button, "Cancel", 0, 183, 56, 50, 14, 0},
           {1007, ControlKind::Edit, "", 0, 7, 7, 226, 18,
            rc::WS_BORDER | rc::ES_AUTOHSCROLL | rc::WS_TABSTOP},
           {1013, ControlKind::Text, "Static", 0, 7, 31, 225, 15, 0},
       }},
  };
  return dialogs;
}

TEST(ResourceTables, EveryDialogHoldsItsControlsInOrder) {
  for (const ExpectedDialog& expected : Expected()) {
    SCOPED_TRACE("dialog " + std::to_string(expected.id));
    const DialogTemplate* dialog = resources::FindDialog(expected.id);
    // Fatal, because everything after it reads through the pointer.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, expected.id);
    // STREQ compares the characters. EXPECT_EQ on two char pointers would compare addresses
    // instead.
    EXPECT_STREQ(dialog->caption, expected.caption);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);
    EXPECT_EQ(dialog->width, expected.width);
    EXPECT_EQ(dialog->height, expected.height);
    EXPECT_STREQ(dialog->fontName, "MS Shell Dlg");
    EXPECT_EQ(dialog->fontPointSize, 8);
    // Masking first means that further bits do not fail the check: a style of 0x7 passes for
    // expected bits 0x5, since 0x7 & 0x5 is 0x5, but 0x3 gives 0x1 and fails.
    EXPECT_EQ(dialog->style & expected.styleBits, expected.styleBits);
    EXPECT_EQ(dialog->exStyle, expected.exStyle);
    // The count must agree before the loop runs, as the loop indexes the table by the expected
    // number of controls. It also catches a control that the table has in excess.
    ASSERT_EQ(dialog->controlCount, expected.controls.size());
    for (std::size_t index = 0; index < expected.controls.size(); ++index) {
      const ExpectedControl& want = expected.controls[index];
      const resources::ControlTemplate& have = dialog->controls[index];
      // This adds to the dialog's trace above, so a failure names the dialog, the control's index
      // and its text.
      SCOPED_TRACE("control " + std::to_string(index) + " (" + want.text + ")");
      EXPECT_EQ(have.id, want.id);
      EXPECT_EQ(have.kind, want.kind);
      EXPECT_STREQ(have.text, want.text);
      EXPECT_EQ(have.iconId, want.iconId);
      EXPECT_EQ(have.x, want.x);
      EXPECT_EQ(have.y, want.y);
      EXPECT_EQ(have.width, want.width);
      EXPECT_EQ(have.height, want.height);
      EXPECT_EQ(have.style & want.styleBits, want.styleBits);
      // Both bits are required of every control, so they are not repeated in the styleBits of each
      // row.
      EXPECT_EQ(have.style & (rc::WS_CHILD | rc::WS_VISIBLE), rc::WS_CHILD | rc::WS_VISIBLE);
    }
  }
}

// Only the installer dialog is shown as it is created and asks for the shell font; the
// other two are plain modal dialogs.
TEST(ResourceTables, OnlyTheInstallerDialogIsVisibleAtOnceAndUsesTheShellFont) {
  // The masked comparison in the test above cannot see a bit that is set in excess, so the absence
  // of these two is checked here. DS_SHELLFONT is DS_SETFONT together with DS_FIXEDSYS, and both
  // dialogs do have DS_SETFONT; the FIXEDSYS bit alone tells the shell font apart.
  for (const unsigned id : {IDD_ABOUTBOX, IDD_DESTINATION}) {
    const DialogTemplate* dialog = resources::FindDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->style & rc::WS_VISIBLE, 0u) << id;
    EXPECT_EQ(dialog->style & rc::DS_FIXEDSYS, 0u) << id;
  }
}

TEST(ResourceTables, UnknownNumbersFindNothing) {
  // None of these numbers belongs to a template, and 0 and 65535 are the ends of the 16-bit range.
  // Callers can rely on null for an unknown number.
  for (const unsigned id : {0u, 101u, 133u, 65535u}) {
    EXPECT_EQ(resources::FindDialog(id), nullptr) << id;
  }
  // 100 and 102 are the neighbours of string 101, so the lookup has to match the number exactly
  // and not settle for the nearest entry.
  for (const unsigned id : {0u, 100u, 102u, 65535u}) {
    EXPECT_EQ(resources::FindString(id), nullptr) << id;
  }
}

// The ampersand is part of the stored text: in a Windows menu it marks the letter after it as the
// access key, so the table must keep it as it is.
TEST(ResourceTables, TheAboutEntryTextIsString101) {
  ASSERT_NE(resources::FindString(IDS_ABOUTBOX), nullptr);
  EXPECT_STREQ(resources::FindString(IDS_ABOUTBOX), "&About tolvanConfigInstaller...");
}

}  // namespace
