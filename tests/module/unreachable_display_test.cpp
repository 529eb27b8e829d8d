// The program with its real window module where a display is named that cannot be opened
// (a stale DISPLAY over ssh, sudo or cron; no Wayland compositor; a Qt platform that does
// not exist): one line on stderr that names what was tried and the way to install without
// a window, exit code 1 and the same line in the transcript, never Qt's abort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"
#include "tests/module/program_run.h"

namespace {

namespace fs = std::filesystem;
using module_tests::ProgramRun;
using module_tests::ProgramStart;

constexpr char kUnattendedWay[] = "; use --silent or --answers FILE to install without one";

struct Case {
  const char* name;
  std::vector<std::string> environment;  // beside a fresh, empty XDG_RUNTIME_DIR
  std::string says;                      // on stderr, up to the way to install without one
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"StaleXDisplay", {"DISPLAY=:4242"}, "cannot open its window on the X display :4242 (DISPLAY)"},
    {"WaylandWithoutCompositor",
     {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=tci-no-compositor"},
     "cannot open its window on the Wayland display tci-no-compositor (WAYLAND_DISPLAY)"},
    {"WaylandByDefaultWithoutCompositor",
     {"QT_QPA_PLATFORM=wayland"},
     "cannot open its window on the Wayland display wayland-0 (WAYLAND_DISPLAY is not set)"},
    {"WaylandThenX",
     {"WAYLAND_DISPLAY=tci-no-compositor", "DISPLAY=:4242"},
     "cannot open its window on the Wayland display tci-no-compositor (WAYLAND_DISPLAY) nor on "
     "the X display :4242 (DISPLAY)"},
    {"XNamedWithoutDisplay",
     {"QT_QPA_PLATFORM=xcb"},
     "cannot open its window on an X display (DISPLAY is not set)"},
    {"NoSuchPlatform",
     {"QT_QPA_PLATFORM=nosuchplatform"},
     "cannot open its window on the Qt platform nosuchplatform (QT_QPA_PLATFORM)"},
};

// The built program, its module beside it, started from a temporary folder with a log,
// the display variables of `c` and nothing else that leads to a display.
struct Start {
  fixtures::TempFolder folder;
  fs::path log = folder.Path() / "log.jsonl";
  fs::path runtime = folder.Path() / "runtime";

  ProgramRun Run(const std::vector<std::string>& variables) {
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> more = {"XDG_RUNTIME_DIR=" + runtime.string(), "XDG_SESSION_TYPE=tty",
                                     "QT_DEBUG_PLUGINS=0"};
    // The case's own variables take the place of these.
    for (const std::string& variable : variables) {
      const std::string name = variable.substr(0, variable.find('=') + 1);
      more.erase(std::remove_if(more.begin(), more.end(),
                                [&](const std::string& v) { return v.rfind(name, 0) == 0; }),
                 more.end());
      more.push_back(variable);
    }
    const fs::path current = folder.Path();
    return module_tests::RunProgram({TCI_PROGRAM,
                                     {TCI_PROGRAM, "--log", log.string()},
                                     module_tests::EnvironmentWithoutDisplay(more),
                                     [current] { return chdir(current.c_str()) == 0; }});
  }
};

class UnreachableDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(UnreachableDisplay, IsOneLineAndExitCodeOneInTheTranscriptToo) {
  const Case& c = GetParam();
  Start start;
  const ProgramRun run = start.Run(c.environment);
  // -1 would be an end by a signal (Qt's abort, and any core dump with it).
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "tolvanConfigInstaller: " + c.says + kUnattendedWay + "\n");
  EXPECT_EQ(run.output, "");
  const std::string said = R"({"event":"error","text":")" + c.says + kUnattendedWay + "\"}";
  EXPECT_EQ(fixtures::ReadLinesAfterRunHead(start.log),
            (std::vector<std::string>{said, R"({"event":"exit","code":1})"}));
}

INSTANTIATE_TEST_SUITE_P(Displays, UnreachableDisplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

// Qt's own account of what it tried is held back, unless QT_DEBUG_PLUGINS asks for it;
// then it comes first and the program's line still ends what is said.
TEST(UnreachableDisplayWithQtsAccountAsked, EndsWithTheSameLine) {
  Start start;
  const ProgramRun run = start.Run({"QT_QPA_PLATFORM=nosuchplatform", "QT_DEBUG_PLUGINS=1"});
  EXPECT_EQ(run.exitCode, 1);
  const std::string line = std::string(
                               "tolvanConfigInstaller: cannot open its window on the Qt "
                               "platform nosuchplatform (QT_QPA_PLATFORM)") +
                           kUnattendedWay + "\n";
  ASSERT_GT(run.errors.size(), line.size());
  EXPECT_EQ(run.errors.substr(run.errors.size() - line.size()), line);
  EXPECT_NE(run.errors.find("nosuchplatform\""), std::string::npos) << run.errors;
}

}  // namespace
