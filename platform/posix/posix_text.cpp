// POSIX backend: text conversions. The system code page is UTF-8 here, and wchar_t holds
// UTF-32, so CP_ACP and CP_UTF8 are the same conversion, done by iconv; so is the reading
// of the prefix's files in a Windows code page.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cwchar>
#include <map>
#include <optional>

#include "platform/base/utf8.h"
#include "platform/posix/posix_system.h"

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == 4, "wchar_t holds UTF-32 on this system");

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kWideEncoding = "UTF-32LE";
#else
constexpr const char* kWideEncoding = "UTF-32BE";
#endif
constexpr const char* kNarrowEncoding = "UTF-8";

// Converts `bytes` bytes of `in` into `out`; false when the input is not valid text
// (a surrogate, a value beyond U+10FFFF, a malformed or cut UTF-8 sequence).
bool Convert(const char* toEncoding, const char* fromEncoding, const char* in, std::size_t bytes,
             std::string& out) {
  iconv_t converter = iconv_open(toEncoding, fromEncoding);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // One UTF-8 byte becomes at most four UTF-32 bytes, no UTF-32 character needs more than
  // its own four bytes in UTF-8, and no byte of a Windows code page more than three bytes
  // of UTF-8, so a single call always has room.
  out.assign(bytes * 4, '\0');
  char* input = const_cast<char*>(in);
  std::size_t inputLeft = bytes;
  char* output = out.data();
  std::size_t outputLeft = out.size();
  const bool converted =
      iconv(converter, &input, &inputLeft, &output, &outputLeft) != static_cast<std::size_t>(-1) &&
      inputLeft == 0 &&
      // What the converter holds back (a character that a combining one might follow).
      iconv(converter, nullptr, nullptr, &output, &outputLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  out.resize(out.size() - outputLeft);
  return converted;
}

bool KnownCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

// Copies a converted text into the caller's buffer with the Win32 contract: a zero-sized
// buffer asks for the size needed; a buffer too small gets nothing.
int Deliver(const std::string& converted, std::size_t unit, void* out, int outUnits) {
  const std::size_t units = converted.size() / unit;
  if (units > static_cast<std::size_t>(INT_MAX)) {
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (outUnits == 0) return static_cast<int>(units);
  if (units > static_cast<std::size_t>(outUnits)) {
    posixSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, converted.data(), converted.size());
  return static_cast<int>(units);
}

bool IsSingleByteCodePage(UINT codePage) {
  return codePage == 874 || (codePage >= 1250 && codePage <= 1258);
}

bool IsDoubleByteCodePage(UINT codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::string IconvName(UINT codePage) { return "CP" + std::to_string(codePage); }

// Each byte of a single-byte code page as UTF-8, nothing for a byte the code page leaves
// undefined. Taken byte by byte, as Windows maps them: iconv would join a letter and a
// combining mark that follows it (CP1255, CP1258) into one character, Windows does not.
using ByteTable = std::array<std::optional<std::string>, 256>;

const ByteTable& TableOf(UINT codePage) {
  static std::map<UINT, ByteTable> tables;
  const auto [found, added] = tables.try_emplace(codePage);
  if (added) {
    const std::string name = IconvName(codePage);
    for (int byte = 0; byte < 256; ++byte) {
      const char in = static_cast<char>(byte);
      std::string out;
      if (Convert(kNarrowEncoding, name.c_str(), &in, 1, out)) found->second[byte] = out;
    }
  }
  return found->second;
}

}  // namespace

// Every code page read holds ASCII as it is, which needs no converter of the C library.
std::optional<std::string> posixCodePageToUtf8(std::string_view bytes, UINT codePage) {
  if (!posixReadsCodePage(codePage)) return std::nullopt;
  const auto isAscii = [](char byte) { return static_cast<unsigned char>(byte) < 0x80; };
  if (std::all_of(bytes.begin(), bytes.end(), isAscii)) return std::string(bytes);
  std::string text;
  if (IsSingleByteCodePage(codePage)) {
    const ByteTable& table = TableOf(codePage);
    for (const char byte : bytes) {
      const std::optional<std::string>& character = table[static_cast<unsigned char>(byte)];
      if (!character) return std::nullopt;
      text += *character;
    }
    return text;
  }
  std::string wide;
  if (codePage == CP_UTF8) {
    if (!Convert(kWideEncoding, kNarrowEncoding, bytes.data(), bytes.size(), wide)) {
      return std::nullopt;
    }
    return std::string(bytes);
  }
  if (!Convert(kNarrowEncoding, IconvName(codePage).c_str(), bytes.data(), bytes.size(), text)) {
    return std::nullopt;
  }
  return text;
}

bool posixReadsCodePage(UINT codePage) {
  return codePage == CP_UTF8 || IsSingleByteCodePage(codePage) || IsDoubleByteCodePage(codePage);
}

// The C library converts through modules of its own, which a stripped system may lack.
bool posixConvertsCodePage(UINT codePage) {
  if (codePage == CP_UTF8) return true;
  if (!posixReadsCodePage(codePage)) return false;
  const iconv_t converter = iconv_open(kNarrowEncoding, IconvName(codePage).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(converter);
  return true;
}

int posixWideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback) {
  (void)flags;
  // Win32 refuses a default character for UTF-8, which can represent every character.
  const bool fallbackGiven = fallbackChar != nullptr || usedFallback != nullptr;
  if (!KnownCodePage(codePage) || wide == nullptr || chars == 0 || chars < -1 || outBytes < 0 ||
      (outBytes > 0 && out == nullptr) || (codePage == CP_UTF8 && fallbackGiven)) {
    posixSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t count = chars == -1 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(chars);
  std::string converted;
  if (!Convert(kNarrowEncoding, kWideEncoding, reinterpret_cast<const char*>(wide),
               count * sizeof(wchar_t), converted)) {
    posixSetLastError(kErrorNoUnicodeTranslation);
    return 0;
  }
  if (usedFallback != nullptr) *usedFallback = FALSE;
  return Deliver(converted, 1, out, outBytes);
}

std::string posixUtf16ToUtf8(std::string_view bytes, bool bigEndian) {
  const auto unitAt = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  const auto isHigh = [](char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  const auto isLow = [](char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
  std::string text;
  std::size_t at = 0;
  while (at + 1 < bytes.size()) {
    const char32_t unit = unitAt(at);
    at += 2;
    if (isHigh(unit) && at + 1 < bytes.size() && isLow(unitAt(at))) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (unitAt(at) - 0xDC00), text);
      at += 2;
    } else if (isHigh(unit) || isLow(unit)) {
      text += kReplacementCharacter;
    } else {
      AppendUtf8(unit, text);
    }
  }
  return text;
}

std::string posixSystemTextToUtf8(const std::string& text) { return text; }

std::string posixUtf8ToSystemText(const std::string& text) { return text; }

}  // namespace platform
