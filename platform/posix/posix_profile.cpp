// POSIX backend: WIN.INI (drive_c/windows/win.ini of the prefix), read as Wine reads it
// for GetProfileStringA, in the prefix's ANSI code page, and the Windows directory.
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "platform/base/terminal_text.h"
#include "platform/posix/posix_system.h"

namespace platform {
namespace {

constexpr char kWindowsDirectory[] = "C:\\windows";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";

// WIN.INI as read: where it is, the code page it was read in, and the entries whose
// missing value stderr has told of.
struct Profile {
  std::string path;
  UINT codePage = 0;
  std::vector<ProfileEntry> entries;
  std::set<const ProfileEntry*> told;
};

std::optional<Profile> profile;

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

// The text of a WIN.INI file: UTF-16 in either byte order after its byte-order mark is
// converted, a UTF-8 one is dropped, and a file without one is in the ANSI code page.
struct ProfileText {
  std::string text;
  bool inCodePage = false;
};

ProfileText TextOf(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8ByteOrderMark)) {
    return {std::string(bytes.substr(kUtf8ByteOrderMark.size()))};
  }
  if (StartsWith(bytes, kUtf16LeByteOrderMark)) {
    return {posixUtf16ToUtf8(bytes.substr(kUtf16LeByteOrderMark.size()), false)};
  }
  if (StartsWith(bytes, kUtf16BeByteOrderMark)) {
    return {posixUtf16ToUtf8(bytes.substr(kUtf16BeByteOrderMark.size()), true)};
  }
  return {std::string(bytes), true};
}

Profile ReadProfile() {
  Profile read;
  if (posixPrefix().empty()) return read;
  WindowsPath path;
  path.root = posixPrefix() + "/drive_c";
  path.components = {"windows", "win.ini"};
  NativePath native;
  posixResolve(path, path.components.size(), native);
  read.path = native.path;
  const std::string bytes = posixSettingsFileOrNothing(native.path, "WIN.INI");
  if (bytes.empty()) return read;
  read.codePage = posixAnsiCodePage();
  if (!posixReadsCodePage(read.codePage) && TextOf(bytes).inCodePage) {
    PrintNotice("WIN.INI " + read.path + " is in code page " + std::to_string(read.codePage) +
                ", which system.reg names and this program cannot read; taken as missing");
    return read;
  }
  read.entries = posixParseProfile(bytes, read.codePage);
  return read;
}

Profile& TheProfile() {
  if (!profile) profile = ReadProfile();
  return *profile;
}

// The entry whose section and key match in any letter case.
const ProfileEntry* FindEntry(std::string_view section, std::string_view key) {
  for (const ProfileEntry& entry : TheProfile().entries) {
    if (SameInAnyCase(entry.section, section) && SameInAnyCase(entry.key, key)) {
      return &entry;
    }
  }
  return nullptr;
}

// The entry's value; nothing, said once on stderr, when it is not text in the code page,
// since a guess at it could name another folder.
const std::string* ValueOf(const ProfileEntry& entry) {
  if (entry.value) return &*entry.value;
  Profile& read = TheProfile();
  if (read.told.insert(&entry).second) {
    const std::string codePage = std::to_string(read.codePage);
    PrintNotice("WIN.INI " + read.path + ": the value of " + entry.key + " in [" + entry.section +
                (posixConvertsCodePage(read.codePage)
                     ? "] is not text in code page " + codePage
                     : "] is in code page " + codePage +
                           ", for which this system has no converter (glibc's gconv modules)") +
                "; taken as missing");
  }
  return nullptr;
}

}  // namespace

// A null section or key (Windows' listing requests) gets the fallback, as does a key that
// is not there. The fallback loses its trailing spaces (not tabs), as on Windows.
DWORD posixGetProfileString(const char* section, const char* key, const char* fallback, char* out,
                            DWORD size) {
  if (out == nullptr || size == 0) return 0;
  const ProfileEntry* entry =
      section != nullptr && key != nullptr ? FindEntry(Trimmed(section), Trimmed(key)) : nullptr;
  const std::string* found = entry != nullptr ? ValueOf(*entry) : nullptr;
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

// Lines end at CR, LF or both. Only the first section of a name counts and, in it, the
// first entry of a key, as Wine reads the file. Blanks, CR, LF, NUL, ';', '=' and '[' at a
// line's start are never part of a double-byte character, so they are found in the bytes.
std::vector<ProfileEntry> posixParseProfile(std::string_view bytes, UINT codePage) {
  const ProfileText source = TextOf(bytes);
  const auto utf8Of = [&](std::string_view raw) -> std::optional<std::string> {
    if (!source.inCodePage) return std::string(raw);
    return posixCodePageToUtf8(raw, codePage);
  };
  const std::string& text = source.text;
  std::vector<ProfileEntry> entries;
  std::unordered_set<std::string> sectionsSeen;
  std::unordered_set<std::string> keysSeen;
  std::optional<std::string> section;
  bool sectionCounts = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view raw = Trimmed(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (raw.empty() || raw.front() == ';') continue;
    const std::optional<std::string> converted = utf8Of(raw);
    if (raw.front() == '[') {
      // Of a line that is no text, the bytes before the first ']' name the section when
      // they are text: that ']' is then no half of a double-byte character.
      const std::size_t close = converted ? converted->find(']') : raw.find(']');
      if (close == std::string_view::npos) continue;
      const std::optional<std::string> name =
          converted ? converted->substr(1, close - 1) : utf8Of(raw.substr(1, close - 1));
      sectionCounts = false;
      if (!name) continue;
      section = std::string(Trimmed(BeforeNul(*name)));
      sectionCounts = sectionsSeen.insert(FoldedName(*section)).second;
      continue;
    }
    const std::string_view line = converted ? std::string_view(*converted) : raw;
    const std::size_t equals = line.find('=');
    if (!section || !sectionCounts || equals == std::string_view::npos) continue;
    const std::optional<std::string> key =
        converted ? std::string(Trimmed(BeforeNul(line.substr(0, equals))))
                  : utf8Of(Trimmed(BeforeNul(line.substr(0, equals))));
    // Joined by a NUL, which no name holds.
    if (!key || key->empty() ||
        !keysSeen.insert(FoldedName(*section) + '\0' + FoldedName(*key)).second) {
      continue;
    }
    std::optional<std::string> value;
    if (converted) value = std::string(Unquoted(Trimmed(BeforeNul(line.substr(equals + 1)))));
    entries.push_back({*section, *key, value});
  }
  return entries;
}

void posixForgetProfile() { profile.reset(); }

}  // namespace platform
