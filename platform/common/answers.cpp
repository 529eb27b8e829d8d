// The answers file and the --silent policy.
#include "platform/common/answers.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/base/path_rules.h"
#include "platform/system.h"

namespace platform {
namespace {

// Supplies replies to questions from a written list or from fixed rules. ReadAnswersFile loads a
// file, ParseAnswers cuts it into lines and ParseLine reads each one; a single bad line refuses
// the whole file. AnswerList hands such answers out by position, while SilentPolicy chooses by the
// kind of question.
bool IsBlank(char character) { return character == ' ' || character == '\t'; }

bool IsBlankLine(const std::string& line) {
  for (char character : line) {
    if (!IsBlank(character)) return false;
  }
  return true;
}

// The word in any letter case, as the options are taken: "YES" and "Ok" answer too.
std::optional<Reply> ReplyForWord(const std::string& written) {
  const std::string word = LowerAsciiLetters(written);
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
  // Trailing blanks go for the bare-word test only, so "ok" followed by blanks is a plain Ok
  // without text and does not reach the "ok TEXT" case below.
  std::size_t wordEnd = line.size();
  while (wordEnd > 0 && IsBlank(line[wordEnd - 1])) --wordEnd;
  if (const std::optional<Reply> reply = ReplyForWord(line.substr(0, wordEnd))) {
    return Answer{*reply, std::nullopt, line, where};
  }
  // Only the first three characters are folded, so TEXT keeps its letter case and blanks: "OK
  // Dir" with two spaces gives " Dir".
  if (LowerAsciiLetters(line.substr(0, 3)) == "ok ") {
    return Answer{Reply::Ok, line.substr(3), line, where};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Answer>> ParseAnswers(const std::string& content, std::string* error) {
  std::string_view text = content;
  // Left in place, the mark would become part of the first line and spoil its word.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);

  std::vector<Answer> answers;
  std::size_t start = 0;
  // Skipped lines are numbered too, so a message names the line as an editor shows it.
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // Without a final line break this lands beyond the size, and with one exactly on it; either
    // way the loop ends without an extra empty line.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The '#' must be the very first character: an indented one goes on to ParseLine and is
    // refused.
    if (IsBlankLine(line) || line[0] == '#') continue;

    const std::string where = "answers file line " + std::to_string(number);
    std::optional<Answer> answer = ParseLine(line, where);
    if (!answer) {
      *error = "line " + std::to_string(number) + ": '" + line +
               "' is not an answer (yes, no, ok, ok TEXT or cancel)";
      return std::nullopt;
    }
    answers.push_back(std::move(*answer));
  }
  return answers;
}

std::optional<std::vector<Answer>> ReadAnswersFile(const std::string& path, std::string* error) {
  std::string content;
  const SettingsFileRead result = ReadSettingsFile(path.c_str(), &content);
  if (result == SettingsFileRead::Failed) {
    *error = "cannot read the answers file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (result != SettingsFileRead::Read) {
    *error = "the answers file " + path + " " + SettingsFileRefusal(result);
    return std::nullopt;
  }
  std::string lineError;
  std::optional<std::vector<Answer>> answers = ParseAnswers(content, &lineError);
  // The parser's message already begins with "line N:", so only the file has to be named before
  // it.
  if (!answers) *error = "answers file " + path + " " + lineError;
  return answers;
}

AnswerList::AnswerList(std::vector<Answer> answers) : answers_(std::move(answers)) {}

std::optional<Answer> AnswerList::Next(Question) {
  // The position stays at the end once reached, so later questions get nothing as well.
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
  // Each enumerator returns above; this serves only a value outside them.
  return std::nullopt;
}

}  // namespace platform
