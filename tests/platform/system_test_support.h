// What the system-service tests share: texts with NUL bytes, environment and current-folder
// guards, and a whole directory search read into a list.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

// Sets (or, with nullptr, clears) one environment variable for the lifetime of the object.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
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

inline bool RunningAsRoot() { return geteuid() == 0; }

// Device and inode of a native path, links followed.
inline std::pair<std::uint64_t, std::uint64_t> NativeIdentity(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {0, 0};
  return {status.st_dev, status.st_ino};
}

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

inline std::vector<std::string> Names(const std::vector<Listed>& listed) {
  std::vector<std::string> names;
  for (const Listed& entry : listed) names.push_back(entry.name);
  return names;
}

}  // namespace system_tests
