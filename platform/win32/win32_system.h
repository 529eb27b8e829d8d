// The Win32 backend's own interface: the operations win32_system.cpp binds into the table,
// and what the backend's files share. Only win32_*.cpp include it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32_common/windows_bridge.h"

namespace platform {

struct ReplacementSizes;

// win32_errors.cpp: the thread's last error, and the errno value a run-time library call
// reports for the Win32 error that made it fail.
DWORD win32GetLastError();
void win32SetLastError(DWORD error);
int win32ErrnoOfError(DWORD error);
// Sets errno from the thread's last error; returns -1, as a failed run-time call does.
int win32FailWithLastError();
// Whether `path` is shorter than MAX_PATH characters, as Windows' narrow calls need it to
// be (Wine's take longer ones); when it is not, the last error is
// ERROR_FILENAME_EXCED_RANGE and errno ENAMETOOLONG, as Windows and its run-time library
// report it.
bool win32FitsInPath(const char* path);

// win32_text.cpp
int win32WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback);
std::string win32SystemTextToUtf8(const std::string& text);
std::string win32Utf8ToSystemText(const std::string& text);

// win32_process.cpp
void win32InitialiseCommandLine(int argc, char** argv);
const char* win32GetCommandLine();
DWORD win32GetModuleFileName(void* module, char* out, DWORD size);
BOOL win32GetVersion(OSVERSIONINFOA* info);
int win32StderrTerminalColumns();
RunIdentity win32RunIdentity();

// win32_newer_functions.cpp: the functions newer than Windows XP, found at run time; null
// where the system has none (or TCI_AS_ON_WINDOWS_XP=1 asks for XP's answer).
using Win32SetFileInformationByHandle = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void*,
                                                      DWORD);
using Win32GetFinalPathNameByHandleA = DWORD(WINAPI*)(HANDLE, char*, DWORD, DWORD);
Win32SetFileInformationByHandle win32NewerSetFileInformationByHandle();
Win32GetFinalPathNameByHandleA win32NewerGetFinalPathNameByHandleA();
// Ntdll's NtQueryInformationFile, which every NT has: with kFileNameInformation it names
// a file's path on its volume, from the volume's root.
constexpr ULONG kFileNameInformation = 9;
using Win32NtQueryInformationFile = LONG(WINAPI*)(HANDLE, void* status, void* out, ULONG size,
                                                  ULONG informationClass);
Win32NtQueryInformationFile win32NtQueryInformationFile();
// FindFirstFileA of `pattern` asking for less: no short names and fetches in large
// batches, the values of FindFirstFileExA that Windows 7 brought; XP's standard level
// once the system has refused them (XP: ERROR_INVALID_PARAMETER), and where
// TCI_AS_ON_WINDOWS_XP=1 asks for XP's ways.
// `searchOp` is passed on: Windows leaves out files only where the file system can.
HANDLE win32FindFirstFileLean(const wchar_t* pattern, FINDEX_SEARCH_OPS searchOp,
                              ::WIN32_FIND_DATAW* found);

// win32_memory.cpp
HGLOBAL win32GlobalAlloc(UINT flags, std::size_t bytes);
std::size_t win32GlobalSize(HGLOBAL block);
HGLOBAL win32GlobalFree(HGLOBAL block);

// win32_drives.cpp
DWORD win32GetLogicalDrives();
UINT win32GetDriveType(const char* root);
BOOL win32DriveMapsFileSystemRoot(const char* root);

// win32_profile.cpp: WIN.INI and the Windows directory.
DWORD win32GetProfileString(const char* section, const char* key, const char* fallback, char* out,
                            DWORD size);
UINT win32GetWindowsDirectory(char* out, UINT size);

// A handle closed when it goes out of scope, keeping the last error and errno that tell
// why an earlier call failed.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle();
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// win32_held_trees.cpp: the folder trees a run copies from and installs into.

// The folder that holds `path` and the name in it, cut at the last separator of either kind.
struct PathParts {
  std::string folder;
  std::string name;
};
PathParts win32SplitPath(const std::string& path);

// `path` (system code page) as a full wide path with the \\?\ prefix, which no MAX_PATH
// limit binds; empty, with the last error set, when it has no full form.
std::wstring win32UnlimitedPath(const std::string& path);

// The folders from a held tree's folder down to `folder`, each opened without following a
// reparse point and held against being renamed or removed for the object's life, so that
// no folder on the way can be swapped for a link meanwhile; path() is `folder` on the
// tree's real path, with no link left on it. Outside both trees nothing is held and path()
// is `folder` as it is.
class HeldFolders {
 public:
  explicit HeldFolders(const std::string& folder);
  ~HeldFolders();
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;

  // False, with the last error and errno set, when a folder on the way is a reparse point,
  // no folder, or cannot be opened: nothing below it can be reached.
  bool reached() const { return reached_; }
  const std::string& path() const { return path_; }
  // `name` in the folder, as the calls reach it.
  std::string PathOf(const std::string& name) const;

 private:
  std::vector<HANDLE> held_;
  std::string path_;
  bool reached_ = true;
};

void win32HoldSourceTree(const char* path);
// Holds the folder `path` as the tree the run writes, in place of the one held before;
// the file identities of the folders from its drive's root down to it, the root first,
// or nothing when it cannot be held.
std::vector<FileIdentity> win32HoldDestinationTree(const char* path);

// win32_files.cpp: single files and folders.
DWORD win32GetFileAttributes(const char* path);
// The identity of the file or folder open as `file`; FALSE with the last error set.
BOOL win32IdentityOfHandle(HANDLE file, FileIdentity* identity);
BOOL win32GetFileIdentity(const char* path, FileIdentity* identity);
BOOL win32GetOpenFileState(std::FILE* stream, OpenFileState* state);
int win32Access(const char* path, int mode);
int win32MakeFolder(const char* path);
std::FILE* win32OpenFile(const char* path, const char* mode);
// Opens `path` for reading, links followed, only when it is a file on a disk: a handle,
// or INVALID_HANDLE_VALUE with errno set (kNotRegularFileErrno for a device or a pipe,
// EACCES for a folder).
HANDLE win32OpenRegularForReading(const char* path);
// The C run-time stream over the open `file`, which it then owns; null with errno set,
// and `file` closed, when none can be made.
std::FILE* win32StreamOf(HANDLE file, int crtFlags, const char* mode);
void win32MarkStreamFailed(std::FILE* stream);

// win32_settings_file.cpp
SettingsFileRead win32ReadSettingsFile(const char* path, std::string* content);

// win32_replacement.cpp
ReplacementFile* win32CreateReplacementFile(const char* target, std::FILE* source, bool named);
std::FILE* win32ReplacementStream(ReplacementFile* replacement);
BOOL win32CloseReplacementStream(ReplacementFile* replacement);
BOOL win32ReplaceTarget(ReplacementFile* replacement);
void win32ReleaseReplacementFile(ReplacementFile* replacement);
ReplacementSizes win32MeasureReplacement(ReplacementFile* replacement);
std::FILE* win32OpenReplacementForReading(ReplacementFile* replacement);
std::FILE* win32OpenTargetForReading(ReplacementFile* replacement);

// win32_leftovers.cpp
std::vector<std::string> win32RemoveLeftReplacements(const char* folder);

// win32_search.cpp
HANDLE win32FindFirstFile(const char* pattern, FINDEX_SEARCH_OPS searchOp, WIN32_FIND_DATAA* data);
BOOL win32FindNextFile(HANDLE search, WIN32_FIND_DATAA* data);
BOOL win32FindClose(HANDLE search);

// win32_folder_lock.cpp
BOOL win32LockInstallationFolder(const char* path);

}  // namespace platform
