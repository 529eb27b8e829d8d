// libFuzzer target: the answers-file reader over any content. It gives either answers or
// one line of error; each answer knows its line, holds no line break or NUL, and only ok
// carries a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/answers.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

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
    Require(error.rfind("line ", 0) == 0 && error.find('\n') == std::string::npos);
    return 0;
  }
  Require(error.empty());
  for (const platform::Answer& answer : *answers) {
    Require(answer.where.rfind("answers file line ", 0) == 0);
    Require(!HoldsLineBreakOrNul(answer.written));
    Require(!answer.text ||
            (answer.reply == platform::Reply::Ok && !HoldsLineBreakOrNul(*answer.text)));
  }
  return 0;
}
