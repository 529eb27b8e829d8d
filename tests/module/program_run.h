// Runs a built program as a child process the way a user, a shell or a container starts
// it, and hands back what it said and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace module_tests {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not end by itself
  std::string output;
  std::string errors;
};

struct ProgramStart {
  std::string executable;              // the file executed
  std::vector<std::string> arguments;  // from argv[0] on, as a shell would pass them
  std::vector<std::string> environment;
  // Run in the child before the program starts (a new root, a current folder); on false
  // the child ends with code 127 after saying why on stderr.
  std::function<bool()> prepare;
};

ProgramRun RunProgram(const ProgramStart& start);

// This process's environment without the variables that lead to a display, with `more`
// ("NAME=value") in place of those of the same names.
std::vector<std::string> EnvironmentWithoutDisplay(const std::vector<std::string>& more = {});

}  // namespace module_tests
