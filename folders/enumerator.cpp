#include "folders/enumerator.h"

#include <cstring>

#include "folders/entry_kind.h"
#include "platform/system.h"
#include "support/path.h"

namespace {

// The cursor: the open search (or none) and the name most recently handed out.
platform::HANDLE openSearch = platform::INVALID_HANDLE_VALUE;
Path nameBuffer = "";
std::vector<platform::PassedOverEntry> passedOver;

static_assert(sizeof nameBuffer == sizeof platform::WIN32_FIND_DATAA::cFileName,
              "every entry name fits in the name buffer");

// Terminated here too, so that a record without a terminator cannot run past the buffer.
void KeepName(const platform::WIN32_FIND_DATAA& entry) {
  std::memcpy(nameBuffer, entry.cFileName, sizeof nameBuffer);
  nameBuffer[sizeof nameBuffer - 1] = '\0';
}

// Keeps what the search call just made passed over.
void KeepPassedOver() {
  const std::vector<platform::PassedOverEntry>& entries = platform::PassedOverByLastSearch();
  passedOver.insert(passedOver.end(), entries.begin(), entries.end());
}

}  // namespace

const char* NextEntry(const char* pattern, int mode) {
  const bool wantFolders = (mode & 1) != 0;
  platform::WIN32_FIND_DATAA entry;
  do {
    nameBuffer[0] = '\0';
    if (openSearch == platform::INVALID_HANDLE_VALUE) {
      passedOver.clear();
      openSearch = platform::FindFirstFileA(pattern, &entry);
      KeepPassedOver();
      if (openSearch == platform::INVALID_HANDLE_VALUE) return nameBuffer;
    } else {
      const platform::BOOL found = platform::FindNextFileA(openSearch, &entry);
      KeepPassedOver();
      if (!found) {
        platform::FindClose(openSearch);
        openSearch = platform::INVALID_HANDLE_VALUE;
        return nameBuffer;
      }
    }
    KeepName(entry);
  } while (IsFolderEntry(entry.dwFileAttributes) != wantFolders);
  return nameBuffer;
}

const char* NextFileName(const char* pattern) { return NextEntry(pattern, kEnumerateFiles); }

const char* NextFolderName(const char* pattern) { return NextEntry(pattern, kEnumerateFolders); }

const std::vector<platform::PassedOverEntry>& EnumerationPassedOver() { return passedOver; }
