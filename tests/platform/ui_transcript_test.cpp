// The transcript: the exact line of every event, the escaping of texts, and where lines
// go when the log is opened, reopened, missing or full.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/transcript.h"
#include "tests/fixtures/sandbox_prefix.h"
#include "tests/platform/ui_test_support.h"

namespace {

namespace transcript = platform::transcript;
using ui_testing::TranscriptLog;

struct EventCase {
  const char* what;
  std::function<void()> record;
  std::string line;
};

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
         transcript::CopyFailed("E:\\\\rp\\a.cfg", "C:\\kelvo\\rp\\a.cfg", "Access is denied.");
       },
       R"({"event":"copy-failed","source":"E:\\\\rp\\a.cfg","target":"C:\\kelvo\\rp\\a.cfg","error":"Access is denied."})"},
      {"exit", [] { transcript::Exit(0); }, R"({"event":"exit","code":0})"},
      {"exit with a negative code", [] { transcript::Exit(-1); }, R"({"event":"exit","code":-1})"},
  };
  for (const EventCase& event : cases) {
    SCOPED_TRACE(event.what);
    TranscriptLog log;
    event.record();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{event.line});
    // The line is on disk as soon as it is written, with its line end.
    EXPECT_EQ(fixtures::ReadWhole(log.Path()), event.line + "\n");
  }
}

TEST(UiTranscript, QuoteEscapesJsonAndMendsInvalidUtf8) {
  const std::string replacement = "\xEF\xBF\xBD";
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
  std::ofstream(path, std::ios::binary) << "{\"event\":\"exit\",\"code\":2}\n";
  ASSERT_TRUE(transcript::Open(path.string()));
  transcript::Prompt("Determining destination folder.");
  transcript::Close();
  EXPECT_EQ(fixtures::ReadWhole(path),
            "{\"event\":\"exit\",\"code\":2}\n"
            "{\"event\":\"prompt\",\"text\":\"Determining destination folder.\"}\n");
}

TEST(UiTranscript, EventsGoNowhereWithoutAnOpenLog) {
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
  ASSERT_TRUE(transcript::Open(second.string()));
  transcript::Status("two");
  EXPECT_EQ(first.Lines(), std::vector<std::string>{R"({"event":"status","text":"one"})"});
  EXPECT_EQ(fixtures::ReadWhole(second), "{\"event\":\"status\",\"text\":\"two\"}\n");
}

TEST(UiTranscript, ALogThatCannotBeWrittenIsReportedOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ASSERT_TRUE(transcript::Open("/dev/full"));
  testing::internal::CaptureStderr();
  transcript::Status("one");
  transcript::Status("two");
  const std::string printed = testing::internal::GetCapturedStderr();
  transcript::Close();
  EXPECT_EQ(printed, "tolvanConfigInstaller: cannot write the log: No space left on device\n");
}

}  // namespace
