// The destination's normalisation and check over any typed text, in a sandbox prefix made
// once: the trailing dots and blanks of components go (their rule has its own table), at
// most one trailing separator goes, a bare drive becomes its kelvo folder, and nothing else
// of the text changes; the answer is 0 exactly where an entry that is not a folder stands,
// its trailing dots and blanks dropped ("file.txt. ." is the file). A native absolute or a
// relative path is taken inside the sandbox, so that only the sandbox is ever listed, and
// the process stays in its current folder. A last component that is a reserved device name
// ("C:\x\COM1 .") is refused, as Win32 opens the device there.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "install/destination_choice.h"
#include "platform/base/path_rules.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Drives C: and E:, a folder, a file, and a file where C:'s kelvo folder would go; text is
// read as from C:'s root, for relative paths. Removed when the fuzzer exits.
struct Sandbox {
  Sandbox() {
    prefix.AddDrive('E', "hd");
    prefix.MakeFolder("C:\\existing\\Sub");
    prefix.WriteFile("C:\\file.txt", "content");
    prefix.WriteFile("C:\\kelvo", "a file where the default folder would go");
    prefix.MakeFolder("E:\\kelvo");
  }
  fixtures::SandboxPrefix prefix;
};

// Whether a component of `path`, other than one of dots alone, ends in a dot or a blank.
bool SomeComponentEndsInADotOrBlank(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !platform::IsPathSeparator(path[at])) continue;
    const std::string component = path.substr(start, at - start);
    if (!component.empty() && component.find_first_not_of('.') != std::string::npos &&
        (component.back() == '.' || component.back() == ' ')) {
      return true;
    }
    start = at + 1;
  }
  return false;
}

// Whether a component of `path` is three dots or more alone, which Wine reads as an invalid
// name inside a path ("C:\...\COM1" is not found) and the POSIX backend drops.
bool SomeComponentIsDotsBeyondTwo(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !platform::IsPathSeparator(path[at])) continue;
    const std::string_view component = path.substr(start, at - start);
    if (component.size() > 2 && component.find_first_not_of('.') == component.npos) return true;
    start = at + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Sandbox sandbox;
  const std::string typed = InsideSandbox(InputText(data, size), sandbox.prefix.Root(), "C:");
  Path path = {};
  if (typed.size() >= sizeof path) return 0;
  std::memcpy(path, typed.c_str(), typed.size() + 1);

  const int usable = CheckDestinationPath(path);

  FuzzCheck(usable == 0 || usable == 1, "the check answers 0 or 1");
  FuzzCheck(std::memchr(path, '\0', sizeof path) != nullptr, "the result is terminated");
  Path dropped = {};
  std::memcpy(dropped, typed.c_str(), typed.size() + 1);
  platform::DropTrailingDotsAndBlanks(dropped);
  std::string expected = dropped;
  if (!expected.empty() && platform::IsPathSeparator(expected.back())) expected.pop_back();
  const bool bareDrive = expected.size() >= 2 && expected.size() <= 3 && expected[1] == ':';
  if (bareDrive) {
    expected = expected.substr(0, 2) + "\\kelvo";
    FuzzCheck(usable == 1, "a bare drive is usable");
  }
  FuzzCheck(expected == path, "only dots and blanks, a trailing separator or a bare drive go");
  FuzzCheck(!SomeComponentEndsInADotOrBlank(path), "no component ends in a dot or a blank");
  // Win32 opens a reserved device in place of any entry so named in a folder that exists,
  // and finds nothing in one that does not (Wine 8: "C:\x\COM1" is not found there).
  const bool onDrive = std::strlen(path) >= 2 && path[1] == ':';
  const std::string folder(platform::ParentOf(path));
  if (!bareDrive && onDrive && platform::IsReservedDeviceName(platform::NameOf(path)) &&
      !SomeComponentIsDotsBeyondTwo(folder)) {
    const platform::DWORD attributes = platform::GetFileAttributesA(folder.c_str());
    const bool folderExists = attributes != platform::INVALID_FILE_ATTRIBUTES &&
                              (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
    FuzzCheck(usable == (folderExists ? 0 : 1),
              "a reserved device name is refused exactly in a folder that exists");
  }
  // A pattern may find an entry of another name; any other path is asked of its own entry.
  if (!bareDrive && std::strpbrk(path, "*?") == nullptr) {
    const platform::DWORD attributes = platform::GetFileAttributesA(path);
    const bool nonFolder = attributes != platform::INVALID_FILE_ATTRIBUTES &&
                           (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
    FuzzCheck(usable == (nonFolder ? 0 : 1),
              "0 exactly where an entry that is not a folder stands");
  }
  return 0;
}
