// The system services as the core calls them: the fault seam first, then the backend of
// the build. Nothing here depends on the operating system.
#include "platform/system.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "platform/common/copy_tally.h"
#include "platform/common/dry_run.h"
#include "platform/common/faults.h"
#include "platform/common/system_backend.h"
#include "platform/common/terminal_text.h"
#include "platform/common/testing.h"
#include "platform/common/transcript.h"

namespace platform {
namespace {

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

using faults::Operation;

PassedOverHandler passedOverHandler = nullptr;

BusyHook busyHook = nullptr;

void TellBusy() {
  if (busyHook != nullptr) busyHook();
}

}  // namespace

BusyHook SetBusyHook(BusyHook hook) {
  const BusyHook replaced = busyHook;
  busyHook = hook;
  return replaced;
}

PassedOverHandler SetPassedOverHandler(PassedOverHandler handler) {
  const PassedOverHandler replaced = passedOverHandler;
  passedOverHandler = handler;
  return replaced;
}

const char* PassedOverReasonText(PassedOverReason reason) {
  switch (reason) {
    case PassedOverReason::Backslash:
      return "the name holds a backslash, which Windows reads as a separator";
    case PassedOverReason::Wildcard:
      return "the name holds a wildcard (* or ?), which Windows reads as a pattern";
    case PassedOverReason::Ending:
      return "the name ends in a dot or a blank, which Windows drops";
  }
  return "";
}

std::optional<PassedOverReason> UnnameableReason(std::string_view name) {
  if (name.find('\\') != name.npos) return PassedOverReason::Backslash;
  if (name.find_first_of("*?") != name.npos) return PassedOverReason::Wildcard;
  if (name != "." && name != ".." && !name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return PassedOverReason::Ending;
  }
  return std::nullopt;
}

void ReportPassedOver(const std::string& path, const char* name, DWORD attributes,
                      PassedOverReason reason) {
  static std::set<std::string> reported;
  if (reported.insert(path).second) {
    PrintNotice("passed over " + path + ": " + PassedOverReasonText(reason));
  }
  if (passedOverHandler != nullptr) passedOverHandler(name, attributes, reason);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  TellBusy();
  if (dry_run::Active()) {
    const HANDLE made = dry_run::FindMadeFolder(pattern, data);
    if (made != INVALID_HANDLE_VALUE) return made;
  }
  return Backend().findFirstFile(pattern, data);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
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

std::string SettingsFileRefusal(SettingsFileRead result) {
  switch (result) {
    case SettingsFileRead::Folder:
      return "is a folder";
    case SettingsFileRead::SpecialFile:
      return "is not a regular file (a FIFO, socket or device)";
    case SettingsFileRead::TooLarge:
      return "is larger than " + std::to_string(kSettingsFileLimit >> 20) + " MiB";
    case SettingsFileRead::Read:
    case SettingsFileRead::Failed:
      break;
  }
  return "";
}

namespace {

bool namedReplacementsForced = false;

// Seeded as the program starts: on Windows the system's random source is a library loaded
// when it is first asked, which by a late first name could lie on a drive that has been
// replaced since (as a test's sandbox replaces C:).
std::mt19937_64 nameGenerator{std::random_device{}()};

}  // namespace

namespace {

constexpr char kNameCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kRandomCharacters = 6;
constexpr std::size_t kCheckCharacters = 5;

// The characters that end a replacement's name, computed from its random ones (FNV-1a,
// seeded with the program's own text), so that a name of the form alone is not taken for one.
std::string CheckCharacters(std::string_view random) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : std::string_view("tolvanConfigInstaller replacement")) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  }
  for (const char c : random) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  std::string check;
  for (std::size_t i = 0; i < kCheckCharacters; ++i) {
    check += kNameCharacters[hash % (sizeof kNameCharacters - 1)];
    hash /= sizeof kNameCharacters - 1;
  }
  return check;
}

}  // namespace

std::string ReplacementCandidateName() {
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameCharacters - 2);
  std::string random;
  for (std::size_t i = 0; i < kRandomCharacters; ++i)
    random += kNameCharacters[pick(nameGenerator)];
  return kReplacementNamePrefix + random + CheckCharacters(random);
}

bool IsReplacementName(std::string_view name) {
  const std::string_view prefix = kReplacementNamePrefix;
  if (name.size() != prefix.size() + kRandomCharacters + kCheckCharacters ||
      name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  const std::string_view random = name.substr(prefix.size(), kRandomCharacters);
  if (random.find_first_not_of(kNameCharacters) != std::string_view::npos) return false;
  return name.substr(prefix.size() + kRandomCharacters) == CheckCharacters(random);
}

// Windows' run-time library fails the close of a stream that had failed, without a word in
// errno, so the earlier failure is told first.
BOOL CloseStreamChecked(std::FILE* stream) {
  const bool failedBefore = std::ferror(stream) != 0;
  const bool closed = std::fclose(stream) == 0;
  if (failedBefore) {
    errno = EIO;
    return FALSE;
  }
  return closed ? TRUE : FALSE;
}

int RemoveLeftReplacementFiles(const char* folder) {
  if (dry_run::Active()) return 0;
  const std::vector<std::string> removed = Backend().removeLeftReplacements(folder);
  for (const std::string& name : removed) {
    const std::string path = std::string(folder) + "\\" + name;
    PrintNotice("removed " + SystemTextToUtf8(path) + ", which an interrupted run left");
    transcript::LeftoverRemoved(path.c_str());
  }
  return static_cast<int>(removed.size());
}

ReplacementFile* CreateReplacementFile(const char* target, std::FILE* source) {
  if (const int error = faults::Check(Operation::FileOpen)) {
    errno = error;
    return nullptr;
  }
  return Backend().createReplacementFile(target, source, namedReplacementsForced);
}

std::FILE* ReplacementStream(ReplacementFile* replacement) {
  return Backend().replacementStream(replacement);
}

namespace {

// Whether the two streams, read from where they stand to their ends, hold the same bytes;
// false too when either cannot be read. Read in large blocks, as the copy reads.
bool HoldSameBytes(std::FILE* first, std::FILE* second) {
  constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
  static char firstBlock[kBlockBytes];
  static char secondBlock[kBlockBytes];
  for (;;) {
    TellBusy();
    const std::size_t firstRead = std::fread(firstBlock, 1, kBlockBytes, first);
    const std::size_t secondRead = std::fread(secondBlock, 1, kBlockBytes, second);
    if (firstRead != secondRead || std::memcmp(firstBlock, secondBlock, firstRead) != 0) {
      return false;
    }
    if (firstRead < kBlockBytes) return std::ferror(first) == 0 && std::ferror(second) == 0;
  }
}

// What the target of the closed replacement holds, looked at while it is still there, and
// the replacement's bytes. Contents are compared only where the sizes agree, which few
// changed files do; a target that cannot be read counts as different.
TargetBefore CompareWithTarget(ReplacementFile* replacement, std::uint64_t& bytes) {
  const ReplacementSizes sizes = Backend().measureReplacement(replacement);
  bytes = sizes.written;
  if (sizes.target == TargetEntry::Missing) return TargetBefore::Missing;
  if (sizes.target == TargetEntry::Other || sizes.targetBytes != sizes.written) {
    return TargetBefore::Different;
  }
  std::FILE* const written = Backend().openReplacementForReading(replacement);
  if (written == nullptr) return TargetBefore::Different;
  std::FILE* const target = Backend().openTargetForReading(replacement);
  if (target == nullptr) {
    std::fclose(written);
    return TargetBefore::Different;
  }
  // Unbuffered, as the blocks are large: set before either stream is read.
  std::setvbuf(written, nullptr, _IONBF, 0);
  std::setvbuf(target, nullptr, _IONBF, 0);
  const bool same = HoldSameBytes(written, target);
  std::fclose(written);
  std::fclose(target);
  return same ? TargetBefore::Same : TargetBefore::Different;
}

// Puts the closed replacement in its target's place, behind the rename fault, and counts
// it in the copy's tally once it is there.
CommitResult PutInTargetsPlace(ReplacementFile* replacement, CommittedFile* committed) {
  std::uint64_t bytes = 0;
  const TargetBefore before = CompareWithTarget(replacement, bytes);
  if (const int renameFault = faults::Check(Operation::Rename)) {
    SetLastError(static_cast<DWORD>(renameFault));
    return CommitResult::RenameFailed;
  }
  if (!Backend().replaceTarget(replacement)) return CommitResult::RenameFailed;
  CountFileCopied(before, bytes);
  if (committed != nullptr) *committed = {before, bytes};
  return CommitResult::Committed;
}

}  // namespace

// The target is looked at as the commit looks at it: a link or a folder is other, a regular
// file is compared byte for byte; what cannot be opened without blocking counts as other.
TargetBefore CompareSourceWithTarget(std::FILE* source, const char* target) {
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) return TargetBefore::Missing;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return TargetBefore::Different;
  }
  std::FILE* const existing = Backend().openFile(target, "rb");
  if (existing == nullptr) return TargetBefore::Different;
  std::rewind(source);
  const bool same = HoldSameBytes(source, existing);
  std::fclose(existing);
  return same ? TargetBefore::Same : TargetBefore::Different;
}

// A close with a fault injected is made all the same, as fclose does, so that what
// follows a failed close is the backend's own cleanup. The release keeps the errno and the
// last error that tell the caller why.
CommitResult CommitReplacementFile(ReplacementFile* replacement, CommittedFile* committed) {
  CommitResult result = CommitResult::Committed;
  const int closeFault = faults::Check(Operation::Close);
  if (!Backend().closeReplacementStream(replacement) || closeFault != 0) {
    if (closeFault != 0) errno = closeFault;
    result = CommitResult::CloseFailed;
  } else {
    result = PutInTargetsPlace(replacement, committed);
  }
  const int error = errno;
  const DWORD lastError = GetLastError();
  Backend().releaseReplacementFile(replacement);
  errno = error;
  SetLastError(lastError);
  return result;
}

void AbandonReplacementFile(ReplacementFile* replacement) {
  Backend().releaseReplacementFile(replacement);
}

void ForceNamedReplacementFiles(BOOL force) { namedReplacementsForced = force != FALSE; }

void RefreshSystemState() { Backend().refreshSystemState(); }

void SetProgramStart(const std::string& commandLine, const std::string& modulePath) {
  chosenCommandLine = commandLine;
  chosenModulePath = modulePath;
  programStartChosen = true;
}

void ResetProgramStart() { programStartChosen = false; }

}  // namespace platform
