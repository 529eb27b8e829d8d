// Whole-file reading and writing for the build-time tools.
#pragma once

#include <string>

namespace rc {

// The whole content of the regular file at `path`; false when it is none or cannot be read.
bool ReadWholeFile(const std::string& path, std::string* content);

// Replaces the file at `path` with `content`; false when it cannot be written whole.
bool WriteWholeFile(const std::string& path, const std::string& content);

}  // namespace rc
