// What the interface tests share: a transcript in a temporary folder read back line by
// line, answers taken from a real answers file, and an interface backend installed for
// the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/answers.h"
#include "platform/common/interface_backend.h"
#include "platform/common/scripted_interface.h"
#include "platform/common/transcript.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"

namespace ui_testing {

// A transcript opened for the lifetime of the object.
class TranscriptLog {
 public:
  TranscriptLog() : path_(folder_.Path() / "transcript.jsonl") {
    EXPECT_TRUE(platform::transcript::Open(path_.string()));
  }
  ~TranscriptLog() { platform::transcript::Close(); }
  TranscriptLog(const TranscriptLog&) = delete;
  TranscriptLog& operator=(const TranscriptLog&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // The lines written so far, without their line ends and their times (which the schema
  // check, that the transcript is kept for, looks at).
  std::vector<std::string> Lines() const { return fixtures::ReadTranscriptLines(path_); }

 private:
  fixtures::TempFolder folder_;
  std::filesystem::path path_;
};

// The answers of an answers file holding `content`.
inline std::vector<platform::Answer> ReadAnswers(const std::string& content) {
  fixtures::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "answers.txt";
  std::ofstream(file, std::ios::binary) << content;
  std::string error;
  std::optional<std::vector<platform::Answer>> answers =
      platform::ReadAnswersFile(file.string(), &error);
  EXPECT_TRUE(answers) << error;
  return answers ? *answers : std::vector<platform::Answer>();
}

// Installs `backend` and brings the default back at the end.
class InterfaceInUse {
 public:
  explicit InterfaceInUse(std::unique_ptr<platform::InterfaceBackend> backend) {
    platform::UseInterface(std::move(backend));
  }
  ~InterfaceInUse() { platform::UseInterface(nullptr); }
  InterfaceInUse(const InterfaceInUse&) = delete;
  InterfaceInUse& operator=(const InterfaceInUse&) = delete;
};

// The scripted backend answering from an answers file holding `content`.
inline std::unique_ptr<platform::InterfaceBackend> ScriptedWith(const std::string& content) {
  return std::make_unique<platform::ScriptedInterface>(
      std::make_unique<platform::AnswerList>(ReadAnswers(content)));
}

}  // namespace ui_testing
