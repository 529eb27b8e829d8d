// Which paths are full, in the path style of each build, from one table: what --dir takes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/common/path_rules.h"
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

}  // namespace
