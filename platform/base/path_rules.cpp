#include "platform/base/path_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/base/utf8.h"

namespace platform {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Wine's upper-case table, measured from its RtlUpcaseUnicodeChar under Wine 8: runs of
// units [first, last] that map to unit + delta, every `step`-th unit of the run.
struct UpperCaseRun {
  char16_t first;
  char16_t last;
  std::int32_t delta;
  std::uint8_t step;
};

constexpr UpperCaseRun kUpperCaseRuns[] = {
    {0x0061, 0x007A, -32, 1},    {0x00E0, 0x00F6, -32, 1},    {0x00F8, 0x00FE, -32, 1},
    {0x00FF, 0x00FF, 121, 1},    {0x0101, 0x012F, -1, 2},     {0x0133, 0x0137, -1, 2},
    {0x013A, 0x0148, -1, 2},     {0x014B, 0x0177, -1, 2},     {0x017A, 0x017E, -1, 2},
    {0x0180, 0x0180, 195, 1},    {0x0183, 0x0185, -1, 2},     {0x0188, 0x0188, -1, 1},
    {0x018C, 0x018C, -1, 1},     {0x0192, 0x0192, -1, 1},     {0x0195, 0x0195, 97, 1},
    {0x0199, 0x0199, -1, 1},     {0x019A, 0x019A, 163, 1},    {0x019E, 0x019E, 130, 1},
    {0x01A1, 0x01A5, -1, 2},     {0x01A8, 0x01A8, -1, 1},     {0x01AD, 0x01AD, -1, 1},
    {0x01B0, 0x01B0, -1, 1},     {0x01B4, 0x01B6, -1, 2},     {0x01B9, 0x01B9, -1, 1},
    {0x01BD, 0x01BD, -1, 1},     {0x01BF, 0x01BF, 56, 1},     {0x01C6, 0x01C6, -2, 1},
    {0x01C9, 0x01C9, -2, 1},     {0x01CC, 0x01CC, -2, 1},     {0x01CE, 0x01DC, -1, 2},
    {0x01DD, 0x01DD, -79, 1},    {0x01DF, 0x01EF, -1, 2},     {0x01F3, 0x01F3, -2, 1},
    {0x01F5, 0x01F5, -1, 1},     {0x01F9, 0x021F, -1, 2},     {0x0223, 0x0233, -1, 2},
    {0x023C, 0x023C, -1, 1},     {0x023F, 0x0240, 10815, 1},  {0x0242, 0x0242, -1, 1},
    {0x0247, 0x024F, -1, 2},     {0x0250, 0x0250, 10783, 1},  {0x0251, 0x0251, 10780, 1},
    {0x0252, 0x0252, 10782, 1},  {0x0253, 0x0253, -210, 1},   {0x0254, 0x0254, -206, 1},
    {0x0256, 0x0257, -205, 1},   {0x0259, 0x0259, -202, 1},   {0x025B, 0x025B, -203, 1},
    {0x025C, 0x025C, 42319, 1},  {0x0260, 0x0260, -205, 1},   {0x0261, 0x0261, 42315, 1},
    {0x0263, 0x0263, -207, 1},   {0x0265, 0x0265, 42280, 1},  {0x0266, 0x0266, 42308, 1},
    {0x0268, 0x0268, -209, 1},   {0x0269, 0x0269, -211, 1},   {0x026A, 0x026A, 42308, 1},
    {0x026B, 0x026B, 10743, 1},  {0x026C, 0x026C, 42305, 1},  {0x026F, 0x026F, -211, 1},
    {0x0271, 0x0271, 10749, 1},  {0x0272, 0x0272, -213, 1},   {0x0275, 0x0275, -214, 1},
    {0x027D, 0x027D, 10727, 1},  {0x0280, 0x0280, -218, 1},   {0x0282, 0x0282, 42307, 1},
    {0x0283, 0x0283, -218, 1},   {0x0287, 0x0287, 42282, 1},  {0x0288, 0x0288, -218, 1},
    {0x0289, 0x0289, -69, 1},    {0x028A, 0x028B, -217, 1},   {0x028C, 0x028C, -71, 1},
    {0x0292, 0x0292, -219, 1},   {0x029D, 0x029D, 42261, 1},  {0x029E, 0x029E, 42258, 1},
    {0x0371, 0x0373, -1, 2},     {0x0377, 0x0377, -1, 1},     {0x037B, 0x037D, 130, 1},
    {0x03AC, 0x03AC, -38, 1},    {0x03AD, 0x03AF, -37, 1},    {0x03B1, 0x03C1, -32, 1},
    {0x03C3, 0x03CB, -32, 1},    {0x03CC, 0x03CC, -64, 1},    {0x03CD, 0x03CE, -63, 1},
    {0x03D7, 0x03D7, -8, 1},     {0x03D9, 0x03EF, -1, 2},     {0x03F2, 0x03F2, 7, 1},
    {0x03F3, 0x03F3, -116, 1},   {0x03F8, 0x03F8, -1, 1},     {0x03FB, 0x03FB, -1, 1},
    {0x0430, 0x044F, -32, 1},    {0x0450, 0x045F, -80, 1},    {0x0461, 0x0481, -1, 2},
    {0x048B, 0x04BF, -1, 2},     {0x04C2, 0x04CE, -1, 2},     {0x04CF, 0x04CF, -15, 1},
    {0x04D1, 0x052F, -1, 2},     {0x0561, 0x0586, -48, 1},    {0x10D0, 0x10FA, 3008, 1},
    {0x10FD, 0x10FF, 3008, 1},   {0x13F8, 0x13FD, -8, 1},     {0x1D79, 0x1D79, 35332, 1},
    {0x1D7D, 0x1D7D, 3814, 1},   {0x1D8E, 0x1D8E, 35384, 1},  {0x1E01, 0x1E95, -1, 2},
    {0x1EA1, 0x1EFF, -1, 2},     {0x1F00, 0x1F07, 8, 1},      {0x1F10, 0x1F15, 8, 1},
    {0x1F20, 0x1F27, 8, 1},      {0x1F30, 0x1F37, 8, 1},      {0x1F40, 0x1F45, 8, 1},
    {0x1F51, 0x1F57, 8, 2},      {0x1F60, 0x1F67, 8, 1},      {0x1F70, 0x1F71, 74, 1},
    {0x1F72, 0x1F75, 86, 1},     {0x1F76, 0x1F77, 100, 1},    {0x1F78, 0x1F79, 128, 1},
    {0x1F7A, 0x1F7B, 112, 1},    {0x1F7C, 0x1F7D, 126, 1},    {0x1F80, 0x1F87, 8, 1},
    {0x1F90, 0x1F97, 8, 1},      {0x1FA0, 0x1FA7, 8, 1},      {0x1FB0, 0x1FB1, 8, 1},
    {0x1FB3, 0x1FB3, 9, 1},      {0x1FC3, 0x1FC3, 9, 1},      {0x1FD0, 0x1FD1, 8, 1},
    {0x1FE0, 0x1FE1, 8, 1},      {0x1FE5, 0x1FE5, 7, 1},      {0x1FF3, 0x1FF3, 9, 1},
    {0x214E, 0x214E, -28, 1},    {0x2170, 0x217F, -16, 1},    {0x2184, 0x2184, -1, 1},
    {0x24D0, 0x24E9, -26, 1},    {0x2C30, 0x2C5F, -48, 1},    {0x2C61, 0x2C61, -1, 1},
    {0x2C65, 0x2C65, -10795, 1}, {0x2C66, 0x2C66, -10792, 1}, {0x2C68, 0x2C6C, -1, 2},
    {0x2C73, 0x2C73, -1, 1},     {0x2C76, 0x2C76, -1, 1},     {0x2C81, 0x2CE3, -1, 2},
    {0x2CEC, 0x2CEE, -1, 2},     {0x2CF3, 0x2CF3, -1, 1},     {0x2D00, 0x2D25, -7264, 1},
    {0x2D27, 0x2D27, -7264, 1},  {0x2D2D, 0x2D2D, -7264, 1},  {0xA641, 0xA66D, -1, 2},
    {0xA681, 0xA69B, -1, 2},     {0xA723, 0xA72F, -1, 2},     {0xA733, 0xA76F, -1, 2},
    {0xA77A, 0xA77C, -1, 2},     {0xA77F, 0xA787, -1, 2},     {0xA78C, 0xA78C, -1, 1},
    {0xA791, 0xA793, -1, 2},     {0xA794, 0xA794, 48, 1},     {0xA797, 0xA7A9, -1, 2},
    {0xA7B5, 0xA7C3, -1, 2},     {0xA7C8, 0xA7CA, -1, 2},     {0xA7D1, 0xA7D1, -1, 1},
    {0xA7D7, 0xA7D9, -1, 2},     {0xA7F6, 0xA7F6, -1, 1},     {0xAB53, 0xAB53, -928, 1},
    {0xAB70, 0xABBF, -38864, 1}, {0xFF41, 0xFF5A, -32, 1},
};

// One character of a UTF-8 name: its code point, or for a byte that begins no valid
// sequence the byte itself, marked so that it equals no character.
constexpr char32_t kStrayByte = 0x80000000u;

char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const Utf8Sequence sequence = Utf8SequenceAt(text, at);
  if (!sequence.valid) return kStrayByte | static_cast<unsigned char>(text[at++]);
  at += sequence.length;
  return sequence.character;
}

// A key that orders characters as their UTF-16 units order: a character beyond the Basic
// Multilingual Plane sorts by its surrogates, below U+E000.
std::uint64_t UnitOrder(char32_t character) {
  if ((character & kStrayByte) != 0) return (std::uint64_t{0xFFFD} << 10) | (character & 0xFF);
  if (character < 0x10000) return std::uint64_t{character} << 10;
  const char32_t offset = character - 0x10000;
  return (std::uint64_t{0xD800 + (offset >> 10)} << 10) | (offset & 0x3FF);
}

char32_t UpperCharacter(char32_t character) {
  if (character < 0x80) return character >= 'a' && character <= 'z' ? character - 32 : character;
  return character < 0x10000 ? WineUpperCase(character) : character;
}

// Appends `character` as NextCharacter took it: a stray byte as the byte itself.
void AppendCharacter(char32_t character, std::string& out) {
  if ((character & kStrayByte) != 0) {
    out += static_cast<char>(character & 0xFF);
  } else {
    AppendUtf8(character, out);
  }
}

// The names' characters compared one by one, upper-cased when `fold`, by UTF-16 order.
// The listings' hot path: ASCII, nearly every name, goes without decoding.
template <bool fold>
int CompareUnits(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if ((x | y) < 0x80) {
      ++i;
      ++j;
      if (x == y) continue;
      const int upperX = fold && x >= 'a' && x <= 'z' ? x - 32 : x;
      const int upperY = fold && y >= 'a' && y <= 'z' ? y - 32 : y;
      if (upperX != upperY) return upperX < upperY ? -1 : 1;
      continue;
    }
    char32_t first = NextCharacter(a, i);
    char32_t second = NextCharacter(b, j);
    if (fold) {
      first = UpperCharacter(first);
      second = UpperCharacter(second);
    }
    const std::uint64_t firstOrder = UnitOrder(first);
    const std::uint64_t secondOrder = UnitOrder(second);
    if (firstOrder != secondOrder) return firstOrder < secondOrder ? -1 : 1;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};

}  // namespace

bool IsFullPath(std::string_view path, PathStyle style) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    return path.size() == 2 || IsPathSeparator(path[2]);
  }
  if (style == PathStyle::WindowsOverPosix && !path.empty() && path[0] == '/') return true;
  return path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
         !IsPathSeparator(path[2]);
}

std::size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
  }
  if (path.empty() || !IsPathSeparator(path[0])) return 0;
  if (path.size() < 3 || !IsPathSeparator(path[1]) || IsPathSeparator(path[2])) return 1;
  // "\\server\share\": the server's name, then the share's.
  std::size_t at = 2;
  for (int names = 0; names < 2 && at < path.size(); ++names) {
    while (at < path.size() && !IsPathSeparator(path[at])) ++at;
    if (at < path.size()) ++at;
  }
  return at;
}

std::string_view ParentOf(std::string_view path) {
  const std::size_t root = RootLength(path);
  std::size_t end = path.size();
  while (end > root && IsPathSeparator(path[end - 1])) --end;
  if (end <= root) return {};
  while (end > root && !IsPathSeparator(path[end - 1])) --end;
  while (end > root && IsPathSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string_view NameOf(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

std::string_view WindowsComponent(std::string_view component, bool last) {
  if (HoldsWildcard(component)) return component;
  if (last) return component.substr(0, component.find_last_not_of(". ") + 1);
  if (!component.empty() && component.back() == '.' &&
      component.find_first_not_of('.') != component.npos) {
    return component.substr(0, component.size() - 1);
  }
  return component;
}

void DropTrailingDotsAndBlanks(char* path) {
  const std::size_t length = std::strlen(path);
  std::size_t out = 0;
  std::size_t start = 0;
  while (start <= length) {
    std::size_t end = start;
    while (end < length && !IsPathSeparator(path[end])) ++end;
    std::size_t kept = end;
    if (std::strspn(path + start, ".") < end - start) {
      while (kept > start && (path[kept - 1] == '.' || path[kept - 1] == ' ')) --kept;
    }
    std::memmove(path + out, path + start, kept - start);
    out += kept - start;
    // The separator that ends the component, or the terminator after the last one.
    path[out++] = path[end];
    start = end + 1;
  }
}

std::string_view ReservedDeviceOf(std::string_view name) {
  std::string_view base = name.substr(0, std::min(name.find('.'), name.find(':')));
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  // Every device's name is of three, four, six or seven characters: most names are none.
  if (base.size() < 3 || base.size() > 7 || base.size() == 5) return std::string_view();
  // And every one begins with CON, PRN, AUX, NUL, COM or LPT, in ASCII letters (no other
  // character folds to one of those).
  char first[3];
  for (std::size_t at = 0; at < 3; ++at) {
    const char c = base[at];
    first[at] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  const std::string_view begins(first, 3);
  if (begins != "con" && begins != "prn" && begins != "aux" && begins != "nul" && begins != "com" &&
      begins != "lpt") {
    return std::string_view();
  }
  const bool numbered =
      base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (SameInAnyCase(base.substr(0, 3), "COM") || SameInAnyCase(base.substr(0, 3), "LPT"));
  const bool named =
      std::any_of(std::begin(kDeviceNames), std::end(kDeviceNames),
                  [base](std::string_view device) { return SameInAnyCase(base, device); });
  return numbered || named ? base : std::string_view();
}

const char* PassedOverReasonText(PassedOverReason reason) {
  switch (reason) {
    case PassedOverReason::Backslash:
      return "the name holds a backslash, which Windows reads as a separator";
    case PassedOverReason::Wildcard:
      return "the name holds a wildcard (* or ?), which Windows reads as a pattern";
    case PassedOverReason::Ending:
      return "the name ends in a dot or a blank, which Windows drops";
    case PassedOverReason::Device:
      return "the name is a reserved device name, which Windows opens as the device";
    case PassedOverReason::BeyondCodePage:
      return "the name holds a character the system code page lacks, which this program "
             "cannot name exactly";
  }
  return "";
}

std::optional<PassedOverReason> UnnameableReason(std::string_view name) {
  // One pass over the name: every file of a folder is asked.
  bool wildcard = false;
  for (const char c : name) {
    if (c == '\\') return PassedOverReason::Backslash;
    wildcard = wildcard || c == '*' || c == '?';
  }
  if (wildcard) return PassedOverReason::Wildcard;
  if (name != "." && name != ".." && !name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return PassedOverReason::Ending;
  }
  return std::nullopt;
}

char32_t WineUpperCase(char32_t unit) {
  const auto run = std::lower_bound(
      std::begin(kUpperCaseRuns), std::end(kUpperCaseRuns), unit,
      [](const UpperCaseRun& candidate, char32_t value) { return candidate.last < value; });
  if (run == std::end(kUpperCaseRuns) || unit < run->first ||
      (unit - run->first) % run->step != 0) {
    return unit;
  }
  return static_cast<char32_t>(static_cast<std::int32_t>(unit) + run->delta);
}

std::string FoldedName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t at = 0; at < name.size();)
    AppendCharacter(UpperCharacter(NextCharacter(name, at)), folded);
  return folded;
}

int CompareInAnyCase(std::string_view a, std::string_view b) { return CompareUnits<true>(a, b); }

bool SameInAnyCase(std::string_view a, std::string_view b) { return CompareUnits<true>(a, b) == 0; }

bool ListedBefore(std::string_view a, std::string_view b) {
  if (const int order = CompareUnits<true>(a, b); order != 0) return order < 0;
  if (const int order = CompareUnits<false>(a, b); order != 0) return order < 0;
  return a < b;
}

ListedOrderKey ListedOrderKeyOf(std::string_view name) {
  ListedOrderKey key;
  const std::size_t length = std::min<std::size_t>(name.size(), 16);
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), length);
  unsigned beyondAscii = 0;
  for (std::size_t at = 0; at < 16; ++at) {
    const unsigned byte = bytes[at];
    beyondAscii |= byte & 0x80;
    const std::uint64_t upper = byte - (byte - 'a' < 26u ? 32 : 0);
    std::uint64_t& half = at < 8 ? key.high : key.low;
    half = half << 8 | upper;
  }
  if (beyondAscii != 0) return key;
  // A shorter name ends in zeros, and so sorts before every longer one it begins.
  key.decisive = true;
  return key;
}

std::string LowerAsciiLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace platform
