// The fixture of the answers-file tests: a file written in a temporary folder and read
// back, with the error the reader gave.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/answers.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace ui_tests {

class UiAnswersFile : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& content) {
    const std::filesystem::path file = folder_.Path() / "answers.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
  }

  std::optional<std::vector<platform::Answer>> Read(const std::filesystem::path& file) {
    error_.clear();
    return platform::ReadAnswersFile(file.string(), &error_);
  }

  fixtures::TempFolder folder_;
  std::string error_;
};

}  // namespace ui_tests
