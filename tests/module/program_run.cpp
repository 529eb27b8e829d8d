// Only the child process of the module tests: fork, the child's preparation, exec, and the
// streams read back from unnamed temporary files.
#include "tests/module/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

// Starts a program with the given arguments and environment and collects its exit code and both
// output streams. RunProgram readies strings and files before forking; the child redirects and
// execs, the parent waits, then reads. Files, unlike pipes, cannot fill up and block the child
// meanwhile.
extern char** environ;

namespace module_tests {
namespace {

// The pointers borrow the strings' storage, so texts must outlive them unchanged; execve needs the
// closing null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string NameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

// The child's duplicated descriptor shares this file's offset, which its writes moved to the end,
// hence the rewind.
std::string ReadBack(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

}  // namespace

ProgramRun RunProgram(const ProgramStart& start) {
  std::vector<std::string> arguments = start.arguments;
  std::vector<std::string> environment = start.environment;
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  std::FILE* output = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  ProgramRun run;
  if (output == nullptr || errors == nullptr) return run;

  const pid_t child = fork();
  if (child == 0) {
    // Redirected before prepare runs, so that its complaint lands in errors too.
    dup2(fileno(output), STDOUT_FILENO);
    dup2(fileno(errors), STDERR_FILENO);
    // _exit leaves the parent's exit handlers and unflushed stdio buffers alone.
    if (start.prepare && !start.prepare()) _exit(127);
    execve(start.executable.c_str(), argv.data(), envp.data());
    std::fprintf(stderr, "cannot start %s: %s\n", start.executable.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  // A failed fork or a child killed by a signal leaves exitCode at -1.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.output = ReadBack(output);
  run.errors = ReadBack(errors);
  return run;
}

std::vector<std::string> EnvironmentWithoutDisplay(const std::vector<std::string>& more) {
  std::set<std::string> dropped = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  // An inherited HOME=/a is dropped when more holds HOME=/b, which is appended at the end.
  for (const std::string& entry : more) dropped.insert(NameOf(entry));
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (dropped.count(NameOf(*variable)) == 0) variables.push_back(*variable);
  }
  variables.insert(variables.end(), more.begin(), more.end());
  return variables;
}

}  // namespace module_tests
