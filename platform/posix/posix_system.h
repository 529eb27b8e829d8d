// The POSIX backend's own interface: the operations posix_system.cpp binds into the table,
// and what the backend's files share. Only posix_*.cpp include it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace platform {

struct ReplacementSizes;

// Win32 error codes that only the backend reports.
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

// posix_errors.cpp: the thread's last error, and how errno values read as Win32 errors.
DWORD posixGetLastError();
void posixSetLastError(DWORD error);
DWORD posixErrorOfErrno(int error);
// The errno value a run-time library call reports for a path that could not be translated.
int posixErrnoOfError(DWORD error);

// posix_text.cpp
int posixWideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback);
std::string posixSystemTextToUtf8(const std::string& text);
std::string posixUtf8ToSystemText(const std::string& text);
// `bytes` in the Windows code page `codePage` as UTF-8, byte for byte as Windows maps them;
// nothing when a byte is undefined there, a double-byte character is cut, the code page is
// none that posixReadsCodePage accepts, or text beyond ASCII finds no converter.
std::optional<std::string> posixCodePageToUtf8(std::string_view bytes, UINT codePage);
// Whether `codePage` is one of the ANSI code pages Wine gives a prefix (874, 932, 936,
// 949, 950, 1250-1258) or UTF-8 (65001).
bool posixReadsCodePage(UINT codePage);
// Whether the C library has a converter for it, as text beyond ASCII needs.
bool posixConvertsCodePage(UINT codePage);
// UTF-16 text (without its byte-order mark) as UTF-8, the system text here. A surrogate
// without its other half becomes U+FFFD; an odd last byte is dropped.
std::string posixUtf16ToUtf8(std::string_view bytes, bool bigEndian);

// posix_process.cpp
void posixInitialiseCommandLine(int argc, char** argv);
const char* posixGetCommandLine();
DWORD posixGetModuleFileName(void* module, char* out, DWORD size);
BOOL posixGetVersion(OSVERSIONINFOA* info);
int posixStderrTerminalColumns();
RunIdentity posixRunIdentity();

// posix_memory.cpp
HGLOBAL posixGlobalAlloc(UINT flags, std::size_t bytes);
std::size_t posixGlobalSize(HGLOBAL block);
HGLOBAL posixGlobalFree(HGLOBAL block);

// posix_drives.cpp: the Wine prefix and the drives it declares.
// The prefix folder ($WINEPREFIX, else $HOME/.wine); empty when there is none.
const std::string& posixPrefix();
// The native folder of drive 'A'+index, links resolved; nullptr when it is no drive.
const std::string* posixDriveFolder(int index);
DWORD posixGetLogicalDrives();
UINT posixGetDriveType(const char* root);
// The drive whose folder holds the resolved native folder `folder` (the deepest such
// folder wins, then the first letter); -1 when no drive holds it.
int posixDriveHolding(const std::string& folder);
BOOL posixDriveMapsFileSystemRoot(const char* root);
// Whether an entry's stat is that of the prefix folder, which listings leave out.
bool posixIsPrefixFolder(const struct stat& status);
// posix_registry.cpp: the prefix's system.reg.
// Its text, read once; empty when there is none or it cannot be read (said on stderr).
const std::string& posixSystemRegistry();
struct RegistryString {
  std::string name;
  std::string value;
};
// The string values ("name"="value", unescaped) of the key `key` ("A\\B" as system.reg
// writes it, any letter case) in a system.reg text, in file order.
std::vector<RegistryString> posixRegistryStrings(std::string_view registry, std::string_view key);
void posixForgetSystemRegistry();

// posix_code_page.cpp: the prefix's ANSI code page.
// The code page system.reg names (Nls\CodePage, value ACP), else the one Wine would give
// the environment's locale.
UINT posixAnsiCodePage();
// The ANSI code page Wine gives a Unix locale name ("ru_RU.UTF-8": 1251), 1252 for "C",
// "POSIX" and every language it has no other for.
UINT posixCodePageOfLocale(std::string_view locale);

// The type of each drive letter 'A'+i.
using DriveTypes = std::array<UINT, 26>;
// The types a system.reg text declares (DRIVE_FIXED for every letter it leaves out).
DriveTypes posixParseDriveTypes(std::string_view registry);
void posixForgetPrefixAndDrives();

// posix_profile.cpp: WIN.INI and the Windows directory.
struct ProfileEntry {
  std::string section;
  std::string key;
  std::optional<std::string> value;  // nothing: not text in the file's code page
};
// The entries of a WIN.INI file's bytes, in file order: each "key=value" line under its
// "[section]", section, key and value trimmed of blanks and the value of one pair of
// enclosing quotes, as UTF-8. After a byte-order mark the file is UTF-8 or UTF-16;
// without one it is in `codePage`, the prefix's ANSI code page: a line that is not text
// there gives an entry without a value when its key is text, and a section whose name is
// not text gives no entries. A NUL ends the name or value it stands in. Comments (';'),
// lines without '=' or with an empty key, and lines before any section are passed over.
// No two entries match in section and key in any letter case.
std::vector<ProfileEntry> posixParseProfile(std::string_view bytes, UINT codePage);
DWORD posixGetProfileString(const char* section, const char* key, const char* fallback, char* out,
                            DWORD size);
UINT posixGetWindowsDirectory(char* out, UINT size);
void posixForgetProfile();

// posix_paths.cpp: Windows paths taken apart and found on the native file system.

// Wine's name of the native root, below which it names a folder on no drive
// ("\\?\unix\tmp\x" for /tmp/x).
inline constexpr std::string_view kPosixNativeRoot = R"(\\?\unix)";

// A path as the caller wrote it: the native folder it starts from (a drive's folder, "/"
// or "" for the current folder) and its components, pointing into the caller's text.
// Relative paths start at the current folder as Wine names it (on its drive, else below
// kPosixNativeRoot). For all but native paths "." and ".." are already resolved, never
// above the root, and trailing dots and blanks dropped as Windows drops them; native paths
// are taken as they are.
struct WindowsPath {
  std::string root;
  std::vector<std::string_view> components;
  bool endsInSeparator = false;
  bool onDrive = false;  // `root` is a drive's folder
  // A Windows path (not a native one) whose last component is a reserved device name,
  // which Wine opens as the device whatever the folder holds, so long as that folder
  // exists (see posixDeviceFolderExists).
  bool namesDevice = false;
};
// ERROR_SUCCESS, ERROR_FILENAME_EXCED_RANGE for a text of MAX_PATH characters or more,
// or ERROR_PATH_NOT_FOUND for a drive that does not exist (a network name, a current
// folder that cannot be told).
DWORD posixParsePath(const char* text, WindowsPath& path);

// Where a path is on the native file system. Components that exist are in their letter
// case on disk; from the first that does not, they follow as the caller wrote them.
struct NativePath {
  std::string path;
  bool exists = false;
  struct stat status {};          // lstat of `path`, when it exists
  DWORD missing = ERROR_SUCCESS;  // otherwise: ERROR_FILE_NOT_FOUND when only the last
                                  // component is missing, else why the path fails
  bool namesDevice = false;       // as WindowsPath's
  int held = -1;                  // the walk's descriptor `status` is the fstat of, else -1
};
// Finds the first `count` components of `path`, each in any letter case when the exact one
// does not exist.
void posixResolve(const WindowsPath& path, std::size_t count, NativePath& native);
// Whether the folder holding a device-named path's last component is a folder that exists:
// only there does Wine find the device ("C:\missing\COM1" is a path not found).
bool posixDeviceFolderExists(const WindowsPath& path);
// posixParsePath and posixResolve of every component: ERROR_SUCCESS or the parse error.
DWORD posixTranslatePath(const char* text, NativePath& native);
// The folder holding a resolved native path.
std::string posixParentOf(const std::string& path);

// posix_listings.cpp: the listings of folders, shared by every lookup in them.
// One entry of a folder: its name, its type as the listing tells it (a d_type value) and
// its place in the file system's own order of the folder.
struct ListedEntry {
  std::string name;
  mutable unsigned char type;
  std::uint32_t place;
};
// The order of the directory search, Wine's (ListedBefore); a bare name finds the first
// entry that equals it in any letter case.
struct ListedBeforeInAnyCase {
  using is_transparent = void;
  bool operator()(const ListedEntry& a, const ListedEntry& b) const;
  bool operator()(const ListedEntry& a, std::string_view b) const;
  bool operator()(std::string_view a, const ListedEntry& b) const;
};
// Every entry of a folder but "." and "..".
struct FolderListing {
  using Entries = std::set<ListedEntry, ListedBeforeInAnyCase>;
  Entries entries;
  // The entry named `name` exactly, else of those that equal it in any letter case the
  // first in the file system's order, as Wine's lookup takes it; nullptr when none does.
  const ListedEntry* Find(std::string_view name) const;
  // The place the next entry made takes: after every entry read.
  std::uint32_t nextPlace = 0;

  FolderListing() = default;
  FolderListing(FolderListing&& other) noexcept;
  FolderListing& operator=(FolderListing&& other) noexcept;

 private:
  // Whether the names equal to `name` in any letter case begin at `at`.
  bool BeginsAt(Entries::const_iterator at, std::string_view name) const;
  // Where the names the last Find looked for began and where they ended: a copy looks
  // each of its files up a few times, one after the other in the listing's own order, so
  // that the next name most often begins at one of them. Never carried to another listing.
  mutable Entries::const_iterator from_;
  mutable Entries::const_iterator after_;
  mutable bool hinted_ = false;
};
// Reads the entries of the open folder `folder` into `listing`; false with errno set.
bool posixReadListing(int folder, FolderListing& listing);
// The cached listing of the native `folder` when it is still current for `status`, a stat of
// the folder made now; nullptr otherwise. A listing handed out stays valid until the next
// call of these functions.
const FolderListing* posixCachedListing(const std::string& folder, const struct stat& status);
// Keeps `listing`, read from `folder` after `status` was taken of it, and hands it out.
const FolderListing* posixKeepListing(const std::string& folder, const struct stat& status,
                                      FolderListing listing);
// The listing of the native `folder`, read now and kept; nullptr with errno set when it
// cannot be listed.
const FolderListing* posixListingOf(const std::string& folder);
// The listing of a folder as a lookup in it finds it: from the cache when it is current,
// else read now; `listing` is nullptr when the folder cannot be listed. `opened` is the
// folder as the walk holds it (see posixDescend), or kNotDescended.
struct CurrentListing {
  const FolderListing* listing = nullptr;
  int opened = -1;
  // The folder is one the walk was told is a real folder, and no longer is one.
  bool refused = false;
};
CurrentListing posixCurrentListingOf(const std::string& folder);
// The program has made the entry `name` (of d_type `type`) in the native `folder`, open as
// `opened` (AT_FDCWD: reached by its path), or put it in place of what bore that name: its
// listing, if kept, takes the entry and the folder's stamp now.
void posixNoteEntryMade(const std::string& folder, const std::string& name, unsigned char type,
                        int opened);
void posixForgetListings();

// posix_descent.cpp: the chain of folders the directory search has listed, held open.
// posixDescend's answer for a folder the chain does not reach.
constexpr int kNotDescended = -2;
// The native `folder` as the chain holds it, when it is a folder of the chain or a real
// folder that a listing of the chain named: a descriptor the chain owns (O_RDONLY), opened
// from its parent's without following a link, or -1 with errno set (ELOOP or ENOTDIR when
// a link or file has taken its place); kNotDescended for any other folder.
int posixDescend(const std::string& folder);
// Readies `opened`, a descriptor posixDescend gave, to be listed from its first entry; false
// with errno set when it cannot be. A folder just reached and not yet read needs no seek.
bool posixRewindHeld(int opened);
// The stat a lookup took of `opened`, the folder just reached, to stand for the stat the
// search that lists it next would take: one call a folder fewer, and no change by others can
// fall between the two that would not as well have come just after the second.
void posixKeepReachedStatus(int opened, const struct stat& status);
// That stat, once, to the lookup that follows the one that kept it; false when none is kept
// for `opened` or another lookup came between.
bool posixTakeReachedStatus(int opened, struct stat& status);
// Called as each path lookup begins (posixResolve).
void posixBeginLookup();
// The search has listed the native `folder`, open as `opened`, which the chain now owns,
// and named `children` in it as real folders. Levels that do not hold the folder are let go.
void posixHandOut(const std::string& folder, int opened, std::vector<std::string> children);
void posixForgetDescent();

// posix_read_ahead.cpp: reading the walk's folders ahead of it, on background threads.
// The search has listed the native `folder` and found the real folders `children` in it, in
// the order it hands them out: when the disk is slow, the threads read the rest of the walk.
void posixReadAheadBelow(const std::string& folder, const std::vector<std::string>& children);
// A listing a thread has read, with the stat of its folder taken before, as posixKeepListing
// asks, and the time it was taken.
struct ReadAheadListing {
  struct stat status {};
  std::chrono::steady_clock::time_point readAt;
  FolderListing listing;
};
// Hands over, once, what a thread has read of the native `folder`; false when it holds none.
bool posixTakeReadAhead(const std::string& folder, ReadAheadListing& taken);
// A listing's first read of its folder took `waited` and brought `bytes` of entries; only the
// listings of the program's own thread tell whether the disk is slow.
void posixNoteListingRead(std::chrono::steady_clock::duration waited, std::size_t bytes);
// For tests: every listing counts as slow, as on a cold disk.
void posixCountEveryListingSlow(bool every);
void posixForgetReadAhead();

// posix_files.cpp: single files and folders.
// Whether the entry of this lstat is a read-only file, which Windows neither replaces,
// deletes nor writes: a regular file nobody may write. A link never is one.
bool posixIsReadOnlyFile(const struct stat& entry);
// The Win32 attributes of an entry from its lstat `entry`, the stat of what it leads to
// (`entry` itself unless it is a link) and the device of the folder holding it.
DWORD posixAttributesOf(const struct stat& entry, const struct stat& target, dev_t folderDevice);
// The same for a path that exists, its link followed where it is one; false with errno
// set for a link that leads nowhere (dangling, or a loop).
bool posixAttributesOfPath(const NativePath& native, DWORD& attributes);
DWORD posixGetFileAttributes(const char* path);
BOOL posixGetFileIdentity(const char* path, FileIdentity* identity);
BOOL posixGetOpenFileState(std::FILE* stream, OpenFileState* state);
int posixAccess(const char* path, int mode);
int posixMakeFolder(const char* path);
std::FILE* posixOpenFile(const char* path, const char* mode);
// Opens the native `path` for reading (`flags` O_RDONLY or O_RDWR) only when it is a
// regular file, so that nothing waits on a FIFO or reads a device without end; a
// descriptor ready for blocking reads, or -1 with errno set (kNotRegularFileErrno for a
// FIFO, socket or device, EACCES for a folder, as on Windows). `entry` is the lstat of
// `path` when the caller has it, else null.
int posixOpenRegularForReading(const std::string& path, int flags,
                               const struct stat* entry = nullptr);
void posixMarkStreamFailed(std::FILE* stream);

// posix_settings_file.cpp: the files settings come from, read as system.h's
// ReadSettingsFile says, from a Windows or native path.
SettingsFileRead posixReadSettingsFile(const char* path, std::string* content);
// The content of the settings file at the native `path`, or the empty text when it is
// missing or is not read; a file that is there and is not read is said so on stderr, with
// `what` ("WIN.INI") before its path.
std::string posixSettingsFileOrNothing(const std::string& path, const char* what);

// posix_replacement.cpp: files that replace a target whole.
ReplacementFile* posixCreateReplacementFile(const char* target, std::FILE* source, bool named);
std::FILE* posixReplacementStream(ReplacementFile* replacement);
BOOL posixCloseReplacementStream(ReplacementFile* replacement);
long long posixCopyIntoReplacement(std::FILE* source, ReplacementFile* replacement,
                                   std::size_t count);
BOOL posixReplaceTarget(ReplacementFile* replacement);
void posixReleaseReplacementFile(ReplacementFile* replacement);
ReplacementSizes posixMeasureReplacement(ReplacementFile* replacement);
std::FILE* posixOpenReplacementForReading(ReplacementFile* replacement);
std::FILE* posixOpenTargetForReading(ReplacementFile* replacement);

// posix_leftovers.cpp
std::vector<std::string> posixRemoveLeftReplacements(const char* folder);

// posix_wildcards.cpp: Windows' matching of a search pattern's last component.
// '*' matches any run of characters, '?' exactly one; letters match in any case.
bool posixMatchesWildcards(std::string_view pattern, std::string_view name);
// The same, and a final ".*" also matches a name without that extension, so "*.*"
// matches every name.
bool posixMatchesPattern(std::string_view pattern, std::string_view name);

// posix_search.cpp: the directory search.
HANDLE posixFindFirstFile(const char* pattern, FINDEX_SEARCH_OPS searchOp, WIN32_FIND_DATAA* data);
BOOL posixFindNextFile(HANDLE search, WIN32_FIND_DATAA* data);
BOOL posixFindClose(HANDLE search);

// posix_prefix_check.cpp: whether the Wine prefix is there.
BOOL posixCheckSystemPresent(std::string& problem);

// posix_folder_lock.cpp: the lock of an installation's destination.
BOOL posixLockInstallationFolder(const char* path);

// posix_held_trees.cpp: the folder trees a run copies from and installs into.
// Holds the folder `path` as the tree the copy reads, and the folder at the native path
// `folder` as the tree it writes, each with its links followed and in place of the one
// held before. Where the folder cannot be opened, what lies below it fails as it did.
void posixHoldSourceTree(const char* path);
void posixHoldDestinationTree(const std::string& folder);
// Whether the native `folder` is the destination tree's folder or lies below it.
bool posixInDestinationTree(const std::string& folder);
// Opens the native `folder` (O_PATH) to create entries in, never through a link of its
// own. In the destination tree it is reached from the tree's own folder without following
// any link on the way, so that a folder of the tree swapped for a link during the copy
// fails (ELOOP). -1 with errno set on failure.
int posixOpenFolderToCreateIn(const std::string& folder);
// The same for a folder of the destination tree, kept open by the tree for the calls that
// follow and so never closed by the caller; -2 for a folder outside the tree, which the
// caller opens itself, and -1 with errno set on failure.
int posixKeepFolderToCreateIn(const std::string& folder);
// The descriptor (O_PATH) posixKeepFolderToCreateIn keeps for the native `folder`, when it
// keeps that folder now; else -1.
int posixKeptFolderOf(const std::string& folder);
// Opens the native `folder` to list it (links followed), in the source tree reached from
// the tree's folder without following any link on the way (ELOOP where one is met). -1
// with errno set on failure.
int posixOpenFolderToList(const std::string& folder);
// Opens the native `path` with `flags` (O_CLOEXEC added): in the source tree reached from
// the tree's folder without following any link on the way, the entry itself included
// (ELOOP where one is met); elsewhere as the path says. -1 with errno set on failure.
int posixOpenSourceEntry(const std::string& path, int flags);
// How a native path is reached to read it: in the source tree, from its folder reached
// without following any link on the way (the entry itself may be a link to a file, which
// is read as the file); elsewhere as the path says.
class SourcePath {
 public:
  explicit SourcePath(const std::string& path);
  ~SourcePath();
  SourcePath(const SourcePath&) = delete;
  SourcePath& operator=(const SourcePath&) = delete;

  // The folder to pass to the *at calls with name(): a descriptor, AT_FDCWD for a path
  // outside the source tree, or -1 with errno set when its folder cannot be reached.
  int folder() const { return folder_; }
  const char* name() const { return name_.c_str(); }

 private:
  int folder_ = AT_FDCWD;
  std::string name_;
};

// posix_system.cpp
void posixRefreshSystemState();

}  // namespace platform
