// libFuzzer target: the WIN.INI reader over any bytes, in a single-byte and a double-byte
// code page. Every entry it gives has a key, no line break or NUL, a section and key
// without surrounding blanks, and no two entries match in section and key in any letter
// case.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/posix_system.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool HoldsLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsTrimmed(std::string_view text) {
  return text.empty() ||
         (text.front() != ' ' && text.front() != '\t' && text.back() != ' ' && text.back() != '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const unsigned codePage : {1252u, 932u}) {
    const std::vector<platform::ProfileEntry> entries =
        platform::posixParseProfile(bytes, codePage);
    std::set<std::string> seen;
    for (const platform::ProfileEntry& entry : entries) {
      FuzzCheck(!entry.key.empty(), "every entry has a key");
      FuzzCheck(!HoldsLineBreakOrNul(entry.section) && !HoldsLineBreakOrNul(entry.key) &&
                    !HoldsLineBreakOrNul(entry.value.value_or("")),
                "no entry holds a line break or NUL");
      FuzzCheck(IsTrimmed(entry.section) && IsTrimmed(entry.key), "sections and keys are trimmed");
      FuzzCheck(
          seen.insert(platform::FoldedName(entry.section) + '\0' + platform::FoldedName(entry.key))
              .second,
          "no two entries match in any letter case");
    }
  }
  return 0;
}
