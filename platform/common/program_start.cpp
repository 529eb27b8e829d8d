// The program's start as the core reads it: the system's command line and executable path,
// or the ones a test has chosen in their place (testing.h).
#include <cstring>
#include <string>

#include "platform/common/system_backend.h"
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
    return CopyModuleFileName(chosenModulePath, out, size);
  }
  return Backend().getModuleFileName(module, out, size);
}

// As on Windows, so that a caller can tell a cut path by the result and the last error.
DWORD CopyModuleFileName(const std::string& path, char* out, DWORD size) {
  if (size == 0 || out == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const auto pathLength = static_cast<DWORD>(path.size());
  if (pathLength >= size) {
    std::memcpy(out, path.data(), size - 1);
    out[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, path.data(), pathLength);
  out[pathLength] = '\0';
  return pathLength;
}

void SetProgramStart(const std::string& commandLine, const std::string& modulePath) {
  chosenCommandLine = commandLine;
  chosenModulePath = modulePath;
  programStartChosen = true;
}

void ResetProgramStart() { programStartChosen = false; }

}  // namespace platform
