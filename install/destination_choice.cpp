#include "install/destination_choice.h"

#include <cstring>
#include <string>

#include "folders/path_tests.h"
#include "install/destination_dialog.h"
#include "install/installation_lookup.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "support/process_end.h"

namespace {

constexpr const char* kRefusalText = "Not a valid destination directory";
// Attempts are counted from 0: a non-folder entry ends the process once more than this
// many attempts were refused before it (the eighth attempt), a folder that cannot be
// created from this attempt on (the seventh).
constexpr int kLastRetriedNonFolder = 6;
constexpr int kFirstFinalCreationFailure = 6;

Path gDestination;
// Set while the destination is still to be determined.
bool gToBeDetermined = true;

void ReplaceBlanksWithUnderscores(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == ' ' || *text == '\t') *text = '_';
  }
}

void ShowRefusal(const char* caption, platform::UINT icon) {
  platform::MessageBoxA(nullptr, kRefusalText, caption, icon);
}

// The default the dialog proposes first, from the installations found and the kelvo
// folder of `systemDrive`.
void FormDefaultDestination(const char* systemDrive) {
  Path candidate = {};
  const int found = LookUpInstallations(candidate);
  Path kelvoSignature;
  FormatPath(kelvoSignature, "%s\\kelvo\\tolvanConfiguration.dll", systemDrive);
  if (found != 1 && FileExists(kelvoSignature) == 1) {
    std::memcpy(candidate, kelvoSignature, sizeof candidate);
  }
  if (found == 0) {
    FormatPath(gDestination, "%s\\kelvo", systemDrive);
  } else {
    CutAtLastSeparator(candidate, gDestination);
  }
}

// The refusal of an entry that is not a folder, or of a text too long to be one: the
// warning box, then the end of the process when it was the last attempt allowed.
void RefuseNonFolder(const char* caption, int attempt) {
  ShowRefusal(caption, platform::MB_ICONWARNING);
  if (attempt > kLastRetriedNonFolder) EndProcess(ExitStatus::Cancelled);
}

}  // namespace

const char* DetermineDestination() {
  Path windowsDirectory = {};
  platform::GetWindowsDirectoryA(windowsDirectory, sizeof windowsDirectory);
  char systemDrive[3] = {windowsDirectory[0], windowsDirectory[1], '\0'};
  if (!gToBeDetermined) return gDestination;
  gToBeDetermined = false;

  FormDefaultDestination(systemDrive);
  destination dialog;
  std::memcpy(dialog.path, gDestination, sizeof dialog.path);
  for (int attempt = 0;; ++attempt) {
    dialog.DoModal();
    if (dialog.accepted != 1) EndProcess(ExitStatus::Cancelled);
    if (!dialog.overlongText.empty()) {
      std::string caption = dialog.overlongText;
      ReplaceBlanksWithUnderscores(caption.data());
      RefuseNonFolder(caption.c_str(), attempt);
      continue;
    }
    std::memcpy(gDestination, dialog.path, sizeof gDestination);
    ReplaceBlanksWithUnderscores(gDestination);
    if (CheckDestinationPath(gDestination) == 0) {
      RefuseNonFolder(gDestination, attempt);
      continue;
    }
    if (FolderExists(gDestination) == 0) platform::_mkdir(gDestination);
    if (FolderExists(gDestination) == 1) return gDestination;
    if (attempt >= kFirstFinalCreationFailure) {
      ShowRefusal(gDestination, platform::MB_ICONERROR);
      EndProcess(ExitStatus::Cancelled);
    }
    ShowRefusal(gDestination, platform::MB_ICONWARNING);
  }
}

void CutAtLastSeparator(const char* candidate, Path& folder) {
  std::size_t end = std::strlen(candidate);
  while (end > 0) {
    const char last = candidate[end - 1];
    if (last == ':') break;
    --end;
    if (platform::IsPathSeparator(last)) break;
  }
  std::memcpy(folder, candidate, end);
  folder[end] = '\0';
}

int CheckDestinationPath(Path& path) {
  platform::DropTrailingDotsAndBlanks(path);
  std::size_t length = std::strlen(path);
  if (length > 0 && platform::IsPathSeparator(path[length - 1])) path[--length] = '\0';
  if (length >= 2 && length <= 3 && path[1] == ':') {
    std::strcpy(path + 2, "\\kelvo");
    return 1;
  }
  platform::WIN32_FIND_DATAA entry;
  const platform::HANDLE search = platform::FindFirstFileA(path, &entry);
  if (search == platform::INVALID_HANDLE_VALUE) return 1;
  platform::FindClose(search);
  return (entry.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
}

void ForgetDestination() {
  gDestination[0] = '\0';
  gToBeDetermined = true;
}
