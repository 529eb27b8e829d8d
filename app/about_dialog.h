// The About box (template 100): the program's name, version and revision date.
#pragma once

#include "platform/framework.h"

// Everything it shows comes from its template; it has no handlers of its own.
class AboutDialog : public platform::CDialog {
 public:
  AboutDialog();
};
