/*
 * Turns environment variables into the family a run is drawn in and the reason to skip it, read
 * anew on each call.
 */
#include "tests/gui/font_under_test.h"

#include <cstdlib>
#include <filesystem>

namespace gui {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as an empty one, since a std::string must not be built from null.
  return value != nullptr ? value : "";
}

}  // namespace

std::string FontUnderTest() { return Environment("TCI_TEST_FONT_FAMILY"); }

std::string MissingFontUnderTest() {
  const std::string file = Environment("TCI_TEST_FONT_FILE");
  if (FontUnderTest().empty() || std::filesystem::is_regular_file(file)) return "";
  return FontUnderTest() + " is not installed: " + file + " is missing (Debian package " +
         Environment("TCI_TEST_FONT_PACKAGE") + ")";
}

}  // namespace gui
