// Where the program finds its window module, and which files of the module's name it
// refuses. A copy of the program in a temporary folder, with or without a module at each
// place; started without a display, a loaded module answers that it needs one, and
// without a module the program says what is missing. The unattended modes need no module.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"
#include "tests/module/program_run.h"

namespace {

namespace fs = std::filesystem;
using module_tests::ProgramRun;
using module_tests::ProgramStart;

constexpr char kModuleName[] = "tolvanConfigInstaller-qt.so";
constexpr char kMissing[] =
    "tolvanConfigInstaller: needs its window module tolvanConfigInstaller-qt.so beside it and "
    "Qt 6 Widgets (Debian package libqt6widgets6) for its window";
constexpr char kLoaded[] =
    "tolvanConfigInstaller: needs a display for its window (DISPLAY, WAYLAND_DISPLAY or "
    "QT_QPA_PLATFORM)";
constexpr char kComplete[] = "tolvanConfigInstaller: Congratulations: Installation is complete.";
constexpr char kUnattendedWay[] = ", or --silent or --answers FILE to install without one\n";

// A temporary folder holding a copy of the program alone, in bin/, started by its full
// path with no display, from the temporary folder itself.
struct Layout {
  fixtures::TempFolder folder;
  fs::path bin = folder.Path() / "bin";
  fs::path program = bin / "tolvanConfigInstaller";
  ProgramStart start;

  Layout() {
    fs::create_directories(bin);
    fs::copy_file(TCI_PROGRAM, program);
    fs::permissions(program, fs::perms(0755));
    const fs::path current = folder.Path();
    start = {
        program.string(), {program.string()}, module_tests::EnvironmentWithoutDisplay(), [current] {
          return chdir(current.c_str()) == 0;
        }};
  }

  // A folder below the temporary folder, made.
  fs::path Folder(const std::string& relative) const {
    fs::create_directories(folder.Path() / relative);
    return folder.Path() / relative;
  }
  // Puts a copy of `module` (the real one unless named) in `where` under the module's name,
  // with the permission bits the build gave the program; returns its path.
  fs::path PutModule(const fs::path& where, const char* module = TCI_WINDOW_MODULE) const {
    const fs::path placed = where / kModuleName;
    fs::copy_file(module, placed);
    fs::permissions(placed, fs::perms(0755));
    return placed;
  }
};

struct Case {
  const char* name;
  std::function<void(Layout&)> arrange;
  // What stderr says, up to the way to install without a window; $BIN stands for the
  // program's folder.
  std::string says;
  bool needsRoot = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Expanded(std::string text, const fs::path& bin) {
  const std::string placeholder = "$BIN";
  for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;) {
    text.replace(at, placeholder.size(), bin.string());
  }
  return text;
}

const std::string kBesideIt = std::string("$BIN/") + kModuleName;

const Case kCases[] = {
    {"Alone", [](Layout&) {}, kMissing},
    {"Beside", [](Layout& l) { l.PutModule(l.bin); }, kLoaded},
    {"WhereInstallingPutsIt",
     [](Layout& l) { l.PutModule(l.Folder("bin/" TCI_WINDOW_MODULE_FROM_PROGRAM)); }, kLoaded},
    {"OnTheSystemsLibraryPath",
     [](Layout& l) {
       l.PutModule(l.Folder("libraries"));
       l.start.environment = module_tests::EnvironmentWithoutDisplay(
           {"LD_LIBRARY_PATH=" + l.Folder("libraries").string()});
     },
     kLoaded},
    {"InTheCurrentFolderOnly",
     [](Layout& l) {
       const fs::path here = l.Folder("here");
       l.PutModule(here);
       l.start.prepare = [here] { return chdir(here.c_str()) == 0; };
     },
     kMissing},
    {"BesideWhatTheCommandLineNamesTheProgram",
     [](Layout& l) {
       l.PutModule(l.Folder("here"));
       l.start.arguments[0] = (l.Folder("here") / "tolvanConfigInstaller").string();
     },
     kMissing},
    {"BesideALinkToTheProgram",
     [](Layout& l) {
       const fs::path link = l.Folder("here") / "tolvanConfigInstaller";
       fs::create_symlink(l.program, link);
       l.PutModule(l.Folder("here"));
       l.start.executable = l.start.arguments[0] = link.string();
     },
     kMissing},
    {"BesideTheProgramALinkLeadsTo",
     [](Layout& l) {
       const fs::path link = l.Folder("here") / "tolvanConfigInstaller";
       fs::create_symlink(l.program, link);
       l.PutModule(l.bin);
       l.start.executable = l.start.arguments[0] = link.string();
     },
     kLoaded},
    {"NotOurs", [](Layout& l) { l.PutModule(l.bin, TCI_NOT_A_WINDOW_MODULE); },
     std::string(kMissing) + " (" + kBesideIt + ": not a window module of tolvanConfigInstaller)"},
    {"OfAnotherBuild", [](Layout& l) { l.PutModule(l.bin, TCI_OTHER_BUILD_MODULE); },
     std::string(kMissing) + " (" + kBesideIt +
         ": a window module of another build of tolvanConfigInstaller)"},
    {"OfAnotherVersionOfThisInterface",
     [](Layout& l) { l.PutModule(l.bin, TCI_OTHER_VERSION_MODULE); },
     std::string(kMissing) + " (" + kBesideIt +
         ": a window module of another build of tolvanConfigInstaller)"},
    {"NotALibrary", [](Layout& l) { std::ofstream(l.bin / kModuleName) << std::string(4096, 'x'); },
     std::string(kMissing) + " (" + kBesideIt + ": invalid ELF header)"},
    {"AFifo", [](Layout& l) { ASSERT_EQ(mkfifo((l.bin / kModuleName).c_str(), 0755), 0); },
     std::string(kMissing) + " (" + kBesideIt + ": not a regular file)"},
    {"AFolder", [](Layout& l) { l.Folder(std::string("bin/") + kModuleName); },
     std::string(kMissing) + " (" + kBesideIt + ": not a regular file)"},
    {"WritableByOthers", [](Layout& l) { fs::permissions(l.PutModule(l.bin), fs::perms(0757)); },
     std::string(kMissing) + " (" + kBesideIt +
         ": not loaded, as others than the program's writers may change it)"},
    {"WritableByItsGroup", [](Layout& l) { fs::permissions(l.PutModule(l.bin), fs::perms(0775)); },
     std::string(kMissing) + " (" + kBesideIt +
         ": not loaded, as others than the program's writers may change it)"},
    {"WritableByAllAsIsTheProgram",
     [](Layout& l) {
       fs::permissions(l.PutModule(l.bin), fs::perms(0777));
       fs::permissions(l.program, fs::perms(0777));
     },
     kLoaded},
    {"RefusedBesideButWhereInstallingPutsIt",
     [](Layout& l) {
       fs::permissions(l.PutModule(l.bin), fs::perms(0757));
       l.PutModule(l.Folder("bin/" TCI_WINDOW_MODULE_FROM_PROGRAM));
     },
     kLoaded},
    {"OwnedByAnotherUser",
     [](Layout& l) { ASSERT_EQ(chown(l.PutModule(l.bin).c_str(), 4321, 4321), 0); },
     std::string(kMissing) + " (" + kBesideIt +
         ": not loaded, as its owner is neither root nor the program's)",
     true},
    {"OwnedByRootBesideAProgramOfAnotherOwner",
     [](Layout& l) {
       l.PutModule(l.bin);
       ASSERT_EQ(chown(l.program.c_str(), 4321, 4321), 0);
     },
     kLoaded, true},
};

class WindowModule : public ::testing::TestWithParam<Case> {};

TEST_P(WindowModule, IsFoundOnlyWhereItMayBeAndOnlyWhenItIsOurs) {
  const Case& c = GetParam();
  if (c.needsRoot && geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another user, and keep a file of its own";
  }
  Layout layout;
  c.arrange(layout);
  const ProgramRun run = module_tests::RunProgram(layout.start);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, Expanded(c.says, layout.bin) + kUnattendedWay);
  EXPECT_EQ(run.output, "");
}

INSTANTIATE_TEST_SUITE_P(Places, WindowModule, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

// The program and the module where `cmake --install` puts them find each other. Their
// folders' install scripts are run alone, so that nothing but the prefix is written (the
// whole install writes its list of files into the build folder).
TEST(InstalledWindowModule, IsFoundFromTheInstalledProgram) {
  const fixtures::TempFolder prefix;
  for (const char* folder : {"app", "platform/qt"}) {
    const std::string install = "'" TCI_CMAKE "' -DCMAKE_INSTALL_PREFIX='" +
                                prefix.Path().string() + "' -P '" TCI_BUILD_FOLDER "/" + folder +
                                "/cmake_install.cmake' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
  }
  const std::string program = (prefix.Path() / "bin/tolvanConfigInstaller").string();
  const ProgramRun run =
      module_tests::RunProgram({program, {program}, module_tests::EnvironmentWithoutDisplay(), {}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, std::string(kLoaded) + kUnattendedWay);
}

// Everything but the window, from a copy of the program alone on a media folder beside its
// payload; the window itself says what it lacks, in the transcript too.
TEST(ProgramWithoutItsWindowModule, InstallsUnattendedAndSaysWhatTheWindowNeeds) {
  fixtures::SandboxPrefix sandbox;
  sandbox.MakeInstallation("C:\\Host");
  sandbox.Register("C:\\Host");
  const fs::path media = sandbox.AddDrive('D', "cdrom") / "media";
  fs::create_directories(media / "rp");
  fs::create_directories(media / "cblinks");
  std::ofstream(media / "rp" / "settings.txt") << "settings";
  std::ofstream(media / "cblinks" / "links.txt") << "links";
  const fs::path program = media / "tolvanConfigInstaller";
  fs::copy_file(TCI_PROGRAM, program);
  fs::permissions(program, fs::perms(0755));
  const fixtures::TempFolder files;
  const std::string answers = (files.Path() / "answers.txt").string();
  std::ofstream(answers) << "yes\nok\n";

  struct Run {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;  // its beginning
    std::string errors;  // its beginning
  };
  const Run runs[] = {
      {"help", {"--help"}, 0, "usage: tolvanConfigInstaller ", ""},
      {"version", {"--version"}, 0, "tolvanConfigInstaller 1.0.0.1\n", ""},
      {"silent", {"--silent"}, 0, "", kComplete},
      {"answers", {"--answers", answers}, 0, "", kComplete},
      {"window", {}, 1, "", std::string(kMissing) + kUnattendedWay},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    fs::remove_all(sandbox.Native("C:\\Host\\rp"));
    fs::remove_all(sandbox.Native("C:\\Host\\cblinks"));
    const fs::path log = files.Path() / (std::string(r.name) + ".jsonl");
    ProgramStart start{
        program.string(), {program.string()}, module_tests::EnvironmentWithoutDisplay(), {}};
    start.arguments.insert(start.arguments.end(), r.arguments.begin(), r.arguments.end());
    if (r.exitCode != 0 || r.output.empty()) {
      start.arguments.insert(start.arguments.end(), {"--log", log.string()});
    }
    const ProgramRun run = module_tests::RunProgram(start);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.errors;
    EXPECT_EQ(run.output.substr(0, r.output.size()), r.output);
    EXPECT_EQ(run.errors.substr(0, r.errors.size()), r.errors);
    if (r.output.empty()) {
      const auto transcript = fixtures::ReadTranscript(log);
      ASSERT_FALSE(transcript.empty());
      EXPECT_EQ(transcript.back().at("event"), "exit");
      EXPECT_EQ(transcript.back().at("code"), std::to_string(r.exitCode));
    }
    const bool installs = r.exitCode == 0 && r.output.empty();
    EXPECT_EQ(fixtures::ReadWhole(sandbox.Native("C:\\Host\\rp\\settings.txt")),
              installs ? "settings" : "");
    EXPECT_EQ(fixtures::ReadWhole(sandbox.Native("C:\\Host\\cblinks\\links.txt")),
              installs ? "links" : "");
  }
}

}  // namespace
