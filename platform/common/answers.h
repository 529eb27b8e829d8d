// The answers the scripted interface gives for the user: read from an answers file, or
// given by the policy of --silent. Each question takes the next answer in turn.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Reply { Yes, No, Ok, Cancel };

// What is being asked: a Yes/No message box, or one of the program's dialogs.
enum class Question { YesNo, Installer, Destination, About };

struct Answer {
  Reply reply;
  // For "ok TEXT": the text (UTF-8) that replaces the destination dialog's proposal.
  std::optional<std::string> text;
  // The answer as it was written, and where ("answers file line 3"), for the message
  // that says it does not fit its question; both empty for the --silent policy.
  std::string written;
  std::string where;
};

class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  // The answer to `question`, or nothing when no answer is left.
  virtual std::optional<Answer> Next(Question question) = 0;
};

// The answers of an answers file's content, UTF-8 with or without a byte-order mark: one
// answer a line, `yes`, `no`, `ok`, `cancel` (in any letter case, blanks after the word
// allowed) or `ok TEXT` (one space, then TEXT to the end of the line as it stands); blank
// lines and lines starting with '#' are skipped, and a line's trailing '\r' is dropped. A
// line that is no answer gives nothing and sets `error` to "line N: 'TEXT' is not an
// answer (...)".
std::optional<std::vector<Answer>> ParseAnswers(const std::string& content, std::string* error);

// Reads and parses the answers file at `path` (a native or Windows path). A file that
// cannot be read, is no regular file (a folder, FIFO, socket or device), or holds more
// than kSettingsFileLimit bytes, or a line that is no answer, gives nothing and sets
// `error` to one line naming the file and what is wrong with it.
std::optional<std::vector<Answer>> ReadAnswersFile(const std::string& path, std::string* error);

// The answers of a file, given in order whatever the question.
class AnswerList final : public AnswerSource {
 public:
  explicit AnswerList(std::vector<Answer> answers);
  std::optional<Answer> Next(Question question) override;

 private:
  std::vector<Answer> answers_;
  std::size_t next_ = 0;
};

// The policy of --silent: Yes to the installer dialog; OK to the destination dialog the
// first time, with `directory` as its text when given (in the system code page, as the
// command line has it), and Cancel whenever it comes back, so that a refused destination
// ends the run instead of looping; Yes to a Yes/No question only with `force`, else No;
// OK to the About box. It never runs out.
class SilentPolicy final : public AnswerSource {
 public:
  SilentPolicy(std::optional<std::string> directory, bool force);
  std::optional<Answer> Next(Question question) override;

 private:
  std::optional<std::string> directory_;
  bool force_;
  bool destinationAnswered_ = false;
};

}  // namespace platform
