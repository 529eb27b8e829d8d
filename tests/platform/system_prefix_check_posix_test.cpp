// Whether the Wine prefix is there: each way it can be missing is named with the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace {
namespace fs = std::filesystem;
using system_tests::EnvironmentVariable;

// Runs the check for a Wine prefix under different settings of WINEPREFIX and HOME, and compares
// both its answer and its message with a table. The folders and files the cases point at are made
// once, before the loop. Each pass then sets the two variables, refreshes the platform's state and
// asks, in that order.
struct PrefixCase {
  const char* name;
  const char* winePrefix;  // below the sandbox's root; nullptr leaves WINEPREFIX unset
  const char* home;        // the same for HOME
  std::string problem;     // empty: the prefix is there; else where "%s" is the folder
};

TEST(CheckSystemPresent, NamesTheFolderAndWhatIsMissing) {
  const PrefixCase cases[] = {
      {"a whole prefix", "prefix", "home", ""},
      {"a prefix that does not exist", "gone", "home", "The Wine prefix\n%s/gone\ndoes not exist."},
      {"a prefix below a file", "plain/x", "home", "The Wine prefix\n%s/plain/x\ndoes not exist."},
      {"a file", "plain", "home", "The Wine prefix\n%s/plain\nis not a folder."},
      {"a folder without dosdevices", "bare", "home",
       "The Wine prefix\n%s/bare\nholds no dosdevices folder, so it has no drives."},
      {"dosdevices that is a file", "filed", "home",
       "The Wine prefix\n%s/filed\nholds no dosdevices folder, so it has no drives."},
      {"the default prefix that does not exist", nullptr, "home",
       "The Wine prefix\n%s/home/.wine\ndoes not exist."},
      {"the default prefix", nullptr, "", ""},
      {"no prefix named at all", nullptr, nullptr,
       "There is no Wine prefix: neither WINEPREFIX nor HOME is set."},
  };
  fixtures::SandboxPrefix sandbox;
  // Resolved once, because the messages are compared letter for letter with text built from this
  // path.
  const fs::path root = fs::canonical(sandbox.Root());
  fs::create_directories(root / "bare");
  fs::create_directories(root / "home");
  fs::create_directories(root / "filed");
  std::ofstream(root / "filed" / "dosdevices") << "not a folder\n";
  std::ofstream(root / "plain") << "a file\n";
  // Serves the default prefix case: its empty home makes HOME the root itself, where .wine leads
  // to the whole prefix. The folder "home" has no .wine, so the case before it fails.
  fs::create_directory_symlink(sandbox.Prefix(), root / ".wine");
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty string here stands for nullptr too, so the variable below is given nullptr from the
    // table itself, which keeps unset apart from empty.
    const std::string winePrefix = c.winePrefix ? (root / c.winePrefix).string() : "";
    const std::string home = c.home ? (root / c.home).string() : "";
    EnvironmentVariable prefixVariable("WINEPREFIX", c.winePrefix ? winePrefix.c_str() : nullptr);
    EnvironmentVariable homeVariable("HOME", c.home ? home.c_str() : nullptr);
    platform::RefreshSystemState();
    // A marker that shows whether the text was touched: on success it must come back as it was.
    std::string problem = "unchanged";
    const platform::BOOL present = platform::CheckSystemPresent(problem);
    std::string expected = c.problem;
    const std::size_t at = expected.find("%s");
    // Replaces the two characters of "%s", so "%s/gone" becomes the root followed by "/gone". The
    // message for no prefix at all has no such mark and stays as written.
    if (at != std::string::npos) expected.replace(at, 2, root.string());
    EXPECT_EQ(present, c.problem.empty() ? platform::TRUE : platform::FALSE);
    EXPECT_EQ(problem, c.problem.empty() ? "unchanged" : expected);
  }
  // The last case's variable objects have ended by now, so the state read under them is refreshed
  // once more.
  platform::RefreshSystemState();
}

}  // namespace
