// The progress line on a terminal: drawn in place at most ten times a second over a long
// scan and copy, cleared before every other line and at the end, cut to the terminal's
// width, never driven by a folder's name; and nothing of it when stderr is a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

constexpr int kColumns = 60;
constexpr char kNoticeStart[] = "tolvanConfigInstaller: ";

// What standard error on the terminal held, taken apart: the lines drawn, and the rest,
// which is what a file would have got.
struct TerminalOutput {
  std::vector<std::string> drawn;
  int clears = 0;
  std::string plain;
  // Plain text that began while a drawn line still stood, and whether one stood at the end.
  int overwritten = 0;
  bool shownAtEnd = false;
};

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Reads `raw` as the program writes it: "\r" and a line of `width` characters draws, "\r",
// `width` blanks and "\r" clears; everything else is plain.
TerminalOutput TakeApart(const std::string& raw, int width) {
  TerminalOutput out;
  bool shown = false;
  std::size_t at = 0;
  while (at < raw.size()) {
    if (raw[at] != '\r') {
      if (shown) ++out.overwritten;
      shown = false;
      const std::size_t next = raw.find('\r', at);
      out.plain += raw.substr(at, next == std::string::npos ? std::string::npos : next - at);
      at = next == std::string::npos ? raw.size() : next;
      continue;
    }
    std::size_t end = at + 1;
    for (int counted = 0; end < raw.size(); ++end) {
      if (StartsCharacter(raw[end]) && counted++ == width) break;
    }
    const std::string line = raw.substr(at + 1, end - at - 1);
    if (end < raw.size() && raw[end] == '\r' && line == std::string(width, ' ')) {
      ++out.clears;
      shown = false;
      at = end + 1;
    } else {
      out.drawn.push_back(line);
      shown = true;
      at = end;
    }
  }
  out.shownAtEnd = shown;
  return out;
}

// `raw` without its CSI sequences (ESC, "[", parameters, one final byte).
std::string WithoutControlSequences(const std::string& raw) {
  std::string text;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] == '\x1b' && at + 1 < raw.size() && raw[at + 1] == '[') {
      at += 2;
      while (at < raw.size() && !(raw[at] >= 0x40 && raw[at] <= 0x7e)) ++at;
      continue;
    }
    text += raw[at];
  }
  return text;
}

class ProgressLineTest : public ::testing::Test {
 protected:
  // A drive with many folders to search, one of them named to drive a terminal, and a
  // payload folder of as many folders to copy.
  ProgressLineTest() {
    for (int i = 0; i < 60; ++i) {
      for (int j = 0; j < 60; ++j) {
        fs::create_directories(box.Native("E:\\scan") / ("d" + std::to_string(i)) /
                               ("e" + std::to_string(j)));
      }
    }
    fs::create_directories(box.Native("E:\\scan") / "\x1b]0;owned\x07\x1b[2J" /
                           "a folder whose name is far longer than any terminal line is wide");
    for (int i = 0; i < 300; ++i) {
      box.WriteMedia("rp/many/f" + std::to_string(i) + "/file.txt", Pattern(1000, i));
    }
  }

  Outcome Install() {
    return box.Run(box.Answered({"yes", "ok", "yes"}), {box.Native("C:\\kelvo")});
  }

  Sandbox box;
};

TEST_F(ProgressLineTest, IsDrawnInPlaceAtMostTenTimesASecondAndClearedBeforeEveryLine) {
  box.GiveStandardErrorATerminal(kColumns);
  const auto began = std::chrono::steady_clock::now();
  const Outcome out = Install();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ExpectInstalled(out);
  // Far more folders were shown than lines can have been drawn.
  EXPECT_GT(out.StatusTexts().size(), 3000u);
  if (box.UnderLauncher()) {
    // Wine shows the Windows program's console on the terminal by drawing it there itself,
    // with escape sequences of its own (cursor moves for blanks, erasures), so that only
    // what appears can be checked: the line, and no escape of a folder's name.
    const std::string shown = WithoutControlSequences(out.errors);
    EXPECT_NE(shown.find("searching"), std::string::npos) << out.errors;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << out.errors;
    return;
  }

  const TerminalOutput terminal = TakeApart(out.errors, kColumns - 1);
  ASSERT_FALSE(terminal.drawn.empty()) << out.errors;
  EXPECT_LE(terminal.drawn.size(), static_cast<std::size_t>(seconds * 10) + 2) << seconds << " s";
  bool searched = false;
  for (const std::string& line : terminal.drawn) {
    searched = searched || StartsWith(line, "searching: ");
    EXPECT_TRUE(StartsWith(line, "searching: ") || StartsWith(line, "copying: ")) << line;
  }
  EXPECT_TRUE(searched);
  // No line stood when another was printed, nor at the end; and the folder's escapes were
  // shown, never sent.
  EXPECT_EQ(terminal.overwritten, 0) << out.errors;
  EXPECT_FALSE(terminal.shownAtEnd) << out.errors;
  EXPECT_EQ(out.errors.find_first_of("\x1b\x07"), std::string::npos);

  // A file gets exactly what the terminal got besides the line and the closing summary,
  // which is for the person watching.
  box.GiveStandardErrorATerminal(0);
  const Outcome plain = Install();
  ExpectInstalled(plain);
  const std::string summary = std::string(kNoticeStart) + "summary: ";
  const std::size_t closing = terminal.plain.rfind(summary);
  ASSERT_NE(closing, std::string::npos) << terminal.plain;
  EXPECT_EQ(plain.errors, terminal.plain.substr(0, closing));
  const std::vector<Event> summaries = out.Of("summary");
  ASSERT_EQ(summaries.size(), 1u) << out.Log();
  EXPECT_EQ(terminal.plain.substr(closing),
            summary + summaries[0]["files_new"] + " new, " + summaries[0]["files_replaced"] +
                " replaced, " + summaries[0]["files_same"] + " same, " +
                summaries[0]["files_not_copied"] + " not copied, " +
                summaries[0]["folders_created"] + " folders created, " +
                summaries[0]["bytes_copied"] + " bytes in " + summaries[0]["seconds"] + " s\n");
}

TEST_F(ProgressLineTest, AFileGetsOnlyThePlainLines) {
  const Outcome out = Install();

  ExpectInstalled(out);
  EXPECT_EQ(out.errors.find_first_of("\r\x1b"), std::string::npos) << out.errors;
  EXPECT_EQ(out.errors.find("searching"), std::string::npos) << out.errors;
  EXPECT_EQ(out.errors.find("summary: "), std::string::npos) << out.errors;
  EXPECT_NE(out.errors.find(std::string(kNoticeStart) + "Congratulations"), std::string::npos)
      << out.errors;
}

// Media on no drive is named on the line as on the status lines: below Wine's name of the
// native root, never by its native path. The run is held still once it copies, for longer
// than the line waits between draws, so that the line is drawn while the copy runs.
TEST(ProgressLineOffDrives, NamesMediaOnNoDriveAsTheStatusLinesDo) {
  Sandbox box{kMediaOnNoDrive};
  for (int i = 0; i < 300; ++i) {
    box.WriteMedia("rp/many/f" + std::to_string(i) + "/file.txt", Pattern(1000, i));
  }
  const std::string media = WineNameOfNativeFolder(box.Media());
  // Wide enough for the phase, the figures and the whole folder.
  const int columns = static_cast<int>(media.size()) + 100;
  box.GiveStandardErrorATerminal(columns);

  std::unique_ptr<Child> run = box.Start(box.Answered({"yes", "ok E:\\Host", "yes"}));
  ASSERT_TRUE(run->StopWhen(
      [&] {
        return run->TranscriptHas([](const Event& event) {
          return event.Is("status") && StartsWith(event["text"], "Copying:\n");
        });
      },
      std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run->Resume();
  const Outcome out = run->Finish({box.Native("E:\\Host")});

  ExpectInstalled(out);
  if (box.UnderLauncher()) {
    // Wine draws the console itself (see above): only what appears can be checked.
    const std::string shown = WithoutControlSequences(out.errors);
    EXPECT_NE(shown.find("copying: "), std::string::npos) << out.errors;
    EXPECT_NE(shown.find(media + "\\"), std::string::npos) << out.errors;
    EXPECT_EQ(shown.find(box.Media().string()), std::string::npos) << out.errors;
    return;
  }
  std::vector<std::string> copying;
  for (const std::string& line : TakeApart(out.errors, columns - 1).drawn) {
    if (StartsWith(line, "copying: ")) copying.push_back(line);
  }
  ASSERT_FALSE(copying.empty()) << out.errors;
  for (const std::string& line : copying) {
    // The folder follows the figures after ", from ", then blanks.
    const std::size_t folder = line.find(", from ") + std::strlen(", from ");
    const std::size_t end = line.find_last_not_of(' ') + 1;
    EXPECT_TRUE(StartsWith(line.substr(folder, end - folder), media + "\\")) << line;
  }
}

}  // namespace
}  // namespace scenario
