// The fixture of the replacement-file tests, run both ways: unnamed (where the file system
// has unnamed files) and named from the creation on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/faults.h"
#include "platform/common/testing.h"
#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/system_test_support.h"

namespace system_tests {

inline constexpr char kTarget[] = "C:\\Dir\\target.txt";

class Replacement : public ::testing::TestWithParam<bool> {
 protected:
  Replacement() {
    folder_ = sandbox_.MakeFolder("C:\\Dir");
    platform::faults::Reset();
    platform::ForceNamedReplacementFiles(Named() ? platform::TRUE : platform::FALSE);
  }
  ~Replacement() override {
    platform::faults::Reset();
    platform::ForceNamedReplacementFiles(platform::FALSE);
  }

  void SetUp() override {
    if (!Named() && !HoldsUnnamedFiles(folder_)) {
      GTEST_SKIP() << "the sandbox's file system has no unnamed files";
    }
  }

  bool Named() const { return GetParam(); }

  std::filesystem::path WriteOld(const std::string& content = "the old content, longer") const {
    return sandbox_.WriteFile(kTarget, content);
  }

  // The names in the target's folder, sorted.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes `content` through the replacement's stream; true when fwrite took it whole.
  static bool WriteContent(platform::ReplacementFile* replacement, const std::string& content) {
    return platform::fwrite(content.data(), 1, content.size(),
                            platform::ReplacementStream(replacement)) == content.size();
  }

  fixtures::SandboxPrefix sandbox_;
  std::filesystem::path folder_;
};

}  // namespace system_tests
