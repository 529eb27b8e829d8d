#include "folders/copy_failures.h"

#include <cstring>

#include "platform/transcript.h"

namespace {

int failureCount = 0;
std::vector<std::string> firstFailures;

}  // namespace

void RecordCopyFailure(const char* source, const char* target, const std::string& error) {
  const char* sourceText = source != nullptr ? source : "";
  const char* targetText = target != nullptr ? target : "";
  ++failureCount;
  if (firstFailures.size() < static_cast<std::size_t>(kNamedCopyFailures)) {
    firstFailures.emplace_back(targetText[0] != '\0' ? targetText : sourceText);
  }
  platform::transcript::CopyFailed(sourceText, targetText, error);
}

std::string FailureWithReason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

int CopyFailureCount() { return failureCount; }

const std::vector<std::string>& FirstCopyFailures() { return firstFailures; }

void ForgetCopyFailures() {
  failureCount = 0;
  firstFailures.clear();
}
