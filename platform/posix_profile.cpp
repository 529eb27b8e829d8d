// POSIX backend: WIN.INI (drive_c/windows/win.ini of the prefix), read as
// GetProfileStringA reads it, and the Windows directory.
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/posix_system.h"

namespace platform {
namespace {

struct ProfileEntry {
  std::string section;
  std::string key;
  std::string value;
};

constexpr char kWindowsDirectory[] = "C:\\windows";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::optional<std::vector<ProfileEntry>> profile;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One pair of enclosing quotes, double or single, is not part of the value.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string WinIniText() {
  if (posixPrefix().empty()) return {};
  WindowsPath path;
  path.root = posixPrefix() + "/drive_c";
  path.components = {"windows", "win.ini"};
  NativePath native;
  posixResolve(path, path.components.size(), native);
  if (!native.exists) return {};
  std::ifstream in(native.path, std::ios::binary);
  std::ostringstream content;
  if (in) content << in.rdbuf();
  return content.str();
}

// Every "key=value" line under its "[section]", in file order. Comments (';'), lines
// without '=', lines before any section, and lines holding a NUL (a binary file) are
// passed over.
std::vector<ProfileEntry> ReadProfile() {
  std::string text = WinIniText();
  if (text.compare(0, std::strlen(kByteOrderMark), kByteOrderMark) == 0) {
    text.erase(0, std::strlen(kByteOrderMark));
  }
  std::vector<ProfileEntry> entries;
  std::optional<std::string> section;
  std::istringstream lines(text);
  for (std::string raw; std::getline(lines, raw);) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == ';' || line.find('\0') != std::string_view::npos) continue;
    if (line.front() == '[') {
      const std::size_t end = line.find(']');
      if (end != std::string_view::npos) section = std::string(Trimmed(line.substr(1, end - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!section || equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, equals));
    if (key.empty()) continue;
    entries.push_back(
        {*section, std::string(key), std::string(Unquoted(Trimmed(line.substr(equals + 1))))});
  }
  return entries;
}

const std::vector<ProfileEntry>& Profile() {
  if (!profile) profile = ReadProfile();
  return *profile;
}

// The value of the first entry whose section and key match in any letter case.
const std::string* FindValue(std::string_view section, std::string_view key) {
  for (const ProfileEntry& entry : Profile()) {
    if (posixSameTextInAnyCase(entry.section, section) && posixSameTextInAnyCase(entry.key, key)) {
      return &entry.value;
    }
  }
  return nullptr;
}

}  // namespace

// A null section or key (Windows' listing requests) gets the fallback, as does a key that
// is not there. The fallback loses its trailing blanks, as on Windows.
DWORD posixGetProfileString(const char* section, const char* key, const char* fallback, char* out,
                            DWORD size) {
  if (out == nullptr || size == 0) return 0;
  const std::string* found =
      section != nullptr && key != nullptr ? FindValue(Trimmed(section), Trimmed(key)) : nullptr;
  std::string_view value = found != nullptr ? std::string_view(*found) : std::string_view();
  if (found == nullptr && fallback != nullptr) {
    value = fallback;
    value = value.substr(0, value.find_last_not_of(" \t") + 1);
  }
  const std::size_t copied = value.size() < size - 1 ? value.size() : size - 1;
  if (copied != 0) std::memcpy(out, value.data(), copied);
  out[copied] = '\0';
  return static_cast<DWORD>(copied);
}

UINT posixGetWindowsDirectory(char* out, UINT size) {
  constexpr UINT length = sizeof kWindowsDirectory - 1;
  if (out == nullptr || size <= length) return length + 1;
  std::memcpy(out, kWindowsDirectory, length + 1);
  return length;
}

void posixForgetProfile() { profile.reset(); }

}  // namespace platform
