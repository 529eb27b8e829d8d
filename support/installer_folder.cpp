#include "support/installer_folder.h"

#include <cstring>

#include "platform/system.h"
#include "support/command_line.h"

int FolderOf(const char* path, Path& out) {
  for (std::size_t i = std::strlen(path); i-- > 1;) {
    const char c = path[i];
    if (c == '\\' || c == '/' || c == ':') {
      const std::size_t folderLength = c == ':' ? i + 1 : i;
      const char* ending = path[folderLength - 1] == ':' ? "\\" : "";
      return FormatPath(out, "%.*s%s", static_cast<int>(folderLength), path, ending);
    }
  }
  return 0;
}

namespace {

// The folder of the running executable, as FolderOf cuts its full path.
int FolderOfRunningExecutable(Path& out) {
  Path module;
  const platform::DWORD length = platform::GetModuleFileNameA(nullptr, module, sizeof module);
  if (length > 0 && length < sizeof module && FolderOf(module, out)) {
    return 1;
  }
  out[0] = '\0';
  return 0;
}

}  // namespace

int GetInstallerFolder(Path& out) {
  Path workingCopy;
  const char* commandLine = platform::GetCommandLineA();
  const std::size_t lineLength = std::strlen(commandLine);
  const std::size_t copied = lineLength < sizeof workingCopy ? lineLength : sizeof workingCopy - 1;
  std::memcpy(workingCopy, commandLine, copied);
  workingCopy[copied] = '\0';

  TokenTable tokens;
  SplitCommandLine(workingCopy, tokens);
  // A token that runs into the end of a cut copy may be part of a longer path.
  const bool firstTokenCut =
      copied < lineLength && tokens[0] + std::strlen(tokens[0]) == workingCopy + copied;
  if (!firstTokenCut && FolderOf(tokens[0], out)) {
    return 1;
  }
  return FolderOfRunningExecutable(out);
}
