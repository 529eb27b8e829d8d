// POSIX backend: WIN.INI (drive_c/windows/win.ini of the prefix), read as Wine reads it
// for GetProfileStringA, and the Windows directory.
#include <cstring>
#include <optional>
#include <unordered_set>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

constexpr char kWindowsDirectory[] = "C:\\windows";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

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

// A NUL ends a name or a value, as the system's own strings end there.
std::string_view BeforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// The text of a WIN.INI file, as the system text: UTF-16 in either byte order after its
// byte-order mark is converted, a UTF-8 one is dropped, anything else is taken as it is.
std::string ProfileText(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8ByteOrderMark)) {
    return std::string(bytes.substr(kUtf8ByteOrderMark.size()));
  }
  if (StartsWith(bytes, kUtf16LeByteOrderMark)) {
    return posixUtf16ToUtf8(bytes.substr(kUtf16LeByteOrderMark.size()), false);
  }
  if (StartsWith(bytes, kUtf16BeByteOrderMark)) {
    return posixUtf16ToUtf8(bytes.substr(kUtf16BeByteOrderMark.size()), true);
  }
  return std::string(bytes);
}

std::vector<ProfileEntry> ReadProfile() {
  if (posixPrefix().empty()) return {};
  WindowsPath path;
  path.root = posixPrefix() + "/drive_c";
  path.components = {"windows", "win.ini"};
  NativePath native;
  posixResolve(path, path.components.size(), native);
  return posixParseProfile(posixSettingsFileOrNothing(native.path, "WIN.INI"));
}

const std::vector<ProfileEntry>& Profile() {
  if (!profile) profile = ReadProfile();
  return *profile;
}

// The value of the entry whose section and key match in any letter case.
const std::string* FindValue(std::string_view section, std::string_view key) {
  for (const ProfileEntry& entry : Profile()) {
    if (SameInAnyCase(entry.section, section) && SameInAnyCase(entry.key, key)) {
      return &entry.value;
    }
  }
  return nullptr;
}

}  // namespace

// A null section or key (Windows' listing requests) gets the fallback, as does a key that
// is not there. The fallback loses its trailing spaces (not tabs), as on Windows.
DWORD posixGetProfileString(const char* section, const char* key, const char* fallback, char* out,
                            DWORD size) {
  if (out == nullptr || size == 0) return 0;
  const std::string* found =
      section != nullptr && key != nullptr ? FindValue(Trimmed(section), Trimmed(key)) : nullptr;
  std::string_view value = found != nullptr ? std::string_view(*found) : std::string_view();
  if (found == nullptr && fallback != nullptr) {
    value = fallback;
    value = value.substr(0, value.find_last_not_of(' ') + 1);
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

// Lines end at CR, LF or both; a NUL ends the name or value it stands in. Only the first
// section of a name counts and, in it, the first entry of a key, as Wine reads the file.
std::vector<ProfileEntry> posixParseProfile(std::string_view bytes) {
  const std::string text = ProfileText(bytes);
  std::vector<ProfileEntry> entries;
  std::unordered_set<std::string> sectionsSeen;
  std::unordered_set<std::string> keysSeen;
  std::optional<std::string> section;
  bool sectionCounts = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trimmed(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      section = std::string(Trimmed(BeforeNul(line.substr(1, close - 1))));
      sectionCounts = sectionsSeen.insert(FoldedName(*section)).second;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!section || !sectionCounts || equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(BeforeNul(line.substr(0, equals)));
    // Joined by a NUL, which no name holds.
    if (key.empty() || !keysSeen.insert(FoldedName(*section) + '\0' + FoldedName(key)).second)
      continue;
    entries.push_back({*section, std::string(key),
                       std::string(Unquoted(Trimmed(BeforeNul(line.substr(equals + 1)))))});
  }
  return entries;
}

void posixForgetProfile() { profile.reset(); }

}  // namespace platform
