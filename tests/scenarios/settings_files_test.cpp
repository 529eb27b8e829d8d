// The files the program reads besides the payload (the answers file, WIN.INI), and the
// log it writes, when what stands there is no regular file of a sane size; and control characters
// from files, names and answers, which must reach the terminal escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/impostor_entries.h"
#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

using fixtures::Special;
// Cases print by name in test listings.
using scenario::operator<<;

constexpr char kAnswersFile[] = "L:\\answers.txt";

constexpr char kNotRegular[] = "is not a regular file (a FIFO, socket or device)";
constexpr char kTooLarge[] = "is larger than 16 MiB";

struct SpecialCase {
  const char* name;
  Special kind;
  const char* said;  // what stderr says of the file
};

bool HoldsRawControlCharacter(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
  }
  return false;
}

// A sandbox whose WIN.INI registers the installation at E:\Host.
class RegisteredHost : public ::testing::Test {
 protected:
  RegisteredHost() {
    box.Prefix().MakeInstallation("E:\\Host");
    box.Prefix().Register("E:\\Host");
  }

  Sandbox box;
};

// Expects a run that installed the payload into `host`, proposed with `label`.
void ExpectInstalledInto(const Sandbox& box, const Outcome& out, const std::string& host,
                         const char* label) {
  ExpectInstalled(out);
  const std::vector<Event> dialogs = out.Dialogs("destination");
  ASSERT_EQ(dialogs.size(), 1u) << out.Log();
  EXPECT_EQ(dialogs[0]["accepted"], host);
  EXPECT_EQ(dialogs[0]["label"], label);
  EXPECT_EQ(ReadTree(box.Native(host + "\\rp")), ReadTree(box.Media() / "rp"));
}

void ExpectInstalledIntoHost(const Sandbox& box, const Outcome& out, const char* label) {
  ExpectInstalledInto(box, out, "E:\\Host", label);
}

// ---- An answers file that is no regular file within the bound -------------------------

class AnswersFileRefused : public RegisteredHost,
                           public ::testing::WithParamInterface<SpecialCase> {};

// Refused at once as a bad command line, before any question: nothing is read from it,
// nothing asked, nothing written (the run checks that nothing changed in the sandbox).
TEST_P(AnswersFileRefused, IsABadCommandLineSaidAtOnce) {
  const SpecialCase& c = GetParam();
  const std::vector<std::string> arguments = box.AnsweredRaw("");
  fixtures::PutSpecial(box.Native(kAnswersFile), c.kind, "yes\nok\n");

  const Outcome out = box.Run(arguments, {});

  EXPECT_EQ(out.exitCode, 1) << out.Log();
  EXPECT_NE(out.errors.find("the answers file " + box.FilePath(kAnswersFile) + " " + c.said),
            std::string::npos)
      << out.Log();
  EXPECT_TRUE(out.Of("dialog").empty()) << out.Log();
  EXPECT_TRUE(out.Of("message").empty()) << out.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, AnswersFileRefused,
    ::testing::Values(SpecialCase{"Fifo", Special::kFifo, kNotRegular},
                      SpecialCase{"LinkToDevZero", Special::kLinkToZero, kNotRegular},
                      SpecialCase{"Folder", Special::kFolder, "is a folder"},
                      SpecialCase{"OneByteBeyondTheBound", Special::kOneByteTooMany, kTooLarge}),
    CaseName());

// ---- A log that is no regular file -----------------------------------------------------

class LogFileRefused : public RegisteredHost, public ::testing::WithParamInterface<SpecialCase> {};

// Refused at once as a bad command line: the open waits for no reader of a FIFO, nothing
// is written there or installed (the run checks that nothing changed in the sandbox).
TEST_P(LogFileRefused, IsABadCommandLineSaidAtOnce) {
  const SpecialCase& c = GetParam();
  constexpr char kLog[] = "L:\\install.log";
  fixtures::PutSpecial(box.Native(kLog), c.kind);

  // Wine shows a link as what it leads to, so there the device is refused, not the link;
  // and it opens no socket at all, failing the open with an error of its own.
  std::string said = c.said;
  if (box.UnderLauncher() && c.kind == Special::kLinkToNull) said = kNotRegular;
  if (box.UnderLauncher() && c.kind == Special::kSocket) said = "cannot be opened: ";

  const Outcome out = box.Run({"--silent", "--log", box.FilePath(kLog)}, {});

  EXPECT_EQ(out.exitCode, 1) << out.Log();
  EXPECT_NE(out.errors.find("the log file '" + box.FilePath(kLog) + "' " + said), std::string::npos)
      << out.Log();
}

INSTANTIATE_TEST_SUITE_P(Scenario, LogFileRefused,
                         ::testing::Values(SpecialCase{"Fifo", Special::kFifo, kNotRegular},
                                           SpecialCase{"Socket", Special::kSocket, kNotRegular},
                                           SpecialCase{"LinkToDevNull", Special::kLinkToNull,
                                                       "is a link"},
                                           SpecialCase{"Folder", Special::kFolder, "is a folder"}),
                         CaseName());

// ---- WIN.INI that is no regular file within the bound ---------------------------------

// A sandbox with an installation at E:\Host, for cases of type `Case`.
template <class Case>
class HostOnDriveE : public ::testing::TestWithParam<Case> {
 protected:
  HostOnDriveE() { box.Prefix().MakeInstallation("E:\\Host"); }

  Sandbox box;
};

class WinIniNotRead : public HostOnDriveE<SpecialCase> {};

// Taken as missing: the drives are searched and the installation found there is used.
TEST_P(WinIniNotRead, IsTakenAsMissingAndTheDrivesAreSearched) {
  const SpecialCase& c = GetParam();
  const fs::path winIni = box.Native("C:\\windows\\win.ini");
  fixtures::PutSpecial(winIni, c.kind, "[kelvo]\r\nLocation=E:\\Elsewhere\r\n");

  const Outcome out = box.Run(box.Silent(), {box.Native("E:\\Host")});

  ExpectInstalledIntoHost(box, out, kRecommendedLabel);
  // The Windows program reads WIN.INI through Wine's profile functions, which say nothing.
  if (!box.UnderLauncher()) {
    EXPECT_NE(out.errors.find("WIN.INI " + winIni.string() + " " + c.said + "; taken as missing"),
              std::string::npos)
        << out.Log();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, WinIniNotRead,
    ::testing::Values(SpecialCase{"Fifo", Special::kFifo, kNotRegular},
                      SpecialCase{"LinkToDevZero", Special::kLinkToZero, kNotRegular},
                      SpecialCase{"SparseFileOf64GiB", Special::kSparseHuge, kTooLarge}),
    CaseName());

// ---- WIN.INI as Wine reads it --------------------------------------------------------

struct WinIniCase {
  const char* name;
  std::string content;
  const char* label;              // of the destination dialog: whether the registration counted
  const char* host = "E:\\Host";  // the installation registered, in UTF-8
};

// `text` (ASCII) in UTF-16LE with its byte-order mark, as Windows' own editors save it.
std::string Utf16Le(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) bytes += std::string{c, '\0'};
  return bytes;
}

class WinIniAsWineReadsIt : public HostOnDriveE<WinIniCase> {};

// The host is registered (or not) in WIN.INI; the dialog's label tells whether the
// registration was read, and a registration read is taken at once, no folder searched.
// The prefix is in code page 1252, as Wine makes it in C.UTF-8 and records it.
TEST_P(WinIniAsWineReadsIt, FindsTheRegisteredInstallation) {
  const WinIniCase& c = GetParam();
  box.UseLocale("C.UTF-8");
  if (!box.UnderLauncher()) box.Prefix().SetAnsiCodePage("1252");
  box.Prefix().MakeInstallation(c.host);
  box.Prefix().SetWinIni(c.content);

  const Outcome out = box.Run(box.Silent(), {box.Native(c.host)});

  ExpectInstalledInto(box, out, c.host, c.label);
  if (std::string(c.label) == kRegisteredLabel) {
    for (const std::string& status : out.StatusTexts()) {
      EXPECT_FALSE(StartsWith(status, "Searching for previous installation:")) << status;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, WinIniAsWineReadsIt,
    ::testing::Values(
        WinIniCase{"Utf16LeWithByteOrderMark",
                   Utf16Le("[windows]\r\nload=\r\n[kelvo]\r\nLocation=E:\\Host\r\n"),
                   kRegisteredLabel},
        WinIniCase{"CrOnlyLineEnds", "[windows]\rload=\r[kelvo]\rLocation=E:\\Host\r",
                   kRegisteredLabel},
        WinIniCase{"TheFirstOfTwoSectionsCounts",
                   "[kelvo]\r\nOther=1\r\n[windows]\r\n[KELVO]\r\nLocation=E:\\Host\r\n",
                   kRecommendedLabel},
        // As WriteProfileStringA leaves it: 0xFC for the letter. Read otherwise,
        // the search would find E:\Host too and say "multiple locations".
        WinIniCase{"InTheAnsiCodePage",
                   "[windows]\r\nload=\r\n[kelvo]\r\nLocation=E:\\M\xFCller\\Host\r\n",
                   kRegisteredLabel, "E:\\M\xC3\xBCller\\Host"}),
    CaseName());

// ---- Control characters on the terminal ----------------------------------------------

struct ControlCase {
  const char* name;
  const char* answers;  // the answers file; empty: none
  std::vector<std::string> arguments;
  const char* shown;  // how stderr shows the crafted part
};

class ControlCharacters : public RegisteredHost,
                          public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCharacters, ReachTheTerminalEscaped) {
  const ControlCase& c = GetParam();
  std::vector<std::string> arguments = c.arguments;
  if (*c.answers != '\0') arguments = box.AnsweredRaw(c.answers, arguments);

  const Outcome out = box.Run(arguments, {});

  EXPECT_EQ(out.exitCode, 1) << out.Log();
  EXPECT_FALSE(HoldsRawControlCharacter(out.errors)) << out.Log();
  EXPECT_FALSE(HoldsRawControlCharacter(out.output)) << out.output;
  EXPECT_NE(out.errors.find(c.shown), std::string::npos) << out.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Scenario, ControlCharacters,
    ::testing::Values(
        ControlCase{
            "InAnAnswersLine", "yes\x1b]0;owned\x07\rok\n", {}, "'yes\\x1b]0;owned\\x07\\x0dok'"},
        ControlCase{"InAnUnknownOption", "", {"--bogus\x1b[2J\x1b[H"}, "--bogus\\x1b[2J\\x1b[H"},
        ControlCase{"InTheAnswersFileName",
                    "",
                    {"--answers", "/nowhere/\x1b[31mred\x7f"},
                    "\\x1b[31mred\\x7f"}),
    CaseName());

// A payload entry whose name holds a backslash is passed over and said so with its name:
// what else the name holds is shown escaped.
TEST_F(RegisteredHost, ControlCharactersInANameReachTheTerminalEscaped) {
  if (box.UnderLauncher()) {
    GTEST_SKIP() << "no Windows name holds a backslash: the Windows program reads this one as a "
                    "path it cannot open and reports it so, not as a name passed over";
  }
  box.WriteMedia("rp/a\\b\x1b[2J\x1b[H\r.txt", "crafted\n");

  const Outcome out = box.Run(box.Silent(), {box.Native("E:\\Host")});

  EXPECT_FALSE(HoldsRawControlCharacter(out.errors)) << out.Log();
  EXPECT_NE(out.errors.find("a\\b\\x1b[2J\\x1b[H\\x0d.txt"), std::string::npos) << out.Log();
}

}  // namespace
}  // namespace scenario
