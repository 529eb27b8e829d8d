/*
 * Keeps one process-wide tally of failed copies: a count, and the names of the first few. Both
 * recording functions update it through NoteFailure, then hand the failure with its reason to the
 * platform layer. The tally grows until ForgetCopyFailures clears count and names together.
 */
#include "folders/copy_failures.h"

#include <cstring>

#include "platform/system.h"
#include "platform/ui.h"

namespace {

int failureCount = 0;
std::vector<std::string> firstFailures;

// A person's words for the Win32 error codes a failed rename or listing reports.
std::string SystemErrorText(platform::DWORD error) {
  switch (error) {
    case platform::ERROR_FILE_NOT_FOUND:
      return "the file is not found";
    case platform::ERROR_PATH_NOT_FOUND:
      return "the path is not found";
    case platform::ERROR_ACCESS_DENIED:
      return "access is denied";
    case platform::ERROR_NOT_ENOUGH_MEMORY:
      return "there is not enough memory";
    case platform::ERROR_TOO_MANY_OPEN_FILES:
      return "too many files are open";
    case platform::ERROR_WRITE_FAULT:
      return "the device cannot be written";
    case platform::ERROR_DISK_FULL:
      return "the disk is full";
    case platform::ERROR_INVALID_NAME:
      return "the name is not valid";
    case platform::ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    default:
      // A code without words here keeps its number, so 1234 gives "system error 1234".
      return "system error " + std::to_string(error);
  }
}

// Counts one failure and keeps its name (the target, else the source) while few are kept.
void NoteFailure(const std::string& source, const std::string& target) {
  // Counted before the limit is tested, so the count goes on rising once kNamedCopyFailures names
  // are kept.
  ++failureCount;
  if (firstFailures.size() < static_cast<std::size_t>(kNamedCopyFailures)) {
    firstFailures.push_back(!target.empty() ? target : source);
  }
}

}  // namespace

void RecordCopyFailure(const char* source, const char* target, const std::string& error) {
  // A std::string cannot be built from null, so null becomes empty; with no target, the source is
  // the name kept.
  const char* sourceText = source != nullptr ? source : "";
  const char* targetText = target != nullptr ? target : "";
  NoteFailure(sourceText, targetText);
  platform::RecordCopyFailed(sourceText, targetText, error);
}

void RecordCopyFailureOfUtf8(const std::string& source, const std::string& target,
                             const std::string& error) {
  // The tally keeps system text, while the platform's record gets the UTF-8 unchanged.
  NoteFailure(platform::Utf8ToSystemText(source), platform::Utf8ToSystemText(target));
  platform::RecordCopyFailedOfUtf8(source, target, error);
}

std::string FailureWithReason(const char* what, int error) {
  // Takes an errno value, not a Win32 code: the two number their errors differently.
  return std::string(what) + ": " + std::strerror(error);
}

std::string FailureWithSystemError(const char* what, platform::DWORD error) {
  return std::string(what) + ": " + SystemErrorText(error);
}

int CopyFailureCount() { return failureCount; }

// Refers to the live list: later failures may extend it and ForgetCopyFailures empties it.
const std::vector<std::string>& FirstCopyFailures() { return firstFailures; }

void ForgetCopyFailures() {
  failureCount = 0;
  firstFailures.clear();
}
