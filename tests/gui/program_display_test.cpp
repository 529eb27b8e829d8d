// The program without a display: with neither --silent nor --answers it needs one for its
// window, says so and ends with code 1; the unattended modes run without one.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

extern char** environ;

namespace {

struct Finished {
  int exitCode;
  std::string errors;
};

// The environment of this process without the variables that lead to a display.
std::vector<std::string> EnvironmentWithoutDisplay() {
  // Starts from this process's own variables, so the child differs from it by the removed ones
  // alone.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    // The name is compared whole: "DISPLAY=:0" gives "DISPLAY" and is dropped. An entry without
    // '=' is taken entire as its name.
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") {
      variables.push_back(entry);
    }
  }
  return variables;
}

// The pointers lead into `texts` itself, so the strings must outlive their use and must not be
// changed meanwhile. The null at the end is how posix_spawn finds the end of an argument or
// environment list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs the built program with `arguments`, without a display; its exit code and what it
// wrote on stderr.
Finished RunWithoutDisplay(std::vector<std::string> arguments) {
  // The program's path is both argv[0] and the file to run. It goes in before the pointers are
  // taken, since an insertion would move the strings.
  arguments.insert(arguments.begin(), TCI_PROGRAM);
  std::vector<std::string> environment = EnvironmentWithoutDisplay();
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);

  int errorPipe[2];
  EXPECT_EQ(pipe(errorPipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errorPipe[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The read loop ends only when no write end is open, so the parent gives up its own before
  // reading.
  close(errorPipe[1]);
  // posix_spawn returns the error number, so strerror is given the result and not errno.
  EXPECT_EQ(spawned, 0) << std::strerror(spawned);

  // The code stays -1 when the program did not start or was ended by a signal.
  Finished finished{-1, ""};
  char buffer[4096];
  // All output is read before the wait: a child blocked on a full pipe would never exit.
  for (ssize_t got; (got = read(errorPipe[0], buffer, sizeof buffer)) > 0;) {
    finished.errors.append(buffer, static_cast<std::size_t>(got));
  }
  close(errorPipe[0]);
  int status = 0;
  if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    finished.exitCode = WEXITSTATUS(status);
  }
  return finished;
}

TEST(ProgramWithoutDisplay, TheWindowNeedsOneTheUnattendedModesDoNot) {
  const fixtures::SandboxPrefix sandbox;
  const fixtures::TempFolder files;
  const std::string answers = (files.Path() / "answers.txt").string();
  std::ofstream(answers) << "cancel\n";
  const std::string log = (files.Path() / "log.jsonl").string();

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* saysOnStderr;
  };
  const Case cases[] = {
      {"window",
       {"--log", log},
       1,
       "tolvanConfigInstaller: needs a display for its window (DISPLAY, WAYLAND_DISPLAY or "
       "QT_QPA_PLATFORM), or --silent or --answers FILE"},
      {"answers", {"--answers", answers}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished finished = RunWithoutDisplay(c.arguments);
    EXPECT_EQ(finished.exitCode, c.exitCode) << finished.errors;
    EXPECT_NE(finished.errors.find(c.saysOnStderr), std::string::npos) << finished.errors;
  }
  // The log says why the run ended, as stderr does.
  EXPECT_EQ(fixtures::ReadLinesAfterRunHead(log),
            (std::vector<std::string>{
                R"({"event":"error","text":"needs a display for its window (DISPLAY, )"
                R"(WAYLAND_DISPLAY or QT_QPA_PLATFORM), or --silent or --answers FILE to )"
                R"(install without one"})",
                R"({"event":"exit","code":1})"}));
}

}  // namespace
