// The Windows path and name rules, from tables, on both builds: which paths are full (what
// --dir takes), parents and roots, the endings Win32 drops, device names, and letter case
// and listing order as measured from Wine 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/path_rules.h"
#include "platform/system.h"

namespace {
using platform::PathStyle;

struct FullPathCase {
  const char* name;
  std::string path;
  bool fullOnWindows;
  bool fullOverPosix;
};

void PrintTo(const FullPathCase& c, std::ostream* out) { *out << c.name; }

const FullPathCase kCases[] = {
    {"DriveAndBackslash", "C:\\x", true, true},
    {"DriveAndSlash", "C:/x", true, true},
    {"DriveRoot", "d:\\", true, true},
    {"BareDrive", "C:", true, true},
    {"LowerCaseDrive", "e:\\Host", true, true},
    {"Unc", "\\\\server\\share\\Host", true, true},
    {"UncWithSlashes", "//server/share", true, true},
    {"NativeAbsolute", "/home/me/Host", false, true},
    {"NativeRoot", "/", false, true},
    {"PlainName", "Host", false, false},
    {"DotBackslash", ".\\Host", false, false},
    {"DotSlash", "./Host", false, false},
    {"DotDot", "..\\Host", false, false},
    {"CurrentDriveRoot", "\\Host", false, false},
    {"DriveRelative", "C:Host", false, false},
    {"DigitBeforeColon", "1:\\Host", false, false},
    {"TwoSeparatorsAlone", "\\\\", false, false},
    {"ThreeBackslashes", "\\\\\\Host", false, false},
    {"LeadingBlank", " C:\\Host", false, false},
    {"Empty", "", false, false},
};

class FullPath : public testing::TestWithParam<FullPathCase> {};

TEST_P(FullPath, IsToldInEachStyle) {
  const FullPathCase& c = GetParam();
  EXPECT_EQ(platform::IsFullPath(c.path, PathStyle::Windows), c.fullOnWindows) << c.path;
  EXPECT_EQ(platform::IsFullPath(c.path, PathStyle::WindowsOverPosix), c.fullOverPosix) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Table, FullPath, testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The style each build reads paths in: a native absolute path only where there are native
// paths beside the Windows ones.
TEST(SystemPathStyle, IsTheBuilds) {
#ifdef _WIN32
  EXPECT_EQ(platform::SystemPathStyle(), PathStyle::Windows);
#else
  EXPECT_EQ(platform::SystemPathStyle(), PathStyle::WindowsOverPosix);
#endif
}

// ---- Parents, roots and names ---------------------------------------------------------

TEST(ParentOf, KeepsTheRootsSeparator) {
  struct Case {
    const char* path;
    const char* parent;
    const char* name;
  } const cases[] = {
      {"C:\\kelvo", "C:\\", "kelvo"},
      {"C:\\a\\b", "C:\\a", "b"},
      {"C:/a/b", "C:/a", "b"},
      {"C:\\a\\\\b", "C:\\a", "b"},
      {"C:\\a\\b\\", "C:\\a", ""},
      {"C:\\", "", ""},
      {"C:", "", "C:"},
      {"C:x", "C:", "C:x"},
      {"\\x", "\\", "x"},
      {"\\", "", ""},
      {"x", "", "x"},
      {"a\\b", "a", "b"},
      {"\\\\server\\share\\x", "\\\\server\\share\\", "x"},
      {"\\\\server\\share", "", "share"},
      {"/home/me", "/home", "me"},
      {"/home", "/", "home"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ParentOf(c.path), c.parent) << c.path;
    EXPECT_EQ(platform::NameOf(c.path), c.name) << c.path;
  }
}

// ---- Endings Win32 drops ----------------------------------------------------------------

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
    char path[64] = {};
    std::strcpy(path, c.given);
    platform::DropTrailingDotsAndBlanks(path);
    EXPECT_STREQ(path, c.dropped) << "given: \"" << c.given << "\"";
  }
}

TEST(WindowsComponent, DropsWhatWin32DropsFromALookup) {
  struct Case {
    const char* component;
    bool last;
    const char* read;
  } const cases[] = {
      {"Host. .", true, "Host"}, {"Host..", false, "Host."}, {"Host ", false, "Host "},
      {"...", false, "..."},     {"...", true, ""},          {"*.", true, "*."},
      {"a.b", true, "a.b"},      {"x. ", true, "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::WindowsComponent(c.component, c.last), c.read)
        << '"' << c.component << "\" last " << c.last;
  }
}

// ---- Names Win32 cannot name or opens as a device ---------------------------------------

TEST(ReservedDeviceOf, NamesTheDeviceWine8Opens) {
  struct Case {
    const char* name;
    const char* device;
  } const cases[] = {
      {"CON", "CON"},
      {"con", "con"},
      {"nul.txt", "nul"},
      {"COM1", "COM1"},
      {"com9.x", "com9"},
      {"aux.cfg", "aux"},
      {"LPT1", "LPT1"},
      {"prn", "prn"},
      {"CONIN$", "CONIN$"},
      {"conout$.log", "conout$"},
      {"con.", "con"},
      {"nul .txt", "nul"},
      {"nul:", "nul"},
      {"Aux.tar.gz", "Aux"},
      {"cOm3", "cOm3"},
      {"lPt9.bin", "lPt9"},
      {"pRn", "pRn"},
      {"nuL", "nuL"},
      {"CoNoUt$", "CoNoUt$"},
      // Not devices, as Wine 8 opens them as files.
      {"COM0", ""},
      {"LPT10", ""},
      {"COM\xc2\xb9", ""},
      {"CONSOLE", ""},
      {" con", ""},
      {"con_x", ""},
      {"xcon", ""},
      {"", ""},
      {"CONIN", ""},
      {"part10", ""},
      {"pr\xc3\xb1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReservedDeviceOf(c.name), c.device) << c.name;
    EXPECT_EQ(platform::IsReservedDeviceName(c.name), c.device[0] != '\0') << c.name;
  }
}

TEST(UnnameableReason, TellsWhyNoWindowsPathNamesIt) {
  using Reason = platform::PassedOverReason;
  struct Case {
    const char* name;
    std::optional<Reason> reason;
  } const cases[] = {
      {"back\\slash", Reason::Backslash},
      {"star*", Reason::Wildcard},
      {"what?", Reason::Wildcard},
      {"dot.", Reason::Ending},
      {"blank ", Reason::Ending},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"plain.txt", std::nullopt},
      // A device name is listed: a folder of that name can still be walked through.
      {"CON", std::nullopt},
      {"both*and\\", Reason::Backslash},
      {"?first\\then", Reason::Backslash},
      {"end*.", Reason::Wildcard},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::UnnameableReason(c.name), c.reason) << c.name;
}

// ---- Letter case and listing order, as Wine 8 has them ----------------------------------

// RtlUpcaseUnicodeChar's answers under Wine 8: simple one-to-one mappings only, and none for
// the letters whose upper case does not lead back to them.
TEST(WineUpperCase, MapsAsWine8) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'a', U'A'},           {U'z', U'Z'},           {U'A', U'A'},
      {U'1', U'1'},           {U'\u00e9', U'\u00c9'}, {U'\u00ff', U'\u0178'},
      {U'\u00df', U'\u00df'}, {U'\u00b5', U'\u00b5'}, {U'\u0101', U'\u0100'},
      {U'\u0100', U'\u0100'}, {U'\u0131', U'\u0131'}, {U'\u017f', U'\u017f'},
      {U'\u0180', U'\u0243'}, {U'\u01c5', U'\u01c5'}, {U'\u01c6', U'\u01c4'},
      {U'\u03c2', U'\u03c2'}, {U'\u03c9', U'\u03a9'}, {U'\u03f2', U'\u03f9'},
      {U'\u0436', U'\u0416'}, {U'\u0450', U'\u0400'}, {U'\u0561', U'\u0531'},
      {U'\u10d0', U'\u1c90'}, {U'\u1e61', U'\u1e60'}, {U'\u1e9b', U'\u1e9b'},
      {U'\u2170', U'\u2160'}, {U'\u24d0', U'\u24b6'}, {U'\uab70', U'\u13a0'},
      {U'\uff41', U'\uff21'},
  };
  for (const auto& [unit, upper] : cases) {
    EXPECT_EQ(platform::WineUpperCase(unit), upper) << std::hex << static_cast<unsigned>(unit);
  }
}

TEST(SameInAnyCase, FindsWhatWineFinds) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } const cases[] = {
      {"CAF\u00c9", "caf\u00e9", true},
      {"PR\u00d6GRAM", "Pr\u00f6gram", true},
      {"\u0416", "\u0436", true},
      {"\u0178", "\u00ff", true},
      {"\u01c4", "\u01c6", true},
      {"\u03a3", "\u03c2", false},  // final sigma has no upper case in Wine's table
      {"\u01c4", "\u01c5", false},  // nor the title-case letter
      {"I", "\u0131", false},
      {"SS", "\u00df", false},
      {"caf\u00e9", "cafe\u0301", false},  // no normalisation
      {"\xff", "\xff", true},              // a byte that is not UTF-8 stands for itself
      {"\xc3", "\xc3\x83", false},
      {"abc", "ABCD", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SameInAnyCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(platform::FoldedName(c.a) == platform::FoldedName(c.b), c.same)
        << c.a << " / " << c.b;
  }
}

// The order Wine 8 lists a folder of these names in, measured from FindFirstFileW: in any
// letter case by UTF-16 unit, then by unit as spelt; characters beyond the Basic
// Multilingual Plane sort by their surrogates, before U+FF41.
TEST(ListedBefore, IsWine8sListingOrder) {
  const std::vector<std::string> measured = {
      "a",      "B",      "RP",     "Rp",     "rP",         "Z",          "z",
      "_x",     "~x",     "\u00c4", "\u00e4", "\u00c9",     "\u00e9",     "\u00d6",
      "\u00f6", "\u00df", "\u0130", "\u0131", "\u00ff",     "\u0178",     "\u01c4",
      "\u01c6", "\u01c5", "\u03a3", "\u03c3", "\u03a9",     "\u03c9",     "\u03c2",
      "\u0416", "\u0436", "\u1e9e", "\u65e5", "\U0001d538", "\U0001f600", "\uff41",
  };
  std::vector<std::string> sorted = measured;
  std::reverse(sorted.begin(), sorted.end());
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return platform::ListedBefore(a, b);
  });
  EXPECT_EQ(sorted, measured);
  EXPECT_LT(platform::CompareInAnyCase("rp", "RPa"), 0);
  EXPECT_EQ(platform::CompareInAnyCase("rP", "Rp"), 0);
}

// The keys a listing sorts by order every two names as ListedBefore does wherever they
// decide: letter case, '_' after letters, one name beginning another, names beyond sixteen
// bytes, characters beyond ASCII.
TEST(ListedOrderKey, OrdersAsListedBeforeWhereItDecides) {
  const std::vector<std::string> names = {
      "a",
      "A",
      "ab",
      "aB_",
      "a_",
      "aZ",
      "entry1.dat",
      "entry10.dat",
      "entry2.dat",
      "ENTRY2.DAT",
      "Entry12345678901.dat",
      "entry12345678901.dAT",
      "entry1234567890",
      "entry12345678901",
      "~x",
      "0",
      "\u00e4x",
      "x\u00e4",
      "exactly16bytes!!",
      "exactly16bytes!",
      "exactly16bytes!!!",
      "zzzzzzzzzzzzzzzz\u00e4",
      "zzzzzzzzzzzzzzzz",
      "ZZZZZZZZZZZZZZZZ",
  };
  int decided = 0;
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const platform::ListedOrderKey x = platform::ListedOrderKeyOf(a);
      const platform::ListedOrderKey y = platform::ListedOrderKeyOf(b);
      if (!x.decisive || !y.decisive || (x.high == y.high && x.low == y.low)) continue;
      ++decided;
      const bool keyFirst = x.high != y.high ? x.high < y.high : x.low < y.low;
      EXPECT_EQ(keyFirst, platform::ListedBefore(a, b)) << a << " | " << b;
    }
  }
  EXPECT_GT(decided, 0);
  EXPECT_FALSE(platform::ListedOrderKeyOf("\u00e4x").decisive);
  EXPECT_FALSE(platform::ListedOrderKeyOf("x\u00e4").decisive);
  EXPECT_TRUE(platform::ListedOrderKeyOf("zzzzzzzzzzzzzzzz\u00e4").decisive);
}

}  // namespace
