// The resource-script reader of the build tools over any text, its quoted includes looked
// up beside the real script: it gives either a script or an error naming a file and line,
// never both, and throws nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "res/tools/rc_script.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Whether `error` starts "file:line: ".
bool NamesFileAndLine(const std::string& error) {
  const std::size_t colon = error.find(": ");
  if (colon == std::string::npos) return false;
  const std::size_t lineStart = error.rfind(':', colon - 1);
  if (lineStart == std::string::npos || lineStart + 1 == colon) return false;
  return error.find_first_not_of("0123456789", lineStart + 1) == colon;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const rc::ParseResult result = rc::ParseScriptText(text, "fuzz.rc", TCI_SOURCE_DIR "/res");
  FuzzCheck(result.script.has_value() == result.error.empty(),
            "either a script or an error, never both");
  FuzzCheck(result.script.has_value() || NamesFileAndLine(result.error),
            "an error names its file and line");
  return 0;
}
