// libFuzzer target: the answers-file reader over any content. It gives either answers or
// one line of error; each answer knows its line, holds no line break or NUL, and only ok
// carries a text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/answers.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool HoldsLineBreakOrNul(const std::string& text) {
  return text.find('\n') != std::string::npos || text.find('\0') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<std::vector<platform::Answer>> answers =
      platform::ParseAnswers(content, &error);
  if (!answers) {
    FuzzCheck(error.rfind("line ", 0) == 0 && error.find('\n') == std::string::npos,
              "an error is one line that names its line");
    return 0;
  }
  FuzzCheck(error.empty(), "answers come without an error");
  for (const platform::Answer& answer : *answers) {
    FuzzCheck(answer.where.rfind("answers file line ", 0) == 0, "an answer knows its line");
    FuzzCheck(!HoldsLineBreakOrNul(answer.written), "an answer holds no line break or NUL");
    FuzzCheck(
        !answer.text || (answer.reply == platform::Reply::Ok && !HoldsLineBreakOrNul(*answer.text)),
        "only ok carries a text, of one line");
  }
  return 0;
}
