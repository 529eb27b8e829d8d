// What the copy's tests share: a sandbox prefix, a transcript recorded into a temporary
// file and read back as events, a status line, and file helpers on Windows paths.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "folders/copy_failures.h"
#include "folders/copy_file.h"
#include "platform/common/faults.h"
#include "platform/common/transcript.h"
#include "platform/common/window.h"
#include "platform/system.h"
#include "res/resource.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace copy_testing {

namespace fs = std::filesystem;

// One transcript line: its fields by name, numbers as their digits.
using Event = fixtures::TranscriptEvent;

// Copy-failed events as (target, error) pairs.
using FailureList = std::vector<std::pair<std::string, std::string>>;

// Whether `name` is of the form a replacement file's name takes.
inline bool IsReplacementName(const std::string& name) {
  return name.rfind(platform::kReplacementNamePrefix, 0) == 0;
}

// Every test starts with an empty failure record and no armed fault, and records the
// transcript into a file of its own.
class CopyTest : public ::testing::Test {
 protected:
  CopyTest() : statusDialog_(platform::CreateDialogWindow(nullptr, nullptr)) {
    statusLine_ = platform::AddControl(statusDialog_.get(), IDC_STATUS_LINE, "");
    ForgetCopyFailures();
    platform::faults::Reset();
    EXPECT_TRUE(platform::transcript::Open((log_.Path() / "transcript.jsonl").string()));
  }

  ~CopyTest() override {
    platform::faults::Reset();
    platform::transcript::Close();
  }

  // The events recorded so far, in order.
  std::vector<Event> Events() const {
    return fixtures::ReadTranscript(log_.Path() / "transcript.jsonl");
  }

  // The events of one kind ("status", "copy-failed"), in order.
  std::vector<Event> Events(const std::string& kind) const {
    std::vector<Event> events;
    for (Event& event : Events()) {
      if (event["event"] == kind) events.push_back(std::move(event));
    }
    return events;
  }

  // The texts the status line was given, in order.
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    for (Event& event : Events("status")) texts.push_back(event["text"]);
    return texts;
  }

  // The `error` texts of the copy-failed events by target, in order.
  FailureList Failures() const {
    FailureList failures;
    for (Event& event : Events("copy-failed")) {
      failures.emplace_back(event["target"], event["error"]);
    }
    return failures;
  }

  fs::path Write(const std::string& windowsPath, const std::string& content) const {
    return box_.WriteFile(windowsPath, content);
  }

  std::string Read(const std::string& windowsPath) const {
    return fixtures::ReadWhole(box_.Native(windowsPath));
  }

  bool Exists(const std::string& windowsPath) const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(box_.Native(windowsPath), ignored));
  }

  // The temporary files the copy left anywhere below the native `folder`.
  static std::vector<std::string> TemporaryFilesBelow(const fs::path& folder) {
    std::vector<std::string> left;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (IsReplacementName(it->path().filename().string())) left.push_back(it->path().string());
    }
    return left;
  }

  fixtures::SandboxPrefix box_;
  fixtures::TempFolder log_;
  std::unique_ptr<platform::Window> statusDialog_;
  platform::HWND statusLine_ = nullptr;
};

// `size` pseudo-random bytes, the same for the same `seed`.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

}  // namespace copy_testing
