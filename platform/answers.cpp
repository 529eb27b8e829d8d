// The answers file and the --silent policy.
#include "platform/answers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/system.h"

namespace platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { platform::fclose(file); }
};

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

bool IsBlankLine(const std::string& line) {
  for (char character : line) {
    if (!IsBlank(character)) return false;
  }
  return true;
}

std::optional<Reply> ReplyForWord(const std::string& word) {
  if (word == "yes") return Reply::Yes;
  if (word == "no") return Reply::No;
  if (word == "ok") return Reply::Ok;
  if (word == "cancel") return Reply::Cancel;
  return std::nullopt;
}

// The answer one line gives, or nothing when the line is no answer.
std::optional<Answer> ParseLine(const std::string& line, const std::string& where) {
  // A NUL would cut TEXT short where the dialog receives it.
  if (line.find('\0') != std::string::npos) return std::nullopt;
  std::size_t wordEnd = line.size();
  while (wordEnd > 0 && IsBlank(line[wordEnd - 1])) --wordEnd;
  if (const std::optional<Reply> reply = ReplyForWord(line.substr(0, wordEnd))) {
    return Answer{*reply, std::nullopt, line, where};
  }
  if (line.compare(0, 3, "ok ") == 0) return Answer{Reply::Ok, line.substr(3), line, where};
  return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  const std::unique_ptr<std::FILE, FileCloser> file(platform::fopen(path.c_str(), "rb"));
  std::string content;
  if (file) {
    char buffer[4096];
    std::size_t got;
    while ((got = platform::fread(buffer, 1, sizeof buffer, file.get())) > 0)
      content.append(buffer, got);
    if (!std::ferror(file.get())) return content;
  }
  *error = "cannot read the answers file " + path + ": " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Answer>> ReadAnswersFile(const std::string& path, std::string* error) {
  std::optional<std::string> content = ReadWholeFile(path, error);
  if (!content) return std::nullopt;
  if (content->compare(0, 3, "\xEF\xBB\xBF") == 0) content->erase(0, 3);

  std::vector<Answer> answers;
  std::size_t start = 0;
  for (int number = 1; start < content->size(); ++number) {
    std::size_t end = content->find('\n', start);
    if (end == std::string::npos) end = content->size();
    std::string line = content->substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsBlankLine(line) || line[0] == '#') continue;

    const std::string where = "answers file line " + std::to_string(number);
    std::optional<Answer> answer = ParseLine(line, where);
    if (!answer) {
      *error = "answers file " + path + " line " + std::to_string(number) + ": '" + line +
               "' is not an answer (yes, no, ok, ok TEXT or cancel)";
      return std::nullopt;
    }
    answers.push_back(std::move(*answer));
  }
  return answers;
}

AnswerList::AnswerList(std::vector<Answer> answers) : answers_(std::move(answers)) {}

std::optional<Answer> AnswerList::Next(Question) {
  if (next_ == answers_.size()) return std::nullopt;
  return answers_[next_++];
}

SilentPolicy::SilentPolicy(std::optional<std::string> directory, bool force) : force_(force) {
  if (directory) directory_ = SystemTextToUtf8(*directory);
}

std::optional<Answer> SilentPolicy::Next(Question question) {
  switch (question) {
    case Question::YesNo:
      return Answer{force_ ? Reply::Yes : Reply::No, std::nullopt, "", ""};
    case Question::Installer:
      return Answer{Reply::Yes, std::nullopt, "", ""};
    case Question::Destination:
      if (destinationAnswered_) return Answer{Reply::Cancel, std::nullopt, "", ""};
      destinationAnswered_ = true;
      return Answer{Reply::Ok, directory_, "", ""};
    case Question::About:
      return Answer{Reply::Ok, std::nullopt, "", ""};
  }
  return std::nullopt;
}

}  // namespace platform
