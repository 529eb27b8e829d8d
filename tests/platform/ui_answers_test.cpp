// The answers file, read from real files, and the answers of the --silent policy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/answers.h"
#include "tests/platform/ui_answers_fixture.h"

// How a failing expectation shows an answer; found by gtest beside the type.
namespace platform {
void PrintTo(const Answer& answer, std::ostream* out) {
  *out << "reply " << static_cast<int>(answer.reply);
  // A bare "ok" has no text at all, which is not the same as an empty text, so the part is left
  // out rather than shown as ''.
  if (answer.text) *out << " text '" << *answer.text << "'";
  *out << " written '" << answer.written << "' at " << answer.where;
}
}  // namespace platform

namespace {

using platform::Answer;
using platform::Question;
using platform::Reply;

// An answer as a test writes it down: the reply, and the text of "ok TEXT".
struct Expected {
  Reply reply;
  // The default lets a table row say {Reply::Yes} for an answer without text.
  std::optional<std::string> text = std::nullopt;
};

// Leaves out where and written, which AnswersKnowTheirLineAndHowTheyWereWritten checks. The lookup
// finds this operator through Expected, so it has to stay in the same namespace as that type.
bool operator==(const Answer& answer, const Expected& expected) {
  return answer.reply == expected.reply && answer.text == expected.text;
}

using ui_tests::UiAnswersFile;

// The rows set out what is trimmed and what is not: blanks after a bare word are dropped, while
// after "ok" and one space the rest of the line is kept up to its line end. Thus "ok  two\tparts
// \r\n" gives " two\tparts ", with the second space and the last one still there.
TEST_F(UiAnswersFile, EachLineGivesOneAnswer) {
  const struct {
    const char* what;
    std::string content;
    std::vector<Expected> answers;
  } cases[] = {
      {"the four words",
       "yes\nno\nok\ncancel\n",
       {{Reply::Yes}, {Reply::No}, {Reply::Ok}, {Reply::Cancel}}},
      {"the words in any letter case",
       "YES\nNo\noK \nCANCEL\n",
       {{Reply::Yes}, {Reply::No}, {Reply::Ok}, {Reply::Cancel}}},
      {"ok TEXT in any letter case, TEXT as it stands",
       "Ok C:\\x\nOK d:\\Mixed Case\n",
       {{Reply::Ok, "C:\\x"}, {Reply::Ok, "d:\\Mixed Case"}}},
      {"comments and blank lines", "# unattended\n\n   \n\t\nyes\n#no\n# ok\n", {{Reply::Yes}}},
      {"CRLF line ends",
       "yes\r\nok D:\\Host\r\n\r\ncancel\r\n",
       {{Reply::Yes}, {Reply::Ok, "D:\\Host"}, {Reply::Cancel}}},
      {"no line end at the end", "cancel", {{Reply::Cancel}}},
      {"ok TEXT keeps its trailing blanks",
       "ok C:\\Program Files\\Host  \n",
       {{Reply::Ok, "C:\\Program Files\\Host  "}}},
      {"ok TEXT keeps everything after the one space",
       "ok  two\tparts \r\n",
       {{Reply::Ok, " two\tparts "}}},
      {"ok TEXT with a hash", "ok C:\\#1\n", {{Reply::Ok, "C:\\#1"}}},
      {"ok TEXT with non-ASCII",
       "ok C:\\B\xC3\xBC"
       "cher\n",
       {{Reply::Ok,
         "C:\\B\xC3\xBC"
         "cher"}}},
      {"blanks after a word", "yes \t\nok   \n", {{Reply::Yes}, {Reply::Ok}}},
      {"a byte-order mark", "\xEF\xBB\xBFno\n", {{Reply::No}}},
      {"an empty file", "", {}},
      {"only comments", "# nothing to answer\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::vector<Answer>> answers = Read(Write(c.content));
    ASSERT_TRUE(answers) << error_;
    // Stops the test before the loop indexes past the end of a list that came out too short.
    ASSERT_EQ(answers->size(), c.answers.size());
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      EXPECT_EQ((*answers)[i], c.answers[i]) << "answer " << i;
    }
  }
}

TEST_F(UiAnswersFile, AnswersKnowTheirLineAndHowTheyWereWritten) {
  const std::optional<std::vector<Answer>> answers = Read(Write("# first\n\nyes\r\nok D:\\x \n"));
  ASSERT_TRUE(answers) << error_;
  ASSERT_EQ(answers->size(), 2u);
  EXPECT_EQ((*answers)[0].where, "answers file line 3");
  EXPECT_EQ((*answers)[0].written, "yes");
  EXPECT_EQ((*answers)[1].where, "answers file line 4");
  EXPECT_EQ((*answers)[1].written, "ok D:\\x ");
}

// Shows where the tolerance ends: blanks before a word, a tab in place of the space after "ok",
// and further words after "yes" each make the line an error.
TEST_F(UiAnswersFile, ALineThatIsNoAnswerIsAnErrorNamingItsNumberAndText) {
  const struct {
    std::string content;
    // The number and the start of the quoted line, as the message has them. The row with a NUL
    // byte expects just the part in front of it, hence no closing quote.
    std::string line;
  } cases[] = {
      {"yes\nmaybe\n", "2: 'maybe'"},        {"YESS\n", "1: 'YESS'"},
      {"OKAY C:\\x\n", "1: 'OKAY C:\\x'"},   {"okay\n", "1: 'okay'"},
      {"ok\tC:\\x\n", "1: 'ok\tC:\\x'"},     {"\n  yes\n", "2: '  yes'"},
      {"yes please\r\n", "1: 'yes please'"}, {std::string("ok C:\\a\0b\n", 11), "1: 'ok C:\\a"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = Write(c.content);
    // Has to come before the checks of error_, which this call fills.
    EXPECT_FALSE(Read(file)) << c.content;
    EXPECT_NE(error_.find("answers file " + file.string() + " line " + c.line), std::string::npos)
        << error_;
    EXPECT_NE(error_.find("is not an answer"), std::string::npos) << error_;
  }
}

TEST_F(UiAnswersFile, AFileThatCannotBeReadIsAnError) {
  const std::filesystem::path missing = folder_.Path() / "missing.txt";
  EXPECT_FALSE(Read(missing));
  EXPECT_EQ(error_,
            "cannot read the answers file " + missing.string() + ": No such file or directory");
}

TEST(UiAnswersText, ALineThatIsNoAnswerIsNamedByItsNumber) {
  std::string error;
  EXPECT_FALSE(platform::ParseAnswers("\xEF\xBB\xBFyes\n\n# two\nperhaps\n", &error));
  EXPECT_EQ(error, "line 4: 'perhaps' is not an answer (yes, no, ok, ok TEXT or cancel)");
}

TEST(UiAnswerList, GivesTheAnswersInOrderWhateverTheQuestionThenNone) {
  platform::AnswerList list({{Reply::Cancel, std::nullopt, "cancel", "answers file line 1"},
                             {Reply::Yes, std::nullopt, "yes", "answers file line 2"}});
  // Next returns an optional, and an empty one never equals an Expected, so this also checks that
  // an answer was given. Cancel comes first although a destination is asked for: the list does not
  // look at the question.
  EXPECT_EQ(list.Next(Question::Destination), (Expected{Reply::Cancel}));
  EXPECT_EQ(list.Next(Question::YesNo), (Expected{Reply::Yes}));
  EXPECT_FALSE(list.Next(Question::Installer));
  EXPECT_FALSE(list.Next(Question::YesNo));
}

// A destination that is refused brings its dialog back, and the same answer again would go round
// for ever. So the policy gives Ok once and Cancel from then on, even with force, while a repeated
// YesNo keeps its answer.
TEST(UiSilentPolicy, AnswersEveryQuestionAndNeverLoops) {
  const struct {
    const char* what;
    std::optional<std::string> directory;
    bool force;
    std::vector<std::pair<Question, Expected>> asked;
  } cases[] = {
      {"plain",
       std::nullopt,
       false,
       {{Question::Installer, {Reply::Yes}},
        {Question::Destination, {Reply::Ok}},
        {Question::YesNo, {Reply::No}},
        {Question::About, {Reply::Ok}},
        {Question::YesNo, {Reply::No}}}},
      {"with --dir",
       "D:\\Host",
       false,
       {{Question::Destination, {Reply::Ok, "D:\\Host"}}, {Question::YesNo, {Reply::No}}}},
      {"with --force",
       std::nullopt,
       true,
       {{Question::YesNo, {Reply::Yes}}, {Question::YesNo, {Reply::Yes}}}},
      {"the destination dialog coming back",
       "E:",
       true,
       {{Question::Destination, {Reply::Ok, "E:"}},
        {Question::Destination, {Reply::Cancel}},
        {Question::Destination, {Reply::Cancel}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The policy remembers that the destination was asked for, so each row needs a new one.
    platform::SilentPolicy policy(c.directory, c.force);
    for (const auto& [question, expected] : c.asked) {
      const std::optional<Answer> answer = policy.Next(question);
      ASSERT_TRUE(answer);
      EXPECT_EQ(*answer, expected) << "question " << static_cast<int>(question);
    }
  }
}

}  // namespace
