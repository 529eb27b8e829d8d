// The transcript: the exact line of every event, its time, the escaping of texts, and
// where lines go when the log is opened, reopened or missing, and why one cannot be.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/copy_tally.h"
#include "platform/common/transcript.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/fixtures/transcript_events.h"
#include "tests/platform/ui_test_support.h"

namespace {

namespace transcript = platform::transcript;
using ui_testing::TranscriptLog;

// A row of the event table. The record function may write more than one event, and the expected
// text then holds one JSON line for each, parted by real line breaks. The expected lines carry no
// time, since that differs from run to run and has a test of its own.
struct EventCase {
  const char* what;
  std::function<void()> record;
  std::string line;
};

// Fills every field of a destination dialog's end, with the accepted folder set only when
// hasAccepted is. The cancelled row relies on this: its line still has label and proposed but no
// accepted key at all, rather than an empty one.
transcript::DialogEnd DestinationEnd(const std::string& answer, bool accepted) {
  transcript::DialogEnd end;
  end.name = "destination";
  end.answer = answer;
  end.destination = true;
  end.label = "Recommended location";
  end.proposed = "C:\\kelvo";
  end.hasAccepted = accepted;
  if (accepted) end.accepted = "D:\\Program Files\\Host";
  return end;
}

TEST(UiTranscript, EveryEventWritesItsFieldsInOrderOnOneLine) {
  // Expected lines are raw strings, so their backslashes are the JSON escapes themselves: the path
  // given as "C:\\kelvo" in ordinary C++ has one backslash, and the two in the raw text are what
  // the log must hold. A message's style is written as one decimal number, so 4 | 48 | 8192 |
  // 65536 becomes 73780.
  const std::vector<EventCase> cases = {
      {"prompt", [] { transcript::Prompt("Copying files now."); },
       R"({"event":"prompt","text":"Copying files now."})"},
      {"status", [] { transcript::Status("Copying:\nC:\\payload\\rp"); },
       R"({"event":"status","text":"Copying:\nC:\\payload\\rp"})"},
      {"message",
       [] {
         transcript::Message(
             "Caution", "This product is installed in multiple locations on your disk.", 48, "ok");
       },
       R"({"event":"message","caption":"Caution","text":"This product is installed in multiple locations on your disk.","style":48,"answer":"ok"})"},
      {"message with every flag",
       [] { transcript::Message("Warning", "Go on?", 4 | 48 | 8192 | 65536, "none"); },
       R"({"event":"message","caption":"Warning","text":"Go on?","style":73780,"answer":"none"})"},
      {"installer dialog",
       [] {
         transcript::DialogEnd end;
         end.name = "installer";
         end.answer = "yes";
         transcript::Dialog(end);
       },
       R"({"event":"dialog","name":"installer","answer":"yes"})"},
      {"destination accepted", [] { transcript::Dialog(DestinationEnd("ok", true)); },
       R"({"event":"dialog","name":"destination","answer":"ok","label":"Recommended location","proposed":"C:\\kelvo","accepted":"D:\\Program Files\\Host"})"},
      {"destination cancelled", [] { transcript::Dialog(DestinationEnd("cancel", false)); },
       R"({"event":"dialog","name":"destination","answer":"cancel","label":"Recommended location","proposed":"C:\\kelvo"})"},
      {"copy failed",
       [] {
         // The source really has two backslashes after the drive. They must reach the log
         // untidied, each one escaped, which makes four in the expected line.
         transcript::CopyFailed("E:\\\\rp\\a.cfg", "C:\\kelvo\\rp\\a.cfg", "Access is denied.");
       },
       R"({"event":"copy-failed","source":"E:\\\\rp\\a.cfg","target":"C:\\kelvo\\rp\\a.cfg","error":"Access is denied."})"},
      {"summary",
       [] {
         // Each count has a value of its own, so two fields swapped in the written line would
         // show.
         platform::CopyTally tally;
         tally.foldersCreated = 3;
         tally.filesNew = 5;
         tally.filesReplaced = 1;
         tally.filesSame = 2;
         tally.filesNotCopied = 4;
         // The largest unsigned 64-bit value. It would come out as -1 if written through a signed
         // type, and as a rounded number if written through a double.
         tally.bytesCopied = 18446744073709551615u;
         // 12.0625 has an exact binary form and lies halfway between two results of three
         // decimals. The expected 12.062 pins rounding to the even digit; rounding halves up would
         // give 12.063. The next row takes 0.0004 down to 0.000, still with three decimals.
         transcript::Summary(tally, 12.0625);
       },
       R"({"event":"summary","folders_created":3,"files_new":5,"files_replaced":1,"files_same":2,"files_not_copied":4,"bytes_copied":18446744073709551615,"seconds":12.062})"},
      {"summary of a copy too short to time",
       [] { transcript::Summary(platform::CopyTally{}, 0.0004); },
       R"({"event":"summary","folders_created":0,"files_new":0,"files_replaced":0,"files_same":0,"files_not_copied":0,"bytes_copied":0,"seconds":0.000})"},
      {"file copied new",
       [] {
         // What stood at the target before the copy decides the action word: Missing gives new,
         // Different gives replace, and Same gives same, as this row and the next two show.
         transcript::FileCopied("E:\\rp\\a.cfg", "C:\\kelvo\\rp\\a.cfg", 17,
                                platform::TargetBefore::Missing);
       },
       R"({"event":"copied","source":"E:\\rp\\a.cfg","target":"C:\\kelvo\\rp\\a.cfg","size":17,"action":"new"})"},
      {"file copied over other content",
       [] {
         // An empty file's size is written as 0, not left out.
         transcript::FileCopied("E:\\rp\\a.cfg", "C:\\kelvo\\rp\\a.cfg", 0,
                                platform::TargetBefore::Different);
       },
       R"({"event":"copied","source":"E:\\rp\\a.cfg","target":"C:\\kelvo\\rp\\a.cfg","size":0,"action":"replace"})"},
      {"file copied over the same bytes, in the dry run's shape",
       [] {
         // Both calls get the same arguments, so the two expected lines may differ in the event's
         // name alone.
         transcript::WouldCopy("E:\\rp\\a.cfg", "C:\\kelvo\\rp\\a.cfg", 5,
                               platform::TargetBefore::Same);
         transcript::FileCopied("E:\\rp\\a.cfg", "C:\\kelvo\\rp\\a.cfg", 5,
                                platform::TargetBefore::Same);
       },
       R"({"event":"would-copy","source":"E:\\rp\\a.cfg","target":"C:\\kelvo\\rp\\a.cfg","size":5,"action":"same"})"
       "\n"
       R"({"event":"copied","source":"E:\\rp\\a.cfg","target":"C:\\kelvo\\rp\\a.cfg","size":5,"action":"same"})"},
      {"exit", [] { transcript::Exit(0); }, R"({"event":"exit","code":0})"},
      {"exit with a negative code", [] { transcript::Exit(-1); }, R"({"event":"exit","code":-1})"},
  };
  for (const EventCase& event : cases) {
    SCOPED_TRACE(event.what);
    // A new log for each row keeps the lines of earlier rows out of the comparison. It is read
    // while still open, so a line held back in a buffer would fail the test.
    TranscriptLog log;
    event.record();
    // The line is on disk as soon as it is written, with its line end.
    std::vector<std::string> expected;
    // Splits the expected text at real line breaks only. The \n inside a raw JSON string is a
    // backslash and a letter, so the status row stays one line.
    std::istringstream lines(event.line);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    EXPECT_EQ(log.Lines(), expected);
  }
}

// The run's head names the version and command line given, and the process as the system
// knows it: its build, user, host, id and the Wine prefix it reads.
TEST(UiTranscript, TheRunsHeadSaysWhatRanAsWhomAndWhere) {
  TranscriptLog log;
  transcript::Run({"1.0.0.1", "\"C:\\media\\tolvanConfigInstaller.exe\" --silent", "C:\\media"});
  // The build, user, host and process id differ by machine and run, so the expected line is built
  // from the same source. The checks that they are not empty matter because two blanks would
  // otherwise compare equal.
  const platform::RunIdentity identity = platform::CurrentRunIdentity();
  EXPECT_FALSE(identity.build.empty());
  EXPECT_FALSE(identity.user.empty());
  EXPECT_FALSE(identity.host.empty());
  EXPECT_NE(identity.processId, 0u);
  EXPECT_EQ(
      log.Lines(),
      std::vector<std::string>{
          R"({"event":"run","version":"1.0.0.1","build":)" + transcript::Quote(identity.build) +
          R"(,"command_line":"\"C:\\media\\tolvanConfigInstaller.exe\" --silent","wine_prefix":)" +
          transcript::Quote(identity.winePrefix) + R"(,"user":)" +
          transcript::Quote(identity.user) + R"(,"host":)" + transcript::Quote(identity.host) +
          R"(,"installer_folder":"C:\\media","pid":)" + std::to_string(identity.processId) + "}"});
}

// Each level keeps every event an audit needs; progress adds the prompt and the copy's
// status lines, all also the lookup's status line of each folder searched.
TEST(UiTranscript, TheLevelKeepsTheAuditAtEveryLevelAndDropsTheBulkBelowAll) {
  // The names in events are the event names of the log, except for status, to which the test adds
  // "search" or "copy" to tell the two kinds apart.
  struct LevelCase {
    const char* name;
    transcript::Level level;
    std::vector<std::string> events;
  };
  const std::vector<std::string> audit = {"dialog",      "message", "copied",
                                          "copy-failed", "summary", "exit"};
  const std::vector<LevelCase> cases = {
      {"audit", transcript::Level::Audit, audit},
      {"progress",
       transcript::Level::Progress,
       {"dialog", "prompt", "message", "status copy", "copied", "copy-failed", "summary", "exit"}},
      {"all",
       transcript::Level::All,
       {"dialog", "prompt", "status search", "message", "status copy", "copied", "copy-failed",
        "summary", "exit"}},
  };
  for (const LevelCase& level : cases) {
    SCOPED_TRACE(level.name);
    transcript::Level named = transcript::Level::All;
    ASSERT_TRUE(transcript::LevelNamed(level.name, &named));
    EXPECT_EQ(named, level.level);
    // The tally is shared by the whole process, so it is cleared before each row and again after
    // it. Otherwise one row's copy could show in the next row or in a later test.
    platform::ForgetCopyTally();
    TranscriptLog log;
    transcript::SetLevel(level.level);
    transcript::DialogEnd end;
    end.name = "installer";
    end.answer = "yes";
    transcript::Dialog(end);
    transcript::Prompt("Determining destination folder.");
    transcript::Status("Searching for previous installation:\nC:\\");
    transcript::Message("Caution", "Go on?", 4, "yes");
    // Stands between the two status lines on purpose: the search line is recorded before the copy
    // begins and the copy line after it. At the progress level only the later one may be kept.
    platform::MarkCopyBegun();
    transcript::Status("Copying:\nE:\\rp");
    transcript::FileCopied("E:\\rp\\a", "C:\\kelvo\\rp\\a", 1, platform::TargetBefore::Same);
    transcript::CopyFailed("E:\\rp\\f", "C:\\kelvo\\rp\\f", "a FIFO");
    transcript::Summary(platform::CurrentCopyTally(), 0);
    transcript::Exit(0);
    // The level outlives the log object, so it is put back for the tests that follow. The ASSERT
    // above can leave the test early, but it comes before the level is changed.
    transcript::SetLevel(transcript::kDefaultLevel);
    platform::ForgetCopyTally();
    std::vector<std::string> written;
    for (const std::string& line : log.Lines()) {
      // The opening {"event":" is 10 characters long, so the name starts at index 10 and runs to
      // the next quote. For copy-failed that quote is at index 21, which gives a length of 11.
      std::string event = line.substr(10, line.find('"', 10) - 10);
      if (event == "status") {
        event += line.find("Searching") != std::string::npos ? " search" : " copy";
      }
      written.push_back(event);
    }
    EXPECT_EQ(written, level.events);
  }
  // A name must match exactly: an empty one, another case or a trailing space is refused, and the
  // caller's level then keeps its value.
  transcript::Level untouched = transcript::Level::Progress;
  for (const char* wrong : {"", "Audit", "verbose", "all "}) {
    EXPECT_FALSE(transcript::LevelNamed(wrong, &untouched)) << wrong;
  }
  EXPECT_EQ(untouched, transcript::Level::Progress);
}

// The time a line carries, right after its event's name: its fields, or nothing when the
// line has none there or it is not "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::optional<std::tm> TimeOfLine(const std::string& line, int* milliseconds) {
  // The time must be the second field, with another field after it. Compiled once, as the function
  // runs for every line of the log.
  static const std::regex kTimed(
      R"re(^\{"event":"[a-z-]+","time":"(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{3})Z",.*\}$)re");
  std::smatch match;
  if (!std::regex_match(line, match, kTimed)) return std::nullopt;
  // std::tm counts years from 1900 and months from 0, so 2020-01-02 is stored as year 120, month
  // 0, day 2.
  std::tm time{};
  time.tm_year = std::stoi(match[1]) - 1900;
  time.tm_mon = std::stoi(match[2]) - 1;
  time.tm_mday = std::stoi(match[3]);
  time.tm_hour = std::stoi(match[4]);
  time.tm_min = std::stoi(match[5]);
  time.tm_sec = std::stoi(match[6]);
  *milliseconds = std::stoi(match[7]);
  return time;
}

// Seconds since 1970 of a UTC time, without the local time zone that mktime would apply.
long long SecondsSinceEpoch(const std::tm& utc) {
  // Adds whole years from 1970, then the days before the month, then the day less one. For
  // 2020-03-01 the years give 18262 days, and 59 + 1 for the leap day + 1 - 1 gives 60, so 18322
  // in all. The month must be 0 to 11, as it indexes the table.
  const int year = utc.tm_year + 1900;
  long long days = 0;
  for (int y = 1970; y < year; ++y)
    days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  days += kDaysBefore[utc.tm_mon] + (leap && utc.tm_mon > 1 ? 1 : 0) + utc.tm_mday - 1;
  return ((days * 24 + utc.tm_hour) * 60 + utc.tm_min) * 60 + utc.tm_sec;
}

TEST(UiTranscript, EveryLineCarriesTheUtcTimeToTheMillisecondAndTimesNeverGoBack) {
  const auto before = std::chrono::system_clock::now();
  TranscriptLog log;
  // Many of these lines can fall in the same millisecond, which is why the order check below
  // allows equal times.
  for (int i = 0; i < 200; ++i) transcript::Status("line " + std::to_string(i));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  transcript::Summary(platform::CopyTally{}, 0);
  transcript::Exit(0);
  const auto after = std::chrono::system_clock::now();
  // Cuts off the part below a millisecond, as the log's three decimals cannot show it either.
  const auto asMilliseconds = [](std::chrono::system_clock::time_point point) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count();
  };

  // Reads the raw file, because the lines compared in the other tests have no time.
  const std::string whole = fixtures::ReadWhole(log.Path());
  std::istringstream lines(whole);
  long long previous = 0;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    int milliseconds = 0;
    const std::optional<std::tm> time = TimeOfLine(line, &milliseconds);
    // Must be an ASSERT: the next statement reads the optional, which is empty for a line without
    // a proper time.
    ASSERT_TRUE(time) << line;
    const long long at = SecondsSinceEpoch(*time) * 1000 + milliseconds;
    // The clock the test reads may stand a millisecond apart from the transcript's.
    EXPECT_GE(at, asMilliseconds(before) - 1) << line;
    EXPECT_LE(at, asMilliseconds(after) + 1) << line;
    EXPECT_GE(at, previous) << line;
    previous = at;
  }
  // 200 status lines, the summary and the exit.
  EXPECT_EQ(count, 202);
  fixtures::KeepTranscriptForSchemaCheck(whole);
}

TEST(UiTranscript, QuoteEscapesJsonAndMendsInvalidUtf8) {
  // U+FFFD, the Unicode replacement character, in UTF-8.
  const std::string replacement = "\xEF\xBF\xBD";
  // A valid beginning that is cut short becomes one replacement, as with E2 82, while bytes that
  // can form no character are replaced one by one: E0 80 AF gives three. Control characters are
  // escaped up to U+009F, and U+00A0 passes. Some literals are split because a hex escape takes in
  // every hex digit after it, and the NUL row gives its length since a plain literal would end
  // there.
  const struct {
    const char* what;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"empty", "", R"("")"},
      {"quotes and backslashes", R"(say "C:\kelvo")", R"("say \"C:\\kelvo\"")"},
      {"line breaks and tabs", "a\nb\r\nc\td", R"("a\nb\r\nc\td")"},
      {"other control characters", "\x01\x1b\x1f\x7f", R"("\u0001\u001b\u001f\u007f")"},
      {"C1 control characters", "a\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F\xC2\xA0",
       "\"a\\u0080\\u0085\\u009b\\u009f\xC2\xA0\""},
      {"a C1 byte on its own",
       "\x9B"
       "31m",
       "\"" + replacement + "31m\""},
      {"a NUL inside", std::string("a\0b", 3), R"("a\u0000b")"},
      {"non-ASCII passes as it is",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x9C\x93 \xF0\x9F\x98\x80",
       "\"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x9C\x93 \xF0\x9F\x98\x80\""},
      {"a system-code-page byte",
       "C:\\Gr\xFC"
       "e",
       "\"C:\\\\Gr" + replacement + "e\""},
      {"a lone continuation byte", "a\x80z", "\"a" + replacement + "z\""},
      {"a sequence cut by the end", "a\xE2\x82", "\"a" + replacement + "\""},
      {"a sequence cut by an ASCII byte",
       "\xE2\x82"
       "A",
       "\"" + replacement + "A\""},
      {"an overlong form", "\xC0\xAF", "\"" + replacement + replacement + "\""},
      {"an overlong three-byte form", "\xE0\x80\xAF",
       "\"" + replacement + replacement + replacement + "\""},
      {"a surrogate", "\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\""},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       "\"" + replacement + replacement + replacement + replacement + "\""},
      {"the last character", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transcript::Quote(c.text), c.quoted) << c.what;
  }
}

TEST(UiTranscript, OpenAppendsToAnExistingLog) {
  fixtures::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "install.log";
  // The unnamed stream closes at the end of the statement, so the old line is on disk before the
  // log is opened.
  std::ofstream(path, std::ios::binary)
      << "{\"event\":\"exit\",\"time\":\"2020-01-02T03:04:05.678Z\",\"code\":2}\n";
  ASSERT_TRUE(transcript::Open(path.string()));
  transcript::Prompt("Determining destination folder.");
  transcript::Close();
  EXPECT_EQ(
      fixtures::ReadTranscriptLines(path),
      (std::vector<std::string>{R"({"event":"exit","code":2})",
                                R"({"event":"prompt","text":"Determining destination folder."})"}));
}

TEST(UiTranscript, EventsGoNowhereWithoutAnOpenLog) {
  // Makes sure that no log is open, so the two events after it have nowhere to go. They must also
  // not be kept and written once a log opens.
  transcript::Close();
  transcript::Status("before");
  transcript::Exit(3);
  TranscriptLog log;
  transcript::Status("after");
  transcript::Close();
  transcript::Status("closed again");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{R"({"event":"status","text":"after"})"});
}

TEST(UiTranscript, ALogThatCannotBeOpenedLeavesTheOpenOneInUse) {
  TranscriptLog log;
  fixtures::TempFolder folder;
  // Cleared first, so that the ENOENT below must come from the failed open. The parent folder is
  // missing, and opening a log does not create it.
  errno = 0;
  EXPECT_FALSE(transcript::Open((folder.Path() / "missing" / "install.log").string()));
  EXPECT_EQ(errno, ENOENT);
  transcript::Status("still here");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{R"({"event":"status","text":"still here"})"});
}

TEST(UiTranscript, OpeningAnotherLogClosesTheFirst) {
  TranscriptLog first;
  transcript::Status("one");
  fixtures::TempFolder folder;
  const std::filesystem::path second = folder.Path() / "second.log";
  // No Close comes before this: opening the second log alone must move the events over, and the
  // first file keeps only what it had.
  ASSERT_TRUE(transcript::Open(second.string()));
  transcript::Status("two");
  EXPECT_EQ(first.Lines(), std::vector<std::string>{R"({"event":"status","text":"one"})"});
  EXPECT_EQ(fixtures::ReadTranscriptLines(second),
            std::vector<std::string>{R"({"event":"status","text":"two"})"});
}

// Why a log cannot be opened, to follow its name: a folder says that it is one, where the
// open itself fails as on Windows, with "Permission denied".
TEST(UiTranscript, ALogThatCannotBeOpenedSaysWhy) {
  fixtures::TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "install.log");
  const struct {
    std::filesystem::path path;
    const char* problem;
  } cases[] = {
      {folder.Path() / "install.log", "is a folder"},
      {folder.Path() / "missing" / "install.log", "cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(transcript::Open(c.path.string(), &problem)) << c.path;
    EXPECT_EQ(problem, c.problem) << c.path;
  }
  // The failed open must leave nothing behind in the folder that has the log's name.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "install.log"));
}

}  // namespace
