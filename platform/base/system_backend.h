// What a system backend provides: one table of operations, filled by the backend of the
// build (posix_system.cpp or win32_system.cpp) and called only by the common layer's
// dispatch (dispatch.h), which puts the fault seam in front of it. The core never includes
// this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/path_rules.h"
#include "platform/system.h"

namespace platform {

// What stands at a replacement's target just before the commit takes it away, and the
// sizes, by which the copy's tally tells a new file from a replaced or an unchanged one.
enum class TargetEntry {
  Missing,  // no entry
  Other,    // a link, a folder, a special file: nothing whose bytes are compared
  File,     // a regular file
};
struct ReplacementSizes {
  std::uint64_t written = 0;  // the bytes of the closed replacement file
  TargetEntry target = TargetEntry::Missing;
  std::uint64_t targetBytes = 0;  // of a regular file at the target
};

// Each entry keeps the contract of the system.h function of the same name.
struct SystemBackend {
  PathStyle pathStyle;

  // FindFirstFileA when `searchOp` is FindExSearchNameMatch, else FindFirstFileExA's
  // search limited to folders.
  HANDLE (*findFirstFile)(const char* pattern, FINDEX_SEARCH_OPS searchOp, WIN32_FIND_DATAA* data);
  BOOL (*findNextFile)(HANDLE search, WIN32_FIND_DATAA* data);
  BOOL (*findClose)(HANDLE search);

  DWORD (*getLogicalDrives)();
  UINT (*getDriveType)(const char* root);
  BOOL (*driveMapsFileSystemRoot)(const char* root);

  DWORD(*getProfileString)
  (const char* section, const char* key, const char* fallback, char* out, DWORD size);
  UINT (*getWindowsDirectory)(char* out, UINT size);

  void (*initialiseCommandLine)(int argc, char** argv);
  const char* (*getCommandLine)();
  DWORD (*getModuleFileName)(void* module, char* out, DWORD size);
  BOOL (*getVersion)(OSVERSIONINFOA* info);
  int (*stderrTerminalColumns)();
  RunIdentity (*runIdentity)();

  int (*wideCharToMultiByte)(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback);
  std::string (*systemTextToUtf8)(const std::string& text);
  std::string (*utf8ToSystemText)(const std::string& text);

  HGLOBAL (*globalAlloc)(UINT flags, std::size_t bytes);
  std::size_t (*globalSize)(HGLOBAL block);
  HGLOBAL (*globalFree)(HGLOBAL block);

  DWORD (*getLastError)();
  void (*setLastError)(DWORD error);

  DWORD (*getFileAttributes)(const char* path);
  BOOL (*getFileIdentity)(const char* path, FileIdentity* identity);
  BOOL (*getOpenFileState)(std::FILE* stream, OpenFileState* state);

  int (*access)(const char* path, int mode);
  int (*makeFolder)(const char* path);
  std::FILE* (*openFile)(const char* path, const char* mode);
  SettingsFileRead (*readSettingsFile)(const char* path, std::string* content);
  // Sets the stream's error indicator, so that an injected read or write fault is seen by
  // ferror as a real one would be.
  void (*markStreamFailed)(std::FILE* stream);

  // The steps of a replacement file, which system.cpp runs in order behind the fault seam.
  // `named` asks for a file named from its creation on, as where there are no unnamed ones.
  ReplacementFile* (*createReplacementFile)(const char* target, std::FILE* source, bool named);
  std::FILE* (*replacementStream)(ReplacementFile* replacement);
  // Copies up to `count` bytes from where `source` stands to the end of what the replacement
  // holds, inside the kernel, moving both on; the bytes copied, or -1 where it cannot for
  // these two files (a system without such a copy, another file system, one that refuses it,
  // a replacement whose holes are kept). Null where the system has no such copy.
  long long (*copyIntoReplacement)(std::FILE* source, ReplacementFile* replacement,
                                   std::size_t count);
  // Writes out and closes the stream, keeping the file; FALSE with errno set when the
  // stream had failed or cannot be written out or closed.
  BOOL (*closeReplacementStream)(ReplacementFile* replacement);
  // Puts the closed file in the target's place; FALSE with the last error set.
  BOOL (*replaceTarget)(ReplacementFile* replacement);
  // Closes what is still open, removes the file unless it has replaced the target, and
  // frees the replacement.
  void (*releaseReplacementFile)(ReplacementFile* replacement);
  // Of a replacement whose stream is closed: its sizes and what stands at its target.
  ReplacementSizes (*measureReplacement)(ReplacementFile* replacement);
  // The closed replacement file, and the regular file at its target, each opened anew as
  // a binary stream for reading from its beginning, which the caller closes; null when it
  // cannot be opened, or the target is no regular file any more. Neither open can block.
  std::FILE* (*openReplacementForReading)(ReplacementFile* replacement);
  std::FILE* (*openTargetForReading)(ReplacementFile* replacement);
  // Removes from `folder` the files that replacements of runs killed before their commit
  // left there (IsReplacementName); the names removed.
  std::vector<std::string> (*removeLeftReplacements)(const char* folder);

  BOOL (*checkSystemPresent)(std::string& problem);
  BOOL (*lockInstallationFolder)(const char* path);
  void (*holdSourceTree)(const char* path);

  void (*refreshSystemState)();

  // Ends the process at once, running nothing of its own, as a crash or a kill would: the
  // action of a crash point (TCI_KILL_AT).
  void (*killProcess)();
};

// The backend of this build, which the common layer binds (dispatch.h).
const SystemBackend& BuildSystemBackend();

}  // namespace platform
