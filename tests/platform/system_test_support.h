// What the system-service tests share: texts with NUL bytes, environment and current-folder
// guards, what the system says of a native file, and a whole directory search read into a
// list. What differs between the builds is in system_test_support_posix.cpp and
// system_test_support_win32.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace system_tests {

// A text that may hold NUL bytes, whole.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// Sets one environment variable to `value`, or with nullptr clears it.
void SetEnvironmentValue(const char* name, const char* value);

// Sets (or, with nullptr, clears) one environment variable for the lifetime of the object.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    SetEnvironmentValue(name, value);
  }
  ~EnvironmentVariable() { SetEnvironmentValue(name_, saved_ ? saved_->c_str() : nullptr); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Makes `folder` the current folder for the lifetime of the object.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

// Whether the test runs as the superuser, whom permission bits do not stop (never on
// Windows).
bool RunningAsRoot();

// Whether `folder` can hold unnamed files (Linux's O_TMPFILE; never on Windows).
bool HoldsUnnamedFiles(const std::filesystem::path& folder);

// How many files and other objects the process has open: descriptors, or handles.
int OpenHandles();

// What the system identifies a native path's file by, links followed: device and inode, or
// volume serial number and file index; {0, 0} when it cannot be read.
std::pair<std::uint64_t, std::uint64_t> NativeIdentity(const std::filesystem::path& path);

struct Listed {
  std::string name;
  platform::DWORD attributes;
  bool operator==(const Listed& other) const {
    return name == other.name && attributes == other.attributes;
  }
};

// Every entry a search returns, in order; `error` receives the last error when
// FindFirstFileA fails, or ERROR_NO_MORE_FILES at the end of a search.
inline std::vector<Listed> Search(const std::string& pattern, platform::DWORD* error = nullptr) {
  std::vector<Listed> listed;
  platform::WIN32_FIND_DATAA data{};
  platform::HANDLE search = platform::FindFirstFileA(pattern.c_str(), &data);
  if (search == platform::INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = platform::GetLastError();
    return listed;
  }
  do {
    listed.push_back({data.cFileName, data.dwFileAttributes});
  } while (platform::FindNextFileA(search, &data));
  if (error != nullptr) *error = platform::GetLastError();
  platform::FindClose(search);
  return listed;
}

// GetProfileStringA's answer through a buffer of 256 characters, whose count it returns is
// checked against the text it wrote.
inline std::string Lookup(const char* section, const char* key, const char* fallback = "") {
  char out[256];
  std::memset(out, 'x', sizeof out);
  const platform::DWORD copied =
      platform::GetProfileStringA(section, key, fallback, out, sizeof out);
  EXPECT_EQ(copied, std::strlen(out));
  return out;
}

inline std::vector<std::string> Names(const std::vector<Listed>& listed) {
  std::vector<std::string> names;
  for (const Listed& entry : listed) names.push_back(entry.name);
  return names;
}

}  // namespace system_tests
