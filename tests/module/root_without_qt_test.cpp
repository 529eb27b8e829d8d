// The program on a machine without Qt: what it needs of the system holds no Qt and no
// window system library, and in a root of its own made of only those libraries (as a
// minimal container is) it installs unattended and says what its window lacks.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"
#include "tests/module/program_run.h"

namespace {

namespace fs = std::filesystem;
using module_tests::ProgramRun;
using module_tests::ProgramStart;

constexpr char kUnattendedWay[] = ", or --silent or --answers FILE to install without one\n";

// Every library the dynamic loader maps for `file`, the loader itself included, by its
// path, as ldd lists them; a library it cannot find is listed by its name.
std::vector<std::string> LibrariesOf(const std::string& file) {
  std::vector<std::string> libraries;
  std::FILE* listing = popen(("ldd '" + file + "'").c_str(), "r");
  if (listing == nullptr) return libraries;
  char line[4096];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::istringstream words(line);
    std::string name, arrow, path;
    words >> name >> arrow >> path;
    if (arrow == "=>") {
      libraries.push_back(path.front() == '/' ? path : name);
    } else if (name.front() == '/') {
      libraries.push_back(name);
    }
  }
  pclose(listing);
  return libraries;
}

// Libraries of Qt or of a window system (X11, xcb, Wayland, OpenGL, fonts).
const std::regex kWindowLibrary("libQt|libX|libxcb|libxkb|libwayland|libGL|libEGL|libfont|libfree");

TEST(RootWithoutQt, TheProgramNeedsNoLibraryOfQtOrAWindowSystem) {
  const std::vector<std::string> libraries = LibrariesOf(TCI_PROGRAM);
  ASSERT_FALSE(libraries.empty());
  for (const std::string& library : libraries) {
    EXPECT_FALSE(std::regex_search(library, kWindowLibrary)) << library;
  }
  // The window module is what needs them.
  const std::vector<std::string> ofModule = LibrariesOf(TCI_WINDOW_MODULE);
  EXPECT_TRUE(std::any_of(ofModule.begin(), ofModule.end(), [](const std::string& library) {
    return library.find("libQt6Widgets.so.6") != std::string::npos;
  }));
}

// In the child: a mount namespace of its own (so that its /proc goes with it), /proc in
// `root`, then `root` as the root and current folder.
bool EnterRoot(const fs::path& root) {
  const bool entered =
      unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      mount("proc", (root / "proc").c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) ==
          0 &&
      chroot(root.c_str()) == 0 && chdir("/") == 0;
  if (!entered) std::fprintf(stderr, "cannot enter %s: %s\n", root.c_str(), std::strerror(errno));
  return entered;
}

// Why a child cannot enter a root of its own here; empty when it can.
std::string WhyNoRoot(const fs::path& root) {
  if (geteuid() != 0) return "only root may change its root (chroot) and mount /proc";
  const pid_t child = fork();
  if (child == 0) _exit(EnterRoot(root) ? 0 : 1);
  int status = 0;
  const bool entered = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
  return entered ? "" : "this machine lets no process mount /proc in a root of its own";
}

// A root holding the program's libraries (none of Qt or a window system, whatever it
// needs) and nothing else of the system, the program on a
// media folder beside its payload, and a Wine prefix that registers a host installation.
struct Root {
  fixtures::TempFolder folder;
  const fs::path& path = folder.Path();

  Root() {
    for (const std::string& library : LibrariesOf(TCI_PROGRAM)) {
      if (std::regex_search(library, kWindowLibrary)) continue;
      fs::create_directories(path / fs::path(library).relative_path().parent_path());
      fs::copy_file(library, path / fs::path(library).relative_path());
    }
    fs::create_directories(path / "proc");
    fs::create_directories(path / "media/rp");
    fs::create_directories(path / "media/cblinks");
    std::ofstream(path / "media/rp/settings.txt") << "settings";
    std::ofstream(path / "media/cblinks/links.txt") << "links";
    fs::copy_file(TCI_PROGRAM, path / "media/tolvanConfigInstaller");
    fs::create_directories(path / "wine/dosdevices");
    fs::create_symlink("../drive_c", path / "wine/dosdevices/c:");
    fs::create_directories(path / "wine/drive_c/windows");
    std::ofstream(path / "wine/drive_c/windows/win.ini") << "[kelvo]\r\nLocation=C:\\Host\r\n";
    fs::create_directories(path / "wine/drive_c/Host/lib");
    fs::create_directories(path / "wine/drive_c/Host/resource");
    std::ofstream(path / "wine/drive_c/Host/tolvanConfiguration.dll") << "host";
  }

  // Runs the program as a shell in the root would on `arguments`: by its name, found on
  // PATH, from the root folder; a display's variable set, so that only the module can be
  // what the window lacks.
  ProgramRun Run(const std::vector<std::string>& arguments) const {
    ProgramStart start{"/media/tolvanConfigInstaller",
                       {"tolvanConfigInstaller"},
                       {"PATH=/media", "HOME=/", "WINEPREFIX=/wine", "QT_QPA_PLATFORM=offscreen"},
                       [root = path] { return EnterRoot(root); }};
    start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
    return module_tests::RunProgram(start);
  }
};

void ExpectExit(const fs::path& transcript, int code) {
  const auto events = fixtures::ReadTranscript(transcript);
  ASSERT_FALSE(events.empty()) << transcript;
  EXPECT_EQ(events.back().at("event"), "exit");
  EXPECT_EQ(events.back().at("code"), std::to_string(code));
}

TEST(RootWithoutQt, TheProgramInstallsUnattendedAndSaysWhatItsWindowLacks) {
  const Root root;
  const std::string why = WhyNoRoot(root.path);
  if (!why.empty()) GTEST_SKIP() << why;

  const ProgramRun silent = root.Run({"--silent", "--log", "L"});
  EXPECT_EQ(silent.exitCode, 0) << silent.errors;
  ExpectExit(root.path / "L", 0);
  EXPECT_EQ(fixtures::ReadWhole(root.path / "wine/drive_c/Host/rp/settings.txt"), "settings");
  EXPECT_EQ(fixtures::ReadWhole(root.path / "wine/drive_c/Host/cblinks/links.txt"), "links");

  const ProgramRun help = root.Run({"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.errors;
  EXPECT_EQ(help.output.rfind("usage: tolvanConfigInstaller ", 0), 0u) << help.output;

  const ProgramRun alone = root.Run({"--log", "W"});
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_EQ(alone.errors,
            std::string("tolvanConfigInstaller: needs its window module "
                        "tolvanConfigInstaller-qt.so beside it and Qt 6 Widgets (Debian package "
                        "libqt6widgets6) for its window") +
                kUnattendedWay);
  ExpectExit(root.path / "W", 1);

  // Beside the program, the module itself lacks Qt.
  fs::copy_file(TCI_WINDOW_MODULE, root.path / "media/tolvanConfigInstaller-qt.so");
  const ProgramRun withModule = root.Run({});
  EXPECT_EQ(withModule.exitCode, 1);
  const std::regex lacksQt(
      "tolvanConfigInstaller: needs Qt 6 Widgets \\(Debian package libqt6widgets6\\) for its "
      "window module, which did not load \\(/media/tolvanConfigInstaller-qt\\.so: libQt6[A-Za-z]+"
      "\\.so\\.6: cannot open shared object file: No such file or directory\\), or --silent or "
      "--answers FILE to install without one\n");
  EXPECT_TRUE(std::regex_match(withModule.errors, lacksQt)) << withModule.errors;
}

}  // namespace
