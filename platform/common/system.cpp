// The system services as the core calls them: the fault seam first, then the backend of
// the build (the program's start and the replacement files have files of their own).
// Nothing here depends on the operating system.
#include "platform/system.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/base/call_results.h"
#include "platform/base/passed_over.h"
#include "platform/common/copy_tally.h"
#include "platform/common/dispatch.h"
#include "platform/common/dry_run.h"
#include "platform/common/faults.h"

namespace platform {

// The backend of the build, with the crash point a test may set for the built program
// (TCI_KILL_AT=write:12) armed before its first call.
const SystemBackend& Backend() {
  static const SystemBackend& backend = []() -> const SystemBackend& {
    const SystemBackend& built = BuildSystemBackend();
    if (const char* crashPoint = std::getenv("TCI_KILL_AT")) {
      faults::ArmActionFromText(crashPoint, built.killProcess);
    }
    return built;
  }();
  return backend;
}

namespace {

using faults::Operation;

BusyHook busyHook = nullptr;

}  // namespace

void TellBusy() {
  if (busyHook != nullptr) busyHook();
}

BusyHook SetBusyHook(BusyHook hook) {
  const BusyHook replaced = busyHook;
  busyHook = hook;
  return replaced;
}

namespace {

HANDLE FindFirst(const char* pattern, FINDEX_SEARCH_OPS searchOp, WIN32_FIND_DATAA* data) {
  TellBusy();
  ForgetPassedOver();
  if (dry_run::Active()) {
    const HANDLE made = dry_run::FindMadeFolder(pattern, data);
    if (made != INVALID_HANDLE_VALUE) return made;
  }
  return Backend().findFirstFile(pattern, searchOp, data);
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  return FindFirst(pattern, FindExSearchNameMatch, data);
}

HANDLE FindFirstFileExA(const char* pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATAA* data,
                        FINDEX_SEARCH_OPS searchOp, void* filter, DWORD flags) {
  const bool known =
      (level == FindExInfoStandard || level == FindExInfoBasic) &&
      (searchOp == FindExSearchNameMatch || searchOp == FindExSearchLimitToDirectories) &&
      filter == nullptr && (flags & ~FIND_FIRST_EX_LARGE_FETCH) == 0;
  if (!known) {
    ForgetPassedOver();
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return FindFirst(pattern, searchOp, data);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
  ForgetPassedOver();
  if (dry_run::IsMadeFolderSearch(search)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return Backend().findNextFile(search, data);
}

BOOL FindClose(HANDLE search) {
  return dry_run::IsMadeFolderSearch(search) ? TRUE : Backend().findClose(search);
}

DWORD GetLogicalDrives() { return Backend().getLogicalDrives(); }

UINT GetDriveTypeA(const char* root) { return Backend().getDriveType(root); }

BOOL DriveMapsFileSystemRoot(const char* root) { return Backend().driveMapsFileSystemRoot(root); }

DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out,
                        DWORD size) {
  return Backend().getProfileString(section, key, fallback, out, size);
}

UINT GetWindowsDirectoryA(char* out, UINT size) { return Backend().getWindowsDirectory(out, size); }

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!Backend().getVersion(info)) return FALSE;
  const int platformId = faults::PlatformIdOverride();
  if (platformId >= 0) info->dwPlatformId = static_cast<DWORD>(platformId);
  return TRUE;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                        int outBytes, const char* fallbackChar, BOOL* usedFallback) {
  return Backend().wideCharToMultiByte(codePage, flags, wide, chars, out, outBytes, fallbackChar,
                                       usedFallback);
}

std::string SystemTextToUtf8(const std::string& text) { return Backend().systemTextToUtf8(text); }

std::string Utf8ToSystemText(const std::string& text) { return Backend().utf8ToSystemText(text); }

PathStyle SystemPathStyle() { return Backend().pathStyle; }

void InitialiseCommandLine(int argc, char** argv) { Backend().initialiseCommandLine(argc, argv); }

int StderrTerminalColumns() { return Backend().stderrTerminalColumns(); }

RunIdentity CurrentRunIdentity() { return Backend().runIdentity(); }

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  if (const int error = faults::Check(Operation::Allocate)) {
    SetLastError(static_cast<DWORD>(error));
    return nullptr;
  }
  return Backend().globalAlloc(flags, bytes);
}

std::size_t GlobalSize(HGLOBAL block) { return Backend().globalSize(block); }

HGLOBAL GlobalFree(HGLOBAL block) { return Backend().globalFree(block); }

DWORD GetLastError() { return Backend().getLastError(); }

void SetLastError(DWORD error) { Backend().setLastError(error); }

BOOL CheckSystemPresent(std::string& problem) { return Backend().checkSystemPresent(problem); }

BOOL LockInstallationFolder(const char* path) { return Backend().lockInstallationFolder(path); }

void HoldSourceTree(const char* path) { Backend().holdSourceTree(path); }

void SetDryRun(BOOL dryRun) { dry_run::SetActive(dryRun != FALSE); }

BOOL IsDryRun() { return dry_run::Active() ? TRUE : FALSE; }

DWORD GetFileAttributesA(const char* path) {
  if (dry_run::Active() && dry_run::IsMadeFolder(path)) return FILE_ATTRIBUTE_DIRECTORY;
  return Backend().getFileAttributes(path);
}

BOOL GetFileIdentityA(const char* path, FileIdentity* identity) {
  return Backend().getFileIdentity(path, identity);
}

BOOL GetOpenFileState(std::FILE* stream, OpenFileState* state) {
  return Backend().getOpenFileState(stream, state);
}

int _access(const char* path, int mode) {
  if (dry_run::Active() && dry_run::IsMadeFolder(path)) return 0;
  return Backend().access(path, mode);
}

int _mkdir(const char* path) {
  if (const int error = faults::Check(Operation::FolderCreate)) {
    errno = error;
    return -1;
  }
  if (dry_run::Active()) return dry_run::MakeFolder(path);
  const int made = Backend().makeFolder(path);
  if (made == 0) CountFolderCreated();
  return made;
}

std::FILE* fopen(const char* path, const char* mode) {
  if (const int error = faults::Check(Operation::FileOpen)) {
    errno = error;
    return nullptr;
  }
  return Backend().openFile(path, mode);
}

// The streams are the C library's on every system; only opening needs the backend's paths.
std::size_t fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  TellBusy();
  if (const int error = faults::Check(Operation::Read)) {
    Backend().markStreamFailed(stream);
    errno = error;
    return 0;
  }
  return std::fread(buffer, size, count, stream);
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
  TellBusy();
  if (const int error = faults::Check(Operation::Write)) {
    Backend().markStreamFailed(stream);
    errno = error;
    return 0;
  }
  return std::fwrite(buffer, size, count, stream);
}

int fclose(std::FILE* stream) {
  if (const int error = faults::Check(Operation::Close)) {
    // The stream is released all the same, so that a test of a failed close leaks nothing.
    std::fclose(stream);
    errno = error;
    return EOF;
  }
  return CloseStreamChecked(stream) ? 0 : EOF;
}

SettingsFileRead ReadSettingsFile(const char* path, std::string* content) {
  for (const Operation operation : {Operation::FileOpen, Operation::Read}) {
    if (const int error = faults::Check(operation)) {
      errno = error;
      return SettingsFileRead::Failed;
    }
  }
  return Backend().readSettingsFile(path, content);
}

void RefreshSystemState() { Backend().refreshSystemState(); }

}  // namespace platform
