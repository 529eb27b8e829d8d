// The program's entry: the command line, the transcript, the interface backend (the
// window, or a scripted one for --silent and --answers), then the framework's start-up
// routine. Every end goes through platform::exit, so that a transcript always closes with
// its exit event.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/installer_app.h"
#include "app/options.h"
#include "platform/base/terminal_text.h"
#include "platform/common/answers.h"
#include "platform/common/interface_backend.h"
#include "platform/common/progress_line.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/transcript.h"
#include "platform/common/window_backend.h"
#include "platform/process.h"
#include "platform/system.h"
#include "support/installer_folder.h"
#include "support/messages.h"
#include "support/process_end.h"

// The one application object. It lives with the executable, so that the library's
// classes can be tested without it.
InstallerApp theApp;

namespace {

// Says what is wrong, made safe for a terminal since it may quote the command line or a
// file, then how the program is called when `withUsage`, and ends as a bad command line.
// The transcript holds it too: a program started from a desktop has no stderr to be read.
[[noreturn]] void Fail(const std::string& message, bool withUsage = false) {
  platform::PrintNotice(message);
  platform::transcript::Error(message);
  if (withUsage) std::fprintf(stderr, "%s\n", UsageLine().c_str());
  platform::exit(static_cast<int>(ExitStatus::BadCommandLine));
}

// Opens the transcript at `path` and heads this run with what ran; empty when it is open,
// else what is wrong with it.
std::string OpenLog(const std::string& path) {
  std::string problem;
  if (!platform::transcript::Open(path, &problem)) return "the log file '" + path + "' " + problem;
  Path installerFolder = {};
  GetInstallerFolder(installerFolder);
  platform::transcript::Run({ProgramVersion(), platform::GetCommandLineA(), installerFolder});
  return "";
}

// The backend the options ask for: answers from the file, the --silent policy, or else the
// window. The window backend is made only for the window, so that the scripted modes never
// reach for a window system.
std::unique_ptr<platform::InterfaceBackend> ChooseInterface(const Options& options) {
  if (options.answersFile) {
    std::string error;
    auto answers = platform::ReadAnswersFile(*options.answersFile, &error);
    if (!answers) Fail(error);
    return std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::AnswerList>(std::move(*answers)));
  }
  if (options.silent) {
    return std::make_unique<platform::ScriptedInterface>(
        std::make_unique<platform::SilentPolicy>(options.directory, options.force));
  }
  std::string needed;
  if (!platform::WindowSystemPresent(needed)) {
    Fail("needs " + needed + ", or --silent or --answers FILE to install without one");
  }
  return platform::CreateWindowInterface([](const std::string& problem) {
    Fail(problem + "; use --silent or --answers FILE to install without one");
  });
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseStartingConsole();
  platform::InitialiseCommandLine(argc, argv);
  const ParsedCommandLine parsed =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc), platform::SystemPathStyle());
  const Options& options = parsed.options;
  if (!parsed.error.empty()) {
    // The log the command line names is told why the run ends, where it can be opened.
    const std::string logProblem = options.logFile ? OpenLog(*options.logFile) : "";
    if (!logProblem.empty()) platform::PrintNotice(logProblem);
    Fail(parsed.error, true);
  }
  if (options.help || options.version) {
    std::fputs((options.help ? HelpText() : VersionText() + "\n").c_str(), stdout);
    platform::exit(0);
  }
  platform::transcript::SetLevel(options.logLevel);
  if (options.logFile) {
    const std::string logProblem = OpenLog(*options.logFile);
    if (!logProblem.empty()) Fail(logProblem);
  }
  platform::UseInterface(ChooseInterface(options));
  SetUnattendedRun(platform::Interface().IsScripted());
  platform::SetDryRun(options.dryRun ? platform::TRUE : platform::FALSE);
  if (platform::Interface().IsScripted()) platform::progress_line::Start();
  // Said at once: without its prefix every later step would fail as a missing drive.
  std::string problem;
  if (!platform::CheckSystemPresent(problem)) {
    ShowInfoMessage("Error", platform::MB_ICONERROR, "%s\n\nNothing was copied.", problem.c_str());
    EndProcess(ExitStatus::FatalError);
  }
  const int frameworkStatus = platform::RunApplication();
  // Unattended runs say how they ended; a run with the window keeps the framework's status.
  platform::exit(IsUnattendedRun() ? static_cast<int>(theApp.RunOutcome()) : frameworkStatus);
}
