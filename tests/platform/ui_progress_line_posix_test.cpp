// The progress line as a terminal receives it: standard error on a pseudo-terminal of a
// known width, the status texts and the copy's tally given as a run gives them, and each
// line drawn read back whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/copy_tally.h"
#include "platform/common/progress_line.h"
#include "platform/system.h"

namespace {

namespace progress_line = platform::progress_line;

constexpr int kColumns = 40;
constexpr char kSearching[] = "Searching for previous installation:\n";
constexpr char kCopying[] = "Copying:\n";

// Standard error on a raw pseudo-terminal kColumns wide, for the test's length; a dry run
// and the copy's tally ended with it.
class ProgressLineOnATerminal : public ::testing::Test {
 protected:
  ProgressLineOnATerminal() {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = 24;
    termios raw{};
    cfmakeraw(&raw);
    int terminal = -1;
    if (openpty(&controller_, &terminal, nullptr, &raw, &size) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    std::fflush(stderr);
    savedStderr_ = dup(STDERR_FILENO);
    dup2(terminal, STDERR_FILENO);
    close(terminal);
    fcntl(controller_, F_SETFL, O_NONBLOCK);
    platform::ForgetCopyTally();
    progress_line::Start();
  }

  ~ProgressLineOnATerminal() override {
    progress_line::Clear();
    std::fflush(stderr);
    platform::SetBusyHook(nullptr);
    platform::SetDryRun(platform::FALSE);
    platform::ForgetCopyTally();
    if (savedStderr_ >= 0) {
      dup2(savedStderr_, STDERR_FILENO);
      close(savedStderr_);
    }
    if (controller_ >= 0) close(controller_);
  }

  // Shows `text` once the line may be drawn again, and returns the line drawn.
  std::string Shown(const std::string& text) {
    WaitForTheNextDraw();
    progress_line::StatusShown(text);
    return Drawn();
  }

  // Draws the line with what it knows now, once it may, and returns it.
  std::string Stepped() {
    WaitForTheNextDraw();
    progress_line::Step();
    return Drawn();
  }

  // The line drawn since the last call: "\r", then exactly kColumns - 1 characters.
  std::string Drawn() {
    std::string received;
    char buffer[256];
    for (ssize_t got; (got = read(controller_, buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(received.rfind('\r'), 0u) << received;
    return received.empty() ? "" : received.substr(1);
  }

  // The line is drawn at most ten times a second.
  static void WaitForTheNextDraw() { std::this_thread::sleep_for(std::chrono::milliseconds(110)); }

  // `line` as it is drawn: cut or filled with blanks to one column less than the terminal.
  static std::string Fitted(std::string line) {
    line.resize(kColumns - 1, ' ');
    return line;
  }

  int controller_ = -1;
  int savedStderr_ = -1;
};

// Each phase counts its own figures from the first status on, and a rate joins them once
// the phase has run for half a second; the line never reaches the terminal's last column.
TEST_F(ProgressLineOnATerminal, CountsEachPhaseAndShowsItsRateCutToTheTerminal) {
  EXPECT_EQ(Shown(std::string(kSearching) + "C:\\a"), Fitted("searching: 1 folder, in C:\\a"));
  EXPECT_EQ(Shown(std::string(kSearching) + "C:\\b"), Fitted("searching: 2 folders, in C:\\b"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string folder = "C:\\a folder whose name is longer than the line";
  const std::string rated = Shown(kSearching + folder);
  EXPECT_TRUE(std::regex_match(rated, std::regex("searching: 3 folders, [0-9]+/s, in C:\\\\a f.*")))
      << rated;
  EXPECT_EQ(rated.size(), static_cast<std::size_t>(kColumns - 1));

  platform::MarkCopyBegun();
  EXPECT_EQ(Shown(std::string(kCopying) + "E:\\rp"), Fitted("copying: 0 files, 0 B, from E:\\rp"));
  platform::CountFileCopied(platform::TargetBefore::Missing, 1536);
  platform::CountFileCopied(platform::TargetBefore::Same, 512);
  EXPECT_EQ(Stepped(), Fitted("copying: 2 files, 2.0 KiB, from E:\\rp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string copying = Stepped();
  EXPECT_TRUE(
      std::regex_match(copying, std::regex("copying: 2 files, 2\\.0 KiB, [0-9.]+ K?i?B/s,.*")))
      << copying;
  EXPECT_EQ(copying.size(), static_cast<std::size_t>(kColumns - 1));
  platform::MarkCopyEnded();
}

// A dry run copies nothing: its copy phase counts the folders it went through.
TEST_F(ProgressLineOnATerminal, ADryRunCountsTheFoldersItWouldCopy) {
  platform::SetDryRun(platform::TRUE);
  Shown(std::string(kSearching) + "C:\\a");
  platform::MarkCopyBegun();
  EXPECT_EQ(Shown(std::string(kCopying) + "E:\\rp"), Fitted("copying: 1 folder, from E:\\rp"));
  EXPECT_EQ(Shown(std::string(kCopying) + "E:\\rp\\sub"),
            Fitted("copying: 2 folders, from E:\\rp\\sub"));
  platform::MarkCopyEnded();
}

}  // namespace
