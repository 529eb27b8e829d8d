// The fixture of the tree-copy tests: the copy fixture with the names a target folder
// holds and the failures in order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/folders/copy_fixture.h"

namespace copy_testing {

class CopyFolderTreeTest : public CopyTest {
 protected:
  // The names in the native folder of `windowsPath`, sorted.
  std::vector<std::string> NamesIn(const std::string& windowsPath) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(box_.Native(windowsPath))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  FailureList SortedFailures() const {
    FailureList failures = Failures();
    std::sort(failures.begin(), failures.end());
    return failures;
  }
};

}  // namespace copy_testing
