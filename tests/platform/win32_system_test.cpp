// The Win32 system backend where the portable suites cannot reach it: a process killed in
// the middle of a replacement, the installation lock between processes, and the held trees
// against folders renamed or swapped for links while a run writes or reads. Links are made
// on the native side of Wine (a Windows program under Wine cannot make one), so the cases
// that need one run under Wine only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/win32_common/win32_utf16.h"
#include "platform/win32_common/windows_bridge.h"

namespace {
namespace fs = std::filesystem;

// What makes this program the child of a test instead of the suite: the first argument,
// then the child's role and the path it acts on.
constexpr char kChildFlag[] = "--win32-test-child";

// The exit code of a process killed at a crash point.
constexpr ::DWORD kKilledExitCode = 137;

// The replacement a child writes: blocks of 64 KiB, each a byte of its own.
constexpr int kBlocks = 4;
constexpr std::size_t kBlockBytes = 65536;

std::string NewContent() {
  std::string content;
  for (int block = 0; block < kBlocks; ++block) content.append(kBlockBytes, char('a' + block));
  return content;
}

// Runs the child's role; its exit code.
int RunChild(const std::string& role, const std::string& path) {
  if (role == "lock") {
    std::printf("%c\n", platform::LockInstallationFolder(path.c_str()) ? 'y' : 'n');
    std::fflush(stdout);
    // Held until the test closes the child's input.
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
  }
  platform::ReplacementFile* const replacement =
      platform::CreateReplacementFile(path.c_str(), nullptr);
  if (replacement == nullptr) return 2;
  const std::string content = NewContent();
  for (int block = 0; block < kBlocks; ++block) {
    platform::fwrite(content.data() + block * kBlockBytes, 1, kBlockBytes,
                     platform::ReplacementStream(replacement));
  }
  return platform::CommitReplacementFile(replacement) == platform::CommitResult::Committed ? 0 : 3;
}

// This program run again as a child in `role` on `path`, its input and output through
// pipes; with `killAt`, killed at that crash point.
class Child {
 public:
  Child(const std::string& role, const std::string& path, const char* killAt = nullptr) {
    ::SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, platform::TRUE};
    ::HANDLE childInput = nullptr;
    ::HANDLE childOutput = nullptr;
    if (!::CreatePipe(&childInput, &input_, &inherited, 0) ||
        !::CreatePipe(&output_, &childOutput, &inherited, 0)) {
      return;
    }
    ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    char self[platform::MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    std::string commandLine =
        std::string("\"") + self + "\" " + kChildFlag + " " + role + " \"" + path + "\"";
    ::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetEnvironmentVariableA("TCI_KILL_AT", killAt);
    ::PROCESS_INFORMATION started{};
    if (::CreateProcessA(self, commandLine.data(), nullptr, nullptr, platform::TRUE, 0, nullptr,
                         nullptr, &startup, &started)) {
      process_ = started.hProcess;
      ::CloseHandle(started.hThread);
    }
    ::SetEnvironmentVariableA("TCI_KILL_AT", nullptr);
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
  }
  ~Child() {
    Finish();
    if (output_ != nullptr) ::CloseHandle(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The first character the child writes, or 0 when it writes none.
  char Answer() {
    char answer = 0;
    ::DWORD got = 0;
    if (output_ == nullptr || !::ReadFile(output_, &answer, 1, &got, nullptr) || got != 1) return 0;
    return answer;
  }

  // Closes the child's input, which ends its wait, and waits for its end: its exit code.
  ::DWORD Finish() {
    if (input_ != nullptr) {
      ::CloseHandle(input_);
      input_ = nullptr;
    }
    if (process_ != nullptr) {
      ::WaitForSingleObject(process_, INFINITE);
      ::GetExitCodeProcess(process_, &exitCode_);
      ::CloseHandle(process_);
      process_ = nullptr;
    }
    return exitCode_;
  }

 private:
  ::HANDLE process_ = nullptr;
  ::HANDLE input_ = nullptr;
  ::HANDLE output_ = nullptr;
  ::DWORD exitCode_ = 0xFFFFFFFF;
};

// Wine's own call that names the native path of a Windows path; null when the program does
// not run under Wine.
using UnixFileName = char*(CDECL*)(const wchar_t*);
UnixFileName WineUnixFileName() {
  const ::HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const ::FARPROC found =
      kernel != nullptr ? ::GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr;
  return reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(found));
}

std::string NativePathOf(const std::string& windowsPath) {
  const std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* const native = WineUnixFileName()(wide.c_str());
  const std::string path = native != nullptr ? native : "";
  ::HeapFree(::GetProcessHeap(), 0, native);
  return path;
}

// Runs the native program `program` with `arguments` (Wine starts a native program as it
// starts a Windows one), and waits until `done` holds: Wine lets go of the process it made
// for the program before the program ends, so its end tells nothing. False when `done`
// does not hold within seconds.
template <typename Done>
bool RunNative(const std::string& program, const std::vector<std::string>& arguments, Done done) {
  std::string commandLine = program;
  for (const std::string& argument : arguments) commandLine += " \"" + argument + "\"";
  // Native paths and names are UTF-8, which the wide call hands on whole to the program.
  std::wstring wideCommandLine = platform::win32WideOf(platform::CP_UTF8, commandLine);
  ::STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::PROCESS_INFORMATION started{};
  const std::wstring windowsProgram = platform::win32WideOf(platform::CP_UTF8, "Z:" + program);
  if (!::CreateProcessW(windowsProgram.c_str(), wideCommandLine.data(), nullptr, nullptr,
                        platform::FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ::CloseHandle(started.hProcess);
  ::CloseHandle(started.hThread);
  for (int waited = 0; waited < 100; ++waited) {
    if (done()) return true;
    ::Sleep(50);
  }
  return false;
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

// Whether the system's own search of `folder` lists `name`.
// `name` is UTF-8; listed wide, so that names beyond the code page are found as they are.
bool ListedIn(const std::string& folder, const std::string& name) {
  ::WIN32_FIND_DATAW found{};
  const ::HANDLE search =
      ::FindFirstFileW(platform::win32WideOf(platform::CP_ACP, folder + "\\*").c_str(), &found);
  if (search == platform::INVALID_HANDLE_VALUE) return false;
  bool listed = false;
  do {
    listed = listed || name == platform::win32NarrowOf(platform::CP_UTF8, found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return listed;
}

std::string TemporaryFolder() {
  char temporary[platform::MAX_PATH];
  ::GetTempPathA(sizeof temporary, temporary);
  return temporary;
}

// A folder of its own, under the system's temporary folder unless `parent` names another,
// removed with all it holds; the links made in it are removed first, natively, so that the
// removal never follows one.
class Sandbox {
 public:
  explicit Sandbox(std::string parent = TemporaryFolder()) {
    if (parent.back() != '\\') parent += '\\';
    static int made = 0;
    root_ = parent + "tci-win32-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(++made);
    fs::create_directories(root_);
  }
  ~Sandbox() {
    // The trees held in it are let go, or they could not be removed.
    platform::LockInstallationFolder(Path("missing").c_str());
    platform::HoldSourceTree(Path("missing").c_str());
    for (const std::string& link : links_) {
      RunNative("/bin/rm", {"-f", NativePathOf(link)}, [&link] { return !Exists(link); });
    }
    // Names no Windows path can make cannot be removed by one either.
    if (madeNative_) {
      RunNative("/bin/rm", {"-rf", NativePathOf(root_)}, [this] { return !Exists(root_); });
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::string Path(const std::string& rest) const { return root_ + "\\" + rest; }
  std::string MakeFolder(const std::string& rest) const {
    fs::create_directories(Path(rest));
    return Path(rest);
  }
  std::string WriteFile(const std::string& rest, const std::string& content) const {
    std::FILE* const file = std::fopen(Path(rest).c_str(), "wb");
    if (file != nullptr) {
      std::fwrite(content.data(), 1, content.size(), file);
      std::fclose(file);
    }
    return Path(rest);
  }
  // Makes the entry `name`, a folder or an empty file, in the folder `rest` by a native
  // program: its name may be one that no Windows path can make.
  bool MakeNative(const std::string& rest, const std::string& name, bool folder) {
    const std::string native = NativePathOf(Path(rest)) + "/" + name;
    madeNative_ = true;
    return RunNative(folder ? "/bin/mkdir" : "/usr/bin/touch", {native},
                     [this, &rest, &name] { return ListedIn(Path(rest), name); });
  }
  // Puts a native symbolic link at `rest` that leads to the folder `target`, as one
  // appears under Wine: a folder with the reparse-point attribute.
  bool MakeLink(const std::string& rest, const std::string& target) {
    const std::string link = Path(rest);
    links_.push_back(link);
    return RunNative("/bin/ln", {"-s", NativePathOf(target), NativePathOf(link)},
                     [&link] { return Exists(link); });
  }

 private:
  std::string root_;
  std::vector<std::string> links_;
  bool madeNative_ = false;
};

std::string ReadWhole(const std::string& path) {
  std::string content;
  if (std::FILE* const file = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      content.append(buffer, got);
    }
    std::fclose(file);
  }
  return content;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct CrashCase {
  const char* name;
  const char* killAt;  // null: the replacement runs to its end
  bool replaced;
};

// Killed at any point of a replacement, the target is old or new and whole, and the
// replacement's own file is gone with the process: the next run finds nothing of it. Windows
// before Vista cannot mark a file to go with its last handle: there the next run into the
// folder finds the one file a killed run left, and removes it.
TEST(Win32Replacement, AProcessKilledAtAnyPointLeavesTheOldFileWholeAndNoFileOfItsOwn) {
  const char* const asOnXp = std::getenv("TCI_AS_ON_WINDOWS_XP");
  const int leftByAKill = asOnXp != nullptr && std::string(asOnXp) == "1" ? 1 : 0;
  const CrashCase cases[] = {
      {"killed as it is made", "open:1", false},
      {"killed at the first write", "write:1", false},
      {"killed at the last write", "write:4", false},
      {"killed as its stream closes", "close:1", false},
      {"killed as it takes the target's place", "rename:1", false},
      {"not killed", nullptr, true},
  };
  Sandbox sandbox;
  sandbox.MakeFolder("Host\\rp");
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = sandbox.WriteFile("Host\\rp\\target.bin", "the old content");
    Child child("replace", target, c.killAt);
    EXPECT_EQ(child.Finish(), c.killAt != nullptr ? kKilledExitCode : 0u);
    const std::string left = ReadWhole(target);
    EXPECT_TRUE(left == (c.replaced ? NewContent() : "the old content"))
        << left.size() << " bytes: " << left.substr(0, 20);
    const int removed = platform::RemoveLeftReplacementFiles(sandbox.Path("Host\\rp").c_str());
    EXPECT_LE(removed, c.killAt != nullptr ? leftByAKill : 0);
    EXPECT_EQ(NamesIn(sandbox.Path("Host\\rp")), std::set<std::string>{"target.bin"});
  }
}

struct LockCase {
  const char* name;
  const char* held;    // the folder the other process holds
  const char* wanted;  // the folder this process asks for
  bool taken;
};

// The lock holds between processes as it does on every system: the same folder by any
// path, one inside or above it, is refused; folders apart are not.
TEST(Win32FolderLock, IsRefusedWhileAnotherProcessHoldsAnOverlappingFolder) {
  const LockCase cases[] = {
      {"the same folder", "Apps\\Host", "Apps\\Host", false},
      {"the same folder in other letter case", "Apps\\Host", "apps/HOST", false},
      {"a folder inside it", "Apps\\Host\\rp", "Apps\\Host", false},
      {"a folder above it", "Apps", "Apps\\Host", false},
      {"a folder beside it", "Apps\\Other", "Apps\\Host", true},
      {"the folder above two folders apart", "Apps\\Other\\rp", "Apps\\Host\\rp", true},
  };
  Sandbox sandbox;
  sandbox.MakeFolder("Apps\\Host\\rp");
  sandbox.MakeFolder("Apps\\Other\\rp");
  const std::set<std::string> before = NamesIn(sandbox.Path("Apps"));
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    Child other("lock", sandbox.Path(c.held));
    ASSERT_EQ(other.Answer(), 'y');
    platform::SetLastError(platform::ERROR_SUCCESS);
    EXPECT_EQ(platform::LockInstallationFolder(sandbox.Path(c.wanted).c_str()),
              c.taken ? platform::TRUE : platform::FALSE);
    if (!c.taken) {
      EXPECT_EQ(platform::GetLastError(), platform::ERROR_LOCK_VIOLATION);
    }
    EXPECT_EQ(other.Finish(), 0u);
  }
  // Once the other process has ended, its lock is gone with it.
  EXPECT_TRUE(platform::LockInstallationFolder(sandbox.Path("Apps\\Host").c_str()));
  EXPECT_EQ(NamesIn(sandbox.Path("Apps")), before);
}

TEST(Win32FolderLock, AFolderReachedThroughALinkIsTheFolderItself) {
  if (WineUnixFileName() == nullptr) GTEST_SKIP() << "links are made on Wine's native side";
  Sandbox sandbox;
  sandbox.MakeFolder("Apps\\Host");
  ASSERT_TRUE(sandbox.MakeLink("ToHost", sandbox.Path("Apps\\Host")));
  for (const char* held : {"Apps\\Host", "Apps"}) {
    SCOPED_TRACE(held);
    Child other("lock", sandbox.Path(held));
    ASSERT_EQ(other.Answer(), 'y');
    EXPECT_FALSE(platform::LockInstallationFolder(sandbox.Path("ToHost").c_str()));
  }
}

struct RenameCase {
  const char* name;
  const char* from;
  const char* to;
  bool moves;
};

// The trees a run holds can be neither renamed nor removed while it runs, nor can any folder
// above them; what lies in them, and beside them, stays the user's to move.
TEST(Win32HeldTrees, HoldTheirFoldersInPlaceButNothingInThem) {
  const RenameCase cases[] = {
      {"the destination", "Apps\\Host", "Apps\\Moved", false},
      {"a folder above the destination", "Apps", "Moved", false},
      {"the installer folder", "Media", "Moved", false},
      {"a folder in the destination", "Apps\\Host\\rp", "Apps\\Host\\moved", true},
      {"a file in the destination", "Apps\\Host\\a.txt", "Apps\\Host\\b.txt", true},
      {"a folder in the installer folder", "Media\\rp", "Media\\moved", true},
      {"a folder beside the destination", "Apps\\Other", "Apps\\Moved", true},
  };
  Sandbox sandbox;
  sandbox.MakeFolder("Apps\\Host\\rp");
  sandbox.MakeFolder("Apps\\Other");
  sandbox.MakeFolder("Media\\rp");
  sandbox.WriteFile("Apps\\Host\\a.txt", "a");
  ASSERT_TRUE(platform::LockInstallationFolder(sandbox.Path("Apps\\Host").c_str()));
  platform::HoldSourceTree(sandbox.Path("Media").c_str());
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string from = sandbox.Path(c.from);
    const std::string to = sandbox.Path(c.to);
    EXPECT_EQ(::MoveFileExA(from.c_str(), to.c_str(), 0) != platform::FALSE, c.moves);
    if (c.moves) ::MoveFileExA(to.c_str(), from.c_str(), 0);
  }
  // Taking other folders lets go of these.
  ASSERT_TRUE(platform::LockInstallationFolder(sandbox.Path("Apps\\Other").c_str()));
  platform::HoldSourceTree(sandbox.Path("Apps\\Other").c_str());
  EXPECT_TRUE(::MoveFileExA(sandbox.Path("Media").c_str(), sandbox.Path("Moved").c_str(), 0));
}

// What a run writes below a folder of the destination that was swapped for a link while it
// ran, and what it reads below one of the installer folder: each way fails with ELOOP, and
// nothing lands in, or is read from, where the link leads.
TEST(Win32HeldTrees, AFolderSwappedForALinkWhileTheRunGoesOnLeadsNowhere) {
  if (WineUnixFileName() == nullptr) GTEST_SKIP() << "links are made on Wine's native side";
  Sandbox sandbox;
  sandbox.MakeFolder("Host\\rp\\sub");
  sandbox.MakeFolder("Media\\rp\\sub");
  sandbox.MakeFolder("Elsewhere\\deeper");
  sandbox.WriteFile("Elsewhere\\secret.txt", "secret");
  ASSERT_TRUE(platform::LockInstallationFolder(sandbox.Path("Host").c_str()));
  platform::HoldSourceTree(sandbox.Path("Media").c_str());
  for (const char* swapped : {"Host\\rp\\sub", "Media\\rp\\sub"}) {
    ASSERT_TRUE(
        ::MoveFileExA(sandbox.Path(swapped).c_str(), (sandbox.Path(swapped) + ".old").c_str(), 0));
    ASSERT_TRUE(sandbox.MakeLink(swapped, sandbox.Path("Elsewhere")));
  }
  const std::set<std::string> elsewhere = NamesIn(sandbox.Path("Elsewhere"));

  errno = 0;
  EXPECT_EQ(platform::_mkdir(sandbox.Path("Host\\rp\\sub\\new").c_str()), -1);
  EXPECT_EQ(errno, ELOOP);
  for (const char* written : {"Host\\rp\\sub\\file.txt", "Host\\rp\\sub\\deeper\\file.txt"}) {
    SCOPED_TRACE(written);
    errno = 0;
    EXPECT_EQ(platform::fopen(sandbox.Path(written).c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, ELOOP);
    errno = 0;
    EXPECT_EQ(platform::CreateReplacementFile(sandbox.Path(written).c_str(), nullptr), nullptr);
    EXPECT_EQ(errno, ELOOP);
  }
  EXPECT_EQ(NamesIn(sandbox.Path("Elsewhere")), elsewhere);

  const std::string secret = sandbox.Path("Media\\rp\\sub\\secret.txt");
  errno = 0;
  EXPECT_EQ(platform::fopen(secret.c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ELOOP);
  std::string content;
  EXPECT_EQ(platform::ReadSettingsFile(secret.c_str(), &content),
            platform::SettingsFileRead::Failed);
  platform::WIN32_FIND_DATAA found{};
  EXPECT_EQ(platform::FindFirstFileA(sandbox.Path("Media\\rp\\sub\\*.*").c_str(), &found),
            platform::INVALID_HANDLE_VALUE);
}

// A tree named through a link is held where the link leads, and read and written there.
TEST(Win32HeldTrees, ATreeNamedThroughALinkIsReachedWhereItLeads) {
  if (WineUnixFileName() == nullptr) GTEST_SKIP() << "links are made on Wine's native side";
  Sandbox sandbox;
  sandbox.MakeFolder("Host\\rp");
  sandbox.MakeFolder("Media\\rp");
  sandbox.WriteFile("Media\\rp\\file.txt", "payload");
  ASSERT_TRUE(sandbox.MakeLink("ToHost", sandbox.Path("Host")));
  ASSERT_TRUE(sandbox.MakeLink("ToMedia", sandbox.Path("Media")));
  ASSERT_TRUE(platform::LockInstallationFolder(sandbox.Path("ToHost").c_str()));
  platform::HoldSourceTree(sandbox.Path("ToMedia").c_str());

  std::FILE* const in = platform::fopen(sandbox.Path("ToMedia\\rp\\file.txt").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  platform::fclose(in);
  EXPECT_EQ(platform::_mkdir(sandbox.Path("ToHost\\rp\\new").c_str()), 0);
  std::FILE* const out = platform::fopen(sandbox.Path("ToHost\\rp\\new\\file.txt").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  platform::fclose(out);
  EXPECT_EQ(NamesIn(sandbox.Path("Host\\rp\\new")), std::set<std::string>{"file.txt"});
}

// Under Wine the drive that maps the native root (the usual Z:) holds every other user's
// files and is not searched; the prefix's own C: is a drive like any other. On Windows no
// drive maps such a root.
TEST(Win32Drives, TheDriveOfTheNativeRootIsToldApart) {
  const bool wine = WineUnixFileName() != nullptr;
  const struct {
    const char* root;
    bool mapsRoot;
  } cases[] = {{"Z:\\", wine}, {"Z:", wine}, {"z:\\", wine}, {"C:\\", false}, {"Q:\\", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(platform::DriveMapsFileSystemRoot(c.root),
              c.mapsRoot ? platform::TRUE : platform::FALSE);
  }
}

struct PassedOver {
  std::string name;
  platform::DWORD attributes;
  platform::PassedOverReason reason;
  bool operator<(const PassedOver& other) const { return name < other.name; }
  bool operator==(const PassedOver& other) const {
    return name == other.name && attributes == other.attributes && reason == other.reason;
  }
};
std::vector<PassedOver> passedOver;
// Keeps what the search call just made passed over.
void RecordPassedOver() {
  for (const platform::PassedOverEntry& entry : platform::PassedOverByLastSearch()) {
    passedOver.push_back({entry.name, entry.attributes, entry.reason});
  }
}

// The names of what `pattern` lists, "." and ".." left out.
std::set<std::string> Listed(const std::string& pattern) {
  std::set<std::string> names;
  platform::WIN32_FIND_DATAA found{};
  const platform::HANDLE search = platform::FindFirstFileA(pattern.c_str(), &found);
  RecordPassedOver();
  if (search == platform::INVALID_HANDLE_VALUE) return names;
  for (bool listed = true; listed;) {
    if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") {
      names.insert(found.cFileName);
    }
    listed = platform::FindNextFileA(search, &found) != platform::FALSE;
    RecordPassedOver();
  }
  platform::FindClose(search);
  return names;
}

// Wine lists native names as they are, but a Windows path cannot name one that holds a
// wildcard or a backslash, or ends in a dot or blank: the search passes each over and
// reports it, never handing it on as a name that would be read as another.
TEST(Win32Search, NamesNoWindowsPathCanHoldArePassedOverAndReported) {
  if (WineUnixFileName() == nullptr) GTEST_SKIP() << "such names are made on Wine's native side";
  using Reason = platform::PassedOverReason;
  const struct {
    const char* name;
    bool folder;
    Reason reason;
  } cases[] = {
      {"star*", true, Reason::Wildcard},
      {"what?.txt", false, Reason::Wildcard},
      {"back\\slash", true, Reason::Backslash},
      {"dot.", true, Reason::Ending},
      {"blank ", false, Reason::Ending},
      // Beyond code page 1252, reported by the real name, never by the best fit ("Omega").
      {"\u03a9mega.txt", false, Reason::BeyondCodePage},
      {"TolvanConfiguration_\u03a9mega", true, Reason::BeyondCodePage},
      {"\u2603.txt", false, Reason::BeyondCodePage},
  };
  Sandbox sandbox;
  sandbox.MakeFolder("Media\\rp\\plain");
  sandbox.WriteFile("Media\\rp\\plain.txt", "plain");
  std::vector<PassedOver> expected;
  for (const auto& c : cases) {
    ASSERT_TRUE(sandbox.MakeNative("Media\\rp", c.name, c.folder)) << c.name;
    expected.push_back(
        {c.name, c.folder ? platform::FILE_ATTRIBUTE_DIRECTORY : platform::FILE_ATTRIBUTE_ARCHIVE,
         c.reason});
  }
  passedOver.clear();
  EXPECT_EQ(Listed(sandbox.Path("Media\\rp\\*")), (std::set<std::string>{"plain", "plain.txt"}));
  std::sort(passedOver.begin(), passedOver.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(passedOver, expected);
  // A pattern that matches only such names finds nothing, as one that matches none.
  passedOver.clear();
  platform::WIN32_FIND_DATAA found{};
  EXPECT_EQ(platform::FindFirstFileA(sandbox.Path("Media\\rp\\star*").c_str(), &found),
            platform::INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);
  RecordPassedOver();
  EXPECT_EQ(passedOver.size(), 1u);
}

// The native folder where Wine's prefix lies, as Wine's Z: reaches it: outside every drive
// of the prefix but the native root.
std::string BesideThePrefix() {
  std::string native = NativePathOf("C:\\");
  native = native.substr(0, native.find("/dosdevices/"));
  native = native.substr(0, native.rfind('/'));
  std::string windows = "Z:" + native;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

// A payload in a native folder reached through Z:, whose root Wine marks as a reparse point,
// is read whole, and a destination there written; a link below that root still leads
// nowhere.
TEST(Win32HeldTrees, TreesOnTheDriveOfTheNativeRootAreReachedButNotThroughALink) {
  if (WineUnixFileName() == nullptr) GTEST_SKIP() << "Z: maps the native root under Wine only";
  Sandbox sandbox(BesideThePrefix());
  sandbox.MakeFolder("Media\\rp\\sub");
  sandbox.WriteFile("Media\\rp\\sub\\file.txt", "payload");
  sandbox.MakeFolder("Host");
  sandbox.MakeFolder("Elsewhere");
  sandbox.WriteFile("Elsewhere\\secret.txt", "secret");
  ASSERT_TRUE(sandbox.MakeLink("Media\\rp\\linked", sandbox.Path("Elsewhere")));
  ASSERT_TRUE(platform::LockInstallationFolder(sandbox.Path("Host").c_str()));
  platform::HoldSourceTree(sandbox.Path("Media").c_str());

  EXPECT_EQ(Listed(sandbox.Path("Media\\rp\\sub\\*")), std::set<std::string>{"file.txt"});
  std::FILE* const in = platform::fopen(sandbox.Path("Media\\rp\\sub\\file.txt").c_str(), "rb");
  ASSERT_NE(in, nullptr) << errno;
  char content[16] = {};
  EXPECT_EQ(platform::fread(content, 1, sizeof content, in), 7u);
  platform::fclose(in);
  EXPECT_EQ(std::string(content), "payload");
  EXPECT_EQ(platform::_mkdir(sandbox.Path("Host\\rp").c_str()), 0);
  std::FILE* const out = platform::fopen(sandbox.Path("Host\\rp\\file.txt").c_str(), "wb");
  ASSERT_NE(out, nullptr) << errno;
  platform::fclose(out);
  EXPECT_EQ(NamesIn(sandbox.Path("Host\\rp")), std::set<std::string>{"file.txt"});

  errno = 0;
  EXPECT_EQ(platform::fopen(sandbox.Path("Media\\rp\\linked\\secret.txt").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace

int main(int argc, char** argv) {
  // As the program does first, which also arms the crash point of a child.
  platform::InitialiseCommandLine(argc, argv);
  if (argc == 4 && std::string(argv[1]) == kChildFlag) return RunChild(argv[2], argv[3]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
