// The Windows rule for the dots and blanks that end the components of a path a user gives.
#include "support/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DropTrailingDotsAndBlanks, GoFromEveryComponentButOneOfDotsAlone) {
  struct Case {
    const char* given;
    const char* dropped;
  } const cases[] = {
      {"C:\\Host..", "C:\\Host"},
      {"C:\\Host. . ", "C:\\Host"},
      {"C:\\Host.\\rp..\\file.txt .", "C:\\Host\\rp\\file.txt"},
      {"C:/Host./rp", "C:/Host/rp"},
      {"C:\\Host..\\", "C:\\Host\\"},
      {"C:.", "C:"},
      // Dots alone are kept, "." and ".." as much as longer runs; a blank makes a name.
      {"C:\\Host\\..", "C:\\Host\\.."},
      {"C:\\Host\\.\\rp", "C:\\Host\\.\\rp"},
      {"C:\\...\\rp", "C:\\...\\rp"},
      {"C:\\Host\\.. ", "C:\\Host\\"},
      // Dots and blanks within a name, or first in it, stay.
      {"C:\\my host.d\\ .cfg", "C:\\my host.d\\ .cfg"},
      {"C:\\.hidden", "C:\\.hidden"},
      // Separators are left as they are, doubled or last.
      {"C:\\\\Host.\\\\", "C:\\\\Host\\\\"},
      {"\\\\server.\\share.", "\\\\server\\share"},
      {"/home/me/Host..", "/home/me/Host"},
      {"", ""},
      {".", "."},
      {" ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("given: \"") + c.given + "\"");
    Path path = {};
    std::strcpy(path, c.given);
    DropTrailingDotsAndBlanks(path);
    EXPECT_STREQ(path, c.dropped);
  }
}

}  // namespace
