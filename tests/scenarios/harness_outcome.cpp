// What a run left, read from its exit status, output and transcript, and the checks
// every run's outcome must pass.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <sstream>

#include "tests/scenarios/harness_parts.h"
#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// The Windows program cannot end by a signal: at a crash point (TCI_KILL_AT) it ends
// itself at once with this exit code, the status a shell gives a process SIGKILL ended.
constexpr int kWindowsKilled = 128 + SIGKILL;

// `text` with each CR LF, which ends a line of a Windows program's output, as a line feed.
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines += text[i];
  }
  return lines;
}

// What holds for every run that copied, in the events of its own run (a log may hold those
// of runs before): one summary, just before the exit, that counts as many files not copied
// as there are copy-failed events.
void ExpectSummaryOfTheFailures(const Outcome& outcome) {
  const std::vector<Event>& events = outcome.transcript;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    if (events[i].Is("exit")) start = i + 1;
  }
  std::size_t summaries = 0;
  std::size_t failures = 0;
  for (std::size_t i = start; i < events.size(); ++i) {
    failures += events[i].Is("copy-failed") ? 1 : 0;
    if (!events[i].Is("summary")) continue;
    ++summaries;
    EXPECT_TRUE(i + 2 == events.size() && events.back().Is("exit"))
        << "the summary is not the line before the exit\n"
        << outcome.Log();
    EXPECT_EQ(events[i]["files_not_copied"], std::to_string(failures)) << outcome.Log();
  }
  EXPECT_LE(summaries, 1u) << outcome.Log();
}

}  // namespace

std::vector<Event> Outcome::Of(const std::string& kind) const {
  std::vector<Event> found;
  for (const Event& event : transcript) {
    if (event.Is(kind)) found.push_back(event);
  }
  return found;
}

std::vector<Event> Outcome::Messages(const std::string& caption) const {
  std::vector<Event> found;
  for (const Event& event : Of("message")) {
    if (event["caption"] == caption) found.push_back(event);
  }
  return found;
}

std::vector<Event> Outcome::Dialogs(const std::string& name) const {
  std::vector<Event> found;
  for (const Event& event : Of("dialog")) {
    if (event["name"] == name) found.push_back(event);
  }
  return found;
}

std::vector<std::string> Outcome::StatusTexts() const {
  std::vector<std::string> texts;
  for (const Event& event : Of("status")) texts.push_back(WithBackslashes(event["text"]));
  return texts;
}

std::string Outcome::Log() const {
  std::ostringstream log;
  log << "exit code " << exitCode;
  if (signal != 0) log << ", signal " << signal;
  log << "\ntranscript:\n";
  for (const Event& event : transcript) log << "  " << ::testing::PrintToString(event) << "\n";
  if (!errors.empty()) log << "standard error:\n" << errors;
  return log.str();
}

void ExpectInstalled(const Outcome& outcome) {
  EXPECT_EQ(outcome.exitCode, 0) << outcome.Log();
  EXPECT_TRUE(outcome.Of("copy-failed").empty()) << outcome.Log();
  const std::vector<Event> messages = outcome.Of("message");
  ASSERT_FALSE(messages.empty()) << outcome.Log();
  EXPECT_EQ(messages.back()["caption"], "Congratulations");
  EXPECT_EQ(messages.back()["text"], kComplete);
  EXPECT_EQ(messages.back()["style"], std::to_string(kCompleteStyle));
  EXPECT_EQ(messages.back()["answer"], "ok");
  const std::vector<Event> summaries = outcome.Of("summary");
  ASSERT_FALSE(summaries.empty()) << outcome.Log();
  EXPECT_EQ(summaries.back()["files_not_copied"], "0") << outcome.Log();
}

Outcome Sandbox::Collect(int status, const std::optional<fs::path>& transcript) const {
  Outcome outcome;
  if (!launcher_.empty() && WIFEXITED(status) && WEXITSTATUS(status) == kWindowsKilled) {
    outcome.signal = SIGKILL;
  } else if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  outcome.output = fixtures::ReadWhole(runFolder_ / "output.txt");
  outcome.errors = fixtures::ReadWhole(runFolder_ / "errors.txt");
  if (!launcher_.empty()) {
    outcome.output = WithLineFeeds(outcome.output);
    outcome.errors = WithLineFeeds(outcome.errors);
  }
  if (outcome.errors.find("Sanitizer") != std::string::npos ||
      outcome.errors.find("runtime error:") != std::string::npos) {
    ADD_FAILURE() << "the program reported a sanitizer error:\n" << outcome.errors;
  }

  // A log the program refused (a FIFO, a device, a folder) is none, and is never read here.
  outcome.transcriptFound = transcript && fs::is_regular_file(*transcript);
  if (outcome.transcriptFound) {
    const std::string text = fixtures::ReadWhole(*transcript);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const auto event = ParseEvent(line);
      if (!event) {
        ADD_FAILURE() << "transcript line is not a JSON object of strings and numbers: " << line;
      } else {
        outcome.transcript.push_back(*event);
      }
    }
    if (!text.empty() && text.back() != '\n' && outcome.signal == 0) {
      ADD_FAILURE() << "the transcript's last line is not ended";
    }
    // A killed run may have been cut inside its last line, which nothing can mend.
    fixtures::KeepTranscriptForSchemaCheck(
        outcome.signal == 0 ? text : text.substr(0, text.rfind('\n') + 1));
    ExpectSummaryOfTheFailures(outcome);
  }
  // Only a command line too bad to name the transcript may leave none behind.
  const bool exited = outcome.signal == 0 && WIFEXITED(status);
  if (exited && (outcome.transcriptFound || (transcript && outcome.exitCode != 1))) {
    EXPECT_TRUE(outcome.transcriptFound) << "no transcript was written";
    if (outcome.transcriptFound) {
      EXPECT_FALSE(outcome.transcript.empty()) << "the transcript is empty";
      if (!outcome.transcript.empty()) {
        const Event& last = outcome.transcript.back();
        EXPECT_TRUE(last.Is("exit") && last["code"] == std::to_string(outcome.exitCode))
            << "the transcript does not end with the exit code " << outcome.exitCode << "\n"
            << outcome.Log();
      }
    }
  }
  return outcome;
}

}  // namespace scenario
