// The program's entry: the command line, the transcript, the interface backend, then the
// framework's start-up routine. Every end goes through platform::exit, so that a
// transcript always closes with its exit event.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/installer_app.h"
#include "app/options.h"
#include "platform/answers.h"
#include "platform/interface_backend.h"
#include "platform/process.h"
#include "platform/scripted_interface.h"
#include "platform/system.h"
#include "platform/transcript.h"

// The one application object. It lives with the executable, so that the library's
// classes can be tested without it.
InstallerApp theApp;

namespace {

constexpr const char* kProgram = "tolvanConfigInstaller: ";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "%s%s\n", kProgram, message.c_str());
  platform::exit(static_cast<int>(ExitStatus::BadCommandLine));
}

// The scripted backend the options ask for: answers from the file, or the --silent policy.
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
  Fail("no window system support in this build yet; use --silent or --answers FILE");
}

}  // namespace

int main(int argc, char** argv) {
  platform::InitialiseCommandLine(argc, argv);
  const ParsedCommandLine parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  const Options& options = parsed.options;
  if (!parsed.error.empty()) Fail(parsed.error + "\n" + UsageLine());
  if (options.help || options.version) {
    std::fputs((options.help ? HelpText() : VersionText() + "\n").c_str(), stdout);
    platform::exit(0);
  }
  if (options.logFile && !platform::transcript::Open(*options.logFile)) {
    Fail("cannot open the log file '" + *options.logFile + "': " + std::strerror(errno));
  }
  platform::UseInterface(ChooseInterface(options));
  platform::RunApplication();
  platform::exit(static_cast<int>(theApp.RunOutcome()));
}
