// The system services the core stands on, declared once with their Win32 names and
// meanings. Each call goes through the fault-injection seam (faults.h) and then to the
// backend of the build: POSIX (Windows as Wine presents it) or Win32.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/path_rules.h"
#include "platform/win32_types.h"

namespace platform {

// Directory search with Windows semantics: a pattern lists every entry of its folder,
// "." and ".." included except at a drive's root; '*' and '?' match in any letter case;
// "*.*" matches every name; a plain path yields the entry itself; a drive root or a
// trailing separator yields nothing. A link to a folder carries FILE_ATTRIBUTE_DIRECTORY
// and FILE_ATTRIBUTE_REPARSE_POINT, and so does a folder that is the root of another file
// system; a link to a file reads as the file. As in Wine, a link that leads nowhere
// (dangling, or a loop) and the Wine prefix's own folder are no entries.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// The same search, told what the caller needs: with FindExSearchLimitToDirectories a backend
// may leave out entries that are no folders (POSIX: those the listing's d_type tells are
// files, without a stat of theirs); links, folders and entries of unknown type are listed as
// FindFirstFileA lists them, and a name that cannot be named is reported passed over all
// the same. `filter` must be null and `flags` 0 or FIND_FIRST_EX_LARGE_FETCH; either level
// fills in the whole record. ERROR_INVALID_PARAMETER for any other value.
HANDLE FindFirstFileExA(const char* pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATAA* data,
                        FINDEX_SEARCH_OPS searchOp, void* filter, DWORD flags);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// An entry the directory search passed over, with the attributes it would have been listed
// with, and why; the backend also says so on stderr. The name is the real one, in UTF-8:
// the system code page may have no spelling of it.
struct PassedOverEntry {
  std::string name;
  DWORD attributes;
  PassedOverReason reason;
};
// What the last FindFirstFileA or FindNextFileA passed over, as GetLastError tells of the
// last call: each of the two starts the list afresh.
const std::vector<PassedOverEntry>& PassedOverByLastSearch();

// Called before each FindFirstFileA, fread and fwrite: the steps of a long scan or copy, so
// that a windowed interface backend can keep its windows answering while the run holds
// the one thread. Null (the default) calls nothing. Returns the hook it replaces.
using BusyHook = void (*)();
BusyHook SetBusyHook(BusyHook hook);

// Bit i set for each existing drive letter 'A'+i.
DWORD GetLogicalDrives();
// DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_REMOTE, DRIVE_CDROM, DRIVE_RAMDISK;
// DRIVE_NO_ROOT_DIR for a letter that is no drive. `root` is "X:\".
UINT GetDriveTypeA(const char* root);
// Whether drive `root` ("X:" or "X:\") is the root of the whole native file system, as
// Wine's usual Z: is: it holds every other user's files and prefixes, so an installation
// found there is not this system's; a typed path on it works as on any drive. The Win32
// backend asks Wine for the drive's native path (wine_get_unix_file_name) and answers TRUE
// when it is the root, "/" once trailing "/" and "/." parts are dropped; on Windows, which
// has no such call, FALSE: a Windows drive holds only itself.
BOOL DriveMapsFileSystemRoot(const char* root);

// WIN.INI lookup: section and key in any letter case, surrounding blanks trimmed, the
// value copied into `out` and always terminated; returns the characters copied.
DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out,
                        DWORD size);
UINT GetWindowsDirectoryA(char* out, UINT size);

// The whole command line, the program's own path first (quoted when it holds a blank).
// POSIX: that path is the program file's real one, links resolved; where the command-line
// tokenizer could not give it back whole, or no Windows path can name it, a bare name
// stands first instead, leaving the folder to GetModuleFileNameA.
const char* GetCommandLineA();
// The full path of the running executable; `module` must be null. POSIX: fails with
// ERROR_INVALID_NAME for a path that no Windows path names alone (a backslash, '*' or
// '?' in a name, a name ending in a dot or blank, a colon in the program's own name).
DWORD GetModuleFileNameA(void* module, char* out, DWORD size);

BOOL GetVersionExA(OSVERSIONINFOA* info);

// Code page CP_ACP, and CP_UTF8 too, so that wide texts reach the transcript whole;
// `chars` = -1 means a terminated text. Returns the bytes written (terminator included),
// or 0 on failure or when the output does not fit.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                        int outBytes, const char* fallbackChar, BOOL* usedFallback);
constexpr UINT CP_UTF8 = 65001;

// The UTF-8 form of a text in the system code page, and back (the same text on POSIX).
std::string SystemTextToUtf8(const std::string& text);
std::string Utf8ToSystemText(const std::string& text);

// How this build reads a path (path_rules.h): the Windows program as Windows does, the
// Linux one taking a native absolute path besides.
PathStyle SystemPathStyle();

// The program's arguments, for GetCommandLineA and GetModuleFileNameA; main passes them
// once at start-up (the Win32 backend asks the system instead).
void InitialiseCommandLine(int argc, char** argv);

// The width in columns of the terminal standard error writes to; 0 when it writes to no
// terminal (a file, a pipe). POSIX: a terminal device, 80 columns when it tells no width.
// Win32: a console screen buffer, the width of its window.
int StderrTerminalColumns();

// Who and where this process is, for the head of a transcript: the build ("linux" or
// "windows"), the user and host it runs as and on, its process id, and the Wine prefix it
// reads (POSIX) or runs in (Win32 under Wine: WINEPREFIX); each empty where the system
// tells none.
struct RunIdentity {
  std::string build;
  std::string user;
  std::string host;
  unsigned long processId = 0;
  std::string winePrefix;
};
RunIdentity CurrentRunIdentity();

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
std::size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

DWORD GetLastError();
void SetLastError(DWORD error);

// A dry run, from SetDryRun(TRUE) on: no folder is created. _mkdir answers as it would
// have (0 where the folder could be made; -1 with errno EEXIST, ENOENT or ENOTDIR where
// an entry stands there or the folder above is missing or no folder), and FindFirstFileA,
// GetFileAttributesA and _access then see each such folder as an empty folder that is
// there. Files are the copy's own concern: it lists each one instead of writing it (ui.h,
// RecordWouldCopy).
void SetDryRun(BOOL dryRun);
BOOL IsDryRun();

// What the target of a copied file held just before the copy replaced it.
enum class TargetBefore {
  Missing,    // nothing: the file is new
  Different,  // other content, or something that is no regular file (a link)
  Same,       // the very bytes the copy brings; it is replaced all the same
};

// The regular file at `target` opened to be read alongside a copy's source, unbuffered, so
// that the copy tells a target holding its very bytes without reading either file again;
// for the dry run, which copies nothing. Null when there is nothing to compare with,
// `found` then saying what the copy would find there: Missing, or Different for a link, a
// folder or what cannot be opened without blocking.
std::FILE* OpenTargetToCompare(const char* target, TargetBefore* found);

// Attributes of one path (FILE_ATTRIBUTE_READONLY when nobody may write it), or
// INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD GetFileAttributesA(const char* path);

// What makes two paths the same file or folder, links and letter case resolved.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t index;
};
// Whether two identities are those of one file or folder.
inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index;
}
BOOL GetFileIdentityA(const char* path, FileIdentity* identity);

// What tells one moment of an open file from another: its size, when it last changed, and
// which file it is. Anything that writes to the file or cuts it in between gives another
// state; a copy compares the state its source had at its open with the one after its last
// read (one call, on the open file).
// - POSIX: st_size, the change time (st_ctim, in nanoseconds), st_dev and st_ino.
// - Win32: GetFileInformationByHandle's size, last-write time and file index (volume 0).
struct OpenFileState {
  std::uint64_t bytes;
  std::uint64_t changed;
  FileIdentity identity;
};
inline bool operator==(const OpenFileState& a, const OpenFileState& b) {
  return a.bytes == b.bytes && a.changed == b.changed && a.identity == b.identity;
}
// The state of the file `stream` reads; FALSE with errno set when it cannot be had.
BOOL GetOpenFileState(std::FILE* stream, OpenFileState* state);

// The errno value of fopen for what is no regular file (a FIFO, socket or device), which
// is refused without being read or written, so that nothing waits on it or reads it
// without end.
constexpr int kNotRegularFileErrno = ENXIO;

// The run-time library's calls, with Windows paths. errno tells why one failed.
int _access(const char* path, int mode);
int _mkdir(const char* path);
// Opening for reading follows links; opening for writing never goes through a link of the
// file's own (ELOOP). Either opens regular files only (kNotRegularFileErrno otherwise) and
// never waits for a FIFO's other end. A folder cannot be opened (EACCES), as on Windows.
std::FILE* fopen(const char* path, const char* mode);
std::size_t fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
// A stream that failed before, in a read or a write, is closed all the same and reports
// EOF with errno EIO on either build, as Windows' run-time library fails such a close.
int fclose(std::FILE* stream);

// The files the program takes settings from (WIN.INI, the prefix's system.reg, an answers
// file) hold a few KiB; only system.reg grows, to some MiB in a prefix that holds many
// programs. A file beyond this bound is no such file but a mistake or an attack (a sparse
// file, a log put in its place), and is not read, so that it can exhaust neither memory
// nor time; 16 MiB leaves room to the largest real one and is read in milliseconds.
constexpr std::size_t kSettingsFileLimit = std::size_t{16} << 20;

enum class SettingsFileRead {
  Read,
  Failed,       // it cannot be found, opened or read; errno tells why
  Folder,       // a folder stands there
  SpecialFile,  // a FIFO, socket or device stands there
  TooLarge,     // it holds more than kSettingsFileLimit bytes
};
// Reads the settings file at `path` (a Windows or native path, as fopen takes) whole into
// `content`: only a regular file, links followed, of at most kSettingsFileLimit bytes. A
// FIFO or device is never read, and its opening can neither block nor make it the
// controlling terminal.
SettingsFileRead ReadSettingsFile(const char* path, std::string* content);
// Why a settings file was not read, to follow its name: "is a folder" and the like; empty
// for Read and Failed, which errno explains.
std::string SettingsFileRefusal(SettingsFileRead result);

// A file that replaces a target whole, written through a stream and put in the target's
// place only when committed; until then, and whenever it fails, the target stays as it was
// and no file of the replacement's is left. How each backend names it: docs/PLATFORM.md.
struct ReplacementFile;

// How the name a replacement file bears begins.
inline constexpr char kReplacementNamePrefix[] = ".tci~";

// Whether `name` is one that only the replacements' name generator makes: the prefix, six
// random characters and five more computed from them. A user's file merely named alike
// (`g.txt.tci~`, `.tci~notes`) is none.
bool IsReplacementName(std::string_view name);

// Removes from the folder `folder` every file that a replacement of a run killed before
// its commit left there: a regular file (of one link, on POSIX) whose name
// IsReplacementName takes, never a link, a folder or any other name. Each removed is said
// on stderr and by a `leftover-removed` event in the transcript; a dry run removes
// nothing. Returns how many were removed.
int RemoveLeftReplacementFiles(const char* folder);

// Makes the replacement of `target`. On POSIX its permission bits are those of the file the
// stream `source` reads, without the set-id and sticky bits and always writable by its
// owner (a copy is never read-only, as on Windows), narrowed by the umask; those of any new
// file when `source` is null; a source with holes (fewer blocks than its length takes)
// gives a file whose pages of zeros are holes, room being made up front only for the
// source's data. Null with errno set when it cannot be made: the folder is missing,
// cannot be written or is a link, or a folder stands at `target` (EACCES).
ReplacementFile* CreateReplacementFile(const char* target, std::FILE* source);

// The binary stream the content is written through, with fwrite. It belongs to the
// replacement: the commit or the abandonment closes it.
std::FILE* ReplacementStream(ReplacementFile* replacement);

// What CopyIntoReplacement did with one block.
enum class RangeCopy {
  Copied,       // `copied` bytes moved on into the replacement
  Refused,      // nothing: the system cannot copy between these two files itself
  ReadFailed,   // the source failed (an injected read fault); see errno
  WriteFailed,  // the replacement failed (an injected write fault); see errno
};
// Copies up to `count` bytes (at least one) from where `source` stands into the
// replacement, as fread then fwrite of one block would but without the bytes passing
// through the program, where the system can copy them itself: Linux's copy_file_range.
// Behind the read and write faults of the two calls it stands for. Refused where it cannot,
// or where it copied nothing (its end is told by fread), the caller then reading and writing
// the block itself; never for a replacement whose holes are kept.
RangeCopy CopyIntoReplacement(std::FILE* source, ReplacementFile* replacement, std::size_t count,
                              std::size_t* copied);

// The regular file at the replacement's target opened for reading from its beginning,
// unbuffered, never through a link nor blocking, to be compared with the content as it is
// written; null when none can be. The caller closes it before the commit.
std::FILE* OpenReplacedTarget(ReplacementFile* replacement);

enum class CommitResult {
  Committed,     // the target holds the content written
  CloseFailed,   // the stream had failed, or cannot be written out or closed; see errno
  RenameFailed,  // the file cannot take the target's place; see GetLastError
};
// Closes the stream, checked, and then puts the file in the target's place, which fails
// as MoveFileExA would (a read-only target, a folder). The replacement is released
// whatever the result.
// What a committed file was: what stood at its target before, and its bytes.
struct CommittedFile {
  TargetBefore before = TargetBefore::Missing;
  std::uint64_t bytes = 0;
};
// `committed`, when given, is set once the file is in its target's place. `compared`, when
// given, is what a comparison of the content with the target as it was written found
// (Missing when there was no target to compare with): the commit then only confirms it by
// the sizes, reading neither file; without it, the commit compares the two files.
CommitResult CommitReplacementFile(ReplacementFile* replacement, CommittedFile* committed = nullptr,
                                   const TargetBefore* compared = nullptr);

// Releases the replacement, removing its file; the target is not touched.
void AbandonReplacementFile(ReplacementFile* replacement);

// Whether the system the backend presents Windows from is there at all: FALSE, with
// `problem` saying what is missing where, when it is not.
// - POSIX: the Wine prefix ($WINEPREFIX, else $HOME/.wine) must be a folder holding its
//   dosdevices folder, without which there are no drives.
// - Win32: always TRUE.
BOOL CheckSystemPresent(std::string& problem);

// Takes, for the rest of the process, the lock that keeps two installations out of one
// folder tree: none on `path`, inside or above it, in another process (docs/PLATFORM.md).
// FALSE, with ERROR_LOCK_VIOLATION, when another holds it; TRUE also where none can be had.
BOOL LockInstallationFolder(const char* path);

// Takes the installer folder `path` as the tree the copy reads for the rest of the process:
// below it, folders are listed and files read only through folders reached from it without
// passing a link, even one put in place while the copy runs. Where the folder cannot be
// held, what lies below it fails to be read as the folder failed.
// - POSIX: the folder held open, in place of the one held before.
// - Win32: its own way (a later backend).
void HoldSourceTree(const char* path);

}  // namespace platform
