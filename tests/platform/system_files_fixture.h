// The fixture of the file-call tests: a sandbox with two files and one the owner may only
// read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fixtures/sandbox_prefix.h"

namespace system_tests {

class FileCalls : public ::testing::Test {
 protected:
  FileCalls() {
    sandbox_.WriteFile("C:\\Dir\\old.txt", "old");
    sandbox_.WriteFile("C:\\Dir\\other.txt", "other");
    locked_ = sandbox_.WriteFile("C:\\Dir\\locked.txt", "locked");
    std::filesystem::permissions(
        locked_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  }

  std::filesystem::path Native(const std::string& windowsPath) const {
    return sandbox_.Native(windowsPath);
  }

  fixtures::SandboxPrefix sandbox_;
  std::filesystem::path locked_;
};

}  // namespace system_tests
