// What the fuzz targets share: an invariant check that ends the run loudly, so that
// libFuzzer (or the seed replay) reports the input that broke it; the input as text, or as
// a path inside a target's sandbox; and a UTF-8 reader of their own.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

// Aborts with `what` when `holds` is false.
inline void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The input's bytes up to its first NUL, as a C string would hold them.
inline std::string InputText(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, size));
}

// The length of the well-formed UTF-8 sequence at `at` (< text.size()), its character in
// `character`; else minus the length of its longest well-formed beginning (at least 1),
// which stands for one U+FFFD. Written from Unicode's table of well-formed sequences, apart
// from the product's decoder, so that a target can hold that decoder to it.
inline int Utf8LengthAt(std::string_view text, std::size_t at, char32_t& character) {
  const auto lead = static_cast<unsigned char>(text[at]);
  character = lead;
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  character = lead & (0xFF >> (length + 1));
  for (int taken = 1; taken < length; ++taken) {
    if (at + taken >= text.size()) return -taken;
    const auto next = static_cast<unsigned char>(text[at + taken]);
    if (next < low || next > high) return -taken;
    character = (character << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// Whether `character` could drive a terminal that shows it: C0, DEL or C1.
inline bool DrivesATerminal(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

// `text` named inside the sandbox: a native absolute path moved into `sandbox`, and what the
// text names through the current folder named from `current` ("C:\\Host", or "C:" for
// C:'s root) as Windows makes a full path. A target so looks only inside the sandbox and
// never moves the process, whose current folder libFuzzer's own relative paths need.
inline std::string InsideSandbox(const std::string& text, const std::filesystem::path& sandbox,
                                 const std::string& current) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (text.empty()) return text;
  if (text[0] == '/') return sandbox.string() + text;
  // Two separators first name a share or Wine's native root, on no current folder.
  if (text[0] == '\\') {
    return text.size() > 1 && separator(text[1]) ? text : current.substr(0, 2) + text;
  }
  const auto letter = static_cast<unsigned char>(text[0]);
  if (text.size() >= 2 && text[1] == ':' && letter < 0x80 && std::isalpha(letter)) {
    const bool onCurrentDrive =
        std::tolower(letter) == std::tolower(static_cast<unsigned char>(current[0]));
    const bool fromCurrent = text.size() == 2 || !separator(text[2]);
    // Below the root only: a drive's root is where a drive-relative name starts anyway.
    if (!onCurrentDrive || !fromCurrent || current.size() == 2) return text;
    return current + "\\" + text.substr(2);
  }
  return current + "\\" + text;
}
