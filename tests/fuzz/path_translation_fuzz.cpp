// The path translation of the POSIX backend over any text, in a sandbox prefix made once:
// a drive path stays at or below its drive's folder whatever its "." and ".." do, no
// resolved path keeps a "." or ".." component, and what is said to exist exists. A native
// absolute or a relative path is taken inside the sandbox, so that only the sandbox is ever
// looked up, and the process stays in its current folder.
#include <sys/stat.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/posix/posix_system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Drives C: and E: with folders and files in mixed letter case; text is read as from
// C:\\Host, for relative paths. Removed when the fuzzer exits.
struct Sandbox {
  Sandbox() {
    prefix.AddDrive('E', "hd");
    prefix.WriteFile("C:\\Host\\Sub\\File.TXT", "content");
    prefix.WriteFile("C:\\host\\other.txt", "a second folder of the same name in another case");
    prefix.WriteFile("E:\\Deep\\er\\Still\\x", "content");
  }
  fixtures::SandboxPrefix prefix;
};

bool HoldsDotComponent(std::string_view path) {
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(at, end - at);
    if (component == "." || component == "..") return true;
    at = end + 1;
  }
  return false;
}

// The drive's folder when `text` is a drive path of a drive that exists, else nullptr.
const std::string* DriveFolderOf(const std::string& text) {
  if (text.size() < 2 || text[1] != ':') return nullptr;
  const auto letter = static_cast<unsigned char>(text[0]);
  if (letter >= 0x80 || !std::isalpha(letter)) return nullptr;
  return platform::posixDriveFolder(std::tolower(letter) - 'a');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Sandbox sandbox;
  const std::string text = InsideSandbox(InputText(data, size), sandbox.prefix.Root(), "C:\\Host");

  platform::WindowsPath path;
  const platform::DWORD error = platform::posixParsePath(text.c_str(), path);
  if (text.size() >= platform::MAX_PATH) {
    FuzzCheck(error == platform::ERROR_FILENAME_EXCED_RANGE, "a path too long is refused");
    return 0;
  }
  if (error != platform::ERROR_SUCCESS) return 0;
  platform::NativePath native;
  platform::posixResolve(path, path.components.size(), native);

  if (const std::string* drive = DriveFolderOf(text)) {
    const std::string& folder = *drive;
    FuzzCheck(native.path.compare(0, folder.size(), folder) == 0 &&
                  (native.path.size() == folder.size() || native.path[folder.size()] == '/' ||
                   folder == "/"),
              "a drive path stays below its drive's folder");
    FuzzCheck(!HoldsDotComponent(std::string_view(native.path).substr(folder.size())),
              "a drive path keeps no . or .. component");
  }
  struct stat status {};
  FuzzCheck(native.exists == (lstat(native.path.c_str(), &status) == 0),
            "a path is said to exist exactly when it does");
  FuzzCheck(native.exists || native.missing != platform::ERROR_SUCCESS, "a missing path says why");
  return 0;
}
