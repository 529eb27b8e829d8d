// The destination dialog (template 131): proposes a folder in its edit box, says whether
// it comes from a registered installation, and hands back what the user left there.
#pragma once

#include <string>

#include "platform/framework.h"
#include "support/path.h"

// The class keeps its lower-case name, the name the dialog goes by everywhere.
class destination : public platform::CDialog {
 public:
  // A dialog with no parent; the framework makes the application's main window its owner.
  destination();

  // Sets the small icon, clears accepted, shows path in the edit box 1007 and sets the
  // label 1013 after the WIN.INI registration.
  platform::BOOL OnInitDialog() override;
  // Takes the whole text of the edit box. When it fits in path (259 characters at most),
  // path receives it and overlongText is emptied; otherwise path is left as it was and
  // overlongText holds the text, so that it is never cut into another path. Then sets
  // accepted and ends the dialog with OK.
  void OnOK() override;

  // On entry the text shown in the edit box; on acceptance the text the user left there.
  char path[platform::MAX_PATH] = {};
  // 0 while the dialog runs, 1 once it was closed with OK.
  int accepted = 0;
  // The text left in the edit box when it was too long for path; empty when it fit.
  std::string overlongText;
};
