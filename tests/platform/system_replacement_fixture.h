// The fixture of the replacement-file tests, run both ways: unnamed (where the file system
// has unnamed files) and named from the creation on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/copy_tally.h"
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

  // How the copy's tally took one committed replacement of the target by `content`: "new",
  // "replaced" or "same" with the bytes counted, or what else changed in it.
  static std::string TalliedCommit(platform::ReplacementFile* replacement,
                                   const std::string& content) {
    const platform::CopyTally before = platform::CurrentCopyTally();
    if (!WriteContent(replacement, content)) return "the content was not written";
    if (platform::CommitReplacementFile(replacement) != platform::CommitResult::Committed) {
      return "not committed";
    }
    const platform::CopyTally& after = platform::CurrentCopyTally();
    const std::string bytes = " " + std::to_string(after.bytesCopied - before.bytesCopied);
    const std::uint64_t added = (after.filesNew - before.filesNew) +
                                (after.filesReplaced - before.filesReplaced) +
                                (after.filesSame - before.filesSame);
    if (added != 1) return std::to_string(added) + " files counted";
    if (after.filesNew != before.filesNew) return "new" + bytes;
    if (after.filesReplaced != before.filesReplaced) return "replaced" + bytes;
    return "same" + bytes;
  }

  fixtures::SandboxPrefix sandbox_;
  std::filesystem::path folder_;
};

}  // namespace system_tests
