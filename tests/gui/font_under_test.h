// The font a run of the window suites draws its dialogs in, as the test's environment names
// it (TCI_TEST_FONT_FAMILY, _FILE, _PACKAGE): one run a font the dialog font may resolve to.
#pragma once

#include <string>

namespace gui {

// The family the run is drawn in; empty when the run takes the machine's own fonts.
std::string FontUnderTest();

// Why the run cannot be made: the font's file, where Debian installs it, is missing (with
// the package that brings it). Empty when it is there, or when no font is named.
std::string MissingFontUnderTest();

}  // namespace gui
