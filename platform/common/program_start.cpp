// The program's start as the core reads it: the system's command line and executable path,
// or the ones a test has chosen in their place (testing.h).
#include <string>

#include "platform/base/call_results.h"
#include "platform/common/dispatch.h"
#include "platform/common/testing.h"
#include "platform/system.h"

namespace platform {
namespace {

// The start a test has chosen for the program, reported instead of the system's.
bool programStartChosen = false;
std::string chosenCommandLine;
std::string chosenModulePath;

}  // namespace

const char* GetCommandLineA() {
  return programStartChosen ? chosenCommandLine.c_str() : Backend().getCommandLine();
}

DWORD GetModuleFileNameA(void* module, char* out, DWORD size) {
  if (programStartChosen && module == nullptr) {
    return CopyModuleFileName(chosenModulePath, out, size, SetLastError);
  }
  return Backend().getModuleFileName(module, out, size);
}

void SetProgramStart(const std::string& commandLine, const std::string& modulePath) {
  chosenCommandLine = commandLine;
  chosenModulePath = modulePath;
  programStartChosen = true;
}

void ResetProgramStart() { programStartChosen = false; }

}  // namespace platform
