// The record of files and folders the copy could not bring over, so that the run can say
// how many failed and name the first ones instead of claiming success.
#pragma once

#include <string>
#include <vector>

#include "platform/win32_types.h"

// How many first failures the record keeps by name.
constexpr int kNamedCopyFailures = 5;

// Notes one failure (the target path, or the source when there is no target) and records
// a copy-failed event in the transcript. `error` says what went wrong, for a person.
void RecordCopyFailure(const char* source, const char* target, const std::string& error);
// As RecordCopyFailure, of paths in UTF-8, for names the system code page cannot spell: the
// transcript has them whole, the final box as the code page best spells them.
void RecordCopyFailureOfUtf8(const std::string& source, const std::string& target,
                             const std::string& error);

// The failure text shared by every copy routine that composes a path.
inline constexpr char kPathTooLongFailure[] = "the path is too long";

// "<what>: <reason>", the reason being the system's text for the errno value `error`.
std::string FailureWithReason(const char* what, int error);
// "<what>: <reason>", the reason being a person's words for the Win32 error code `error`.
std::string FailureWithSystemError(const char* what, platform::DWORD error);

// The number of failures noted since the process started (or since ForgetCopyFailures).
int CopyFailureCount();
// The targets of the first kNamedCopyFailures failures, in the order they happened.
const std::vector<std::string>& FirstCopyFailures();
// Starts a new record; for tests.
void ForgetCopyFailures();
