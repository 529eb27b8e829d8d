// The command line: the options, their Windows spellings, and the rules that tie them.
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::PathStyle;

// One command line the parser must accept. The arguments are listed without the program's name, so
// an empty list stands for a call with no arguments at all. GoodCommandLine hands them to
// ParseOptions together with `style` and compares the outcome with `expected` field by field.
struct GoodCase {
  // Becomes part of the test's name by way of CaseName. GoogleTest refuses two equal names within
  // one table, so names must still differ once every other character is an underscore: "log level"
  // and "log-level" would clash.
  const char* name;
  std::vector<std::string> arguments;
  Options expected;
  // Stands last with a default so that rows can leave it out; only the row with a drive path on
  // the Windows build sets it.
  PathStyle style = PathStyle::WindowsOverPosix;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GoodCase& testCase, std::ostream* out) { *out << testCase.name; }

// Builds the expected result of a row. An empty `{}` for one of the optional texts means that the
// option was not given, which is not the same as an empty text. The three trailing flags are
// positional, so a row that expects a dry run has to write `false, false, true`. The log level has
// no parameter and keeps the default that Options gives it.
Options Make(bool silent, std::optional<std::string> directory, bool force,
             std::optional<std::string> answers, std::optional<std::string> log, bool help = false,
             bool version = false, bool dryRun = false) {
  Options options;
  options.silent = silent;
  options.directory = std::move(directory);
  options.force = force;
  options.answersFile = std::move(answers);
  options.logFile = std::move(log);
  options.help = help;
  options.version = version;
  options.dryRun = dryRun;
  return options;
}

// `options` with the transcript's level set.
Options AtLevel(Options options, platform::transcript::Level level) {
  // `options` is taken by value, so a row can wrap the result of Make directly and nothing else
  // sees the change.
  options.logLevel = level;
  return options;
}

using Level = platform::transcript::Level;

// The rows fix how values are read. A value starts after the first equals sign, so "/DIR=C:\\a=b"
// gives "C:\\a=b", and it keeps its blanks and letter case, while the names of Windows options
// match in any case. A separate value may begin with a slash as long as it is not an option
// itself: "/silently" is a directory here, whereas "/log=run.jsonl" in the same place is refused
// in kBadCases. Help and version lift the rules between options but still fill in the others, so
// "--dir x --help" yields both the directory and help.
const GoodCase kGoodCases[] = {
    {"nothing", {}, Make(false, {}, false, {}, {})},
    {"silent", {"--silent"}, Make(true, {}, false, {}, {})},
    {"silent with directory and force",
     {"--silent", "--dir", "D:\\Host", "--force"},
     Make(true, "D:\\Host", true, {}, {})},
    {"directory before silent", {"--dir", "E:", "--silent"}, Make(true, "E:", false, {}, {})},
    {"directory with blanks kept whole",
     {"--silent", "--dir", "D:\\My Host "},
     Make(true, "D:\\My Host ", false, {}, {})},
    {"native directory",
     {"--silent", "--dir", "/home/u/host"},
     Make(true, "/home/u/host", false, {}, {})},
    {"answers", {"--answers", "answers.txt"}, Make(false, {}, false, "answers.txt", {})},
    {"answers with log",
     {"--log", "run.jsonl", "--answers", "a"},
     Make(false, {}, false, "a", "run.jsonl")},
    {"log alone", {"--log", "run.jsonl"}, Make(false, {}, false, {}, "run.jsonl")},
    {"Windows spellings",
     {"/SILENT", "/DIR=C:\\Program Files\\Host", "/LOG=C:\\run.jsonl"},
     Make(true, "C:\\Program Files\\Host", false, {}, "C:\\run.jsonl")},
    {"Windows spellings in any letter case",
     {"/silent", "/Dir=x:", "/log=y"},
     Make(true, "x:", false, {}, "y")},
    {"Windows spellings in mixed letter case",
     {"/SiLeNt", "/dIr=D:\\Host", "/LoG=run.jsonl"},
     Make(true, "D:\\Host", false, {}, "run.jsonl")},
    {"native directory named like no option",
     {"--silent", "--dir", "/silently"},
     Make(true, "/silently", false, {}, {})},
    {"value after the first equals sign",
     {"/SILENT", "/DIR=C:\\a=b"},
     Make(true, "C:\\a=b", false, {}, {})},
    {"mixed spellings",
     {"/SILENT", "--dir", "X:\\x", "--force", "/LOG=l"},
     Make(true, "X:\\x", true, {}, "l")},
    {"GNU spellings with attached values",
     {"--silent", "--dir=D:\\My Host", "--log=run.jsonl"},
     Make(true, "D:\\My Host", false, {}, "run.jsonl")},
    {"GNU answers with attached file", {"--answers=a.txt"}, Make(false, {}, false, "a.txt", {})},
    {"GNU value after the first equals sign",
     {"--silent", "--dir=C:\\a=b"},
     Make(true, "C:\\a=b", false, {}, {})},
    {"GNU attached value that looks like an option",
     {"--log=--silent"},
     Make(false, {}, false, {}, "--silent")},
    {"directory on another drive's root",
     {"--silent", "--dir", "e:/"},
     Make(true, "e:/", false, {}, {})},
    {"UNC directory",
     {"--silent", "--dir", "\\\\server\\share\\Host"},
     Make(true, "\\\\server\\share\\Host", false, {}, {})},
    {"Windows build takes a drive path",
     {"/SILENT", "/DIR=C:/Host"},
     Make(true, "C:/Host", false, {}, {}),
     PathStyle::Windows},
    {"dry run with silent",
     {"--silent", "--dry-run"},
     Make(true, {}, false, {}, {}, false, false, true)},
    {"dry run before answers",
     {"--dry-run", "--answers", "a"},
     Make(false, {}, false, "a", {}, false, false, true)},
    {"Windows dry run in any letter case",
     {"/DryRun", "/SILENT", "/DIR=D:\\Host"},
     Make(true, "D:\\Host", false, {}, {}, false, false, true)},
    {"log level",
     {"--log", "l", "--log-level", "audit"},
     AtLevel(Make(false, {}, false, {}, "l"), Level::Audit)},
    {"log level attached, before the log",
     {"--log-level=progress", "--silent", "--log=l"},
     AtLevel(Make(true, {}, false, {}, "l"), Level::Progress)},
    {"Windows log level in any letter case",
     {"/SILENT", "/LOG=l", "/loglevel=Audit"},
     AtLevel(Make(true, {}, false, {}, "l"), Level::Audit)},
    {"log level all named",
     {"--log", "l", "--log-level", "ALL"},
     AtLevel(Make(false, {}, false, {}, "l"), Level::All)},
    {"help", {"--help"}, Make(false, {}, false, {}, {}, true)},
    {"short help", {"-h"}, Make(false, {}, false, {}, {}, true)},
    {"Windows help", {"/?"}, Make(false, {}, false, {}, {}, true)},
    {"help with a relative directory",
     {"--silent", "--dir", "Host", "/?"},
     Make(true, "Host", false, {}, {}, true)},
    {"version", {"--version"}, Make(false, {}, false, {}, {}, false, true)},
    {"help overrides the combination rules",
     {"--dir", "x", "--help"},
     Make(false, "x", false, {}, {}, true)},
    {"version with silent and answers",
     {"--silent", "--answers", "a", "--version"},
     Make(true, {}, false, "a", {}, false, true)},
};

// Holds no state of its own; it ties the test below to the row type, and each row runs as a
// separate test.
class GoodCommandLine : public testing::TestWithParam<GoodCase> {};

// Comparing field by field shows which option went wrong, and EXPECT instead of ASSERT lets one
// run report every mismatch. A new field in Options needs its own comparison here, as well as a
// way to set it in the expected value; otherwise these rows pass whatever the parser puts there.
TEST_P(GoodCommandLine, GivesItsOptions) {
  const GoodCase& c = GetParam();
  const ParsedCommandLine parsed = ParseOptions(c.arguments, c.style);
  // An empty error is how the parser reports success; BadCommandLine reads its message from this
  // same field.
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.silent, c.expected.silent);
  // Both sides are optional, so a missing directory equals only a missing one; an empty text in
  // its place would fail.
  EXPECT_EQ(parsed.options.directory, c.expected.directory);
  EXPECT_EQ(parsed.options.force, c.expected.force);
  EXPECT_EQ(parsed.options.answersFile, c.expected.answersFile);
  EXPECT_EQ(parsed.options.logFile, c.expected.logFile);
  EXPECT_EQ(parsed.options.help, c.expected.help);
  EXPECT_EQ(parsed.options.version, c.expected.version);
  EXPECT_EQ(parsed.options.dryRun, c.expected.dryRun);
  // Every case without the option has the default, which keeps every line.
  EXPECT_EQ(parsed.options.logLevel, c.expected.logLevel);
}

// GoogleTest allows only ASCII letters, digits and underscores in the name of a parameterized
// test, while the tables use readable phrases. Each character gives exactly one in the result:
// "directory on another drive's root" becomes "directory_on_another_drive_s_root".
std::string CaseName(const char* name) {
  std::string out;
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    // The ranges are written out so that the result does not depend on the locale. A char with a
    // negative value simply becomes an underscore, where passing it to std::isalnum would be
    // undefined.
    out += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
  }
  return out;
}

// A row is run alone by its full name, for example
// Table/GoodCommandLine.GivesItsOptions/short_help.
INSTANTIATE_TEST_SUITE_P(Table, GoodCommandLine, testing::ValuesIn(kGoodCases),
                         [](const auto& testCase) { return CaseName(testCase.param.name); });

// One command line the parser must refuse, with the exact text it has to give. The last two fields
// have defaults, but a row that sets `style` must also write out `log` before it, as std::nullopt
// when no log is expected.
struct BadCase {
  const char* name;
  std::vector<std::string> arguments;
  // An option is quoted in the spelling and letter case that was typed: "/log=" gives "option /log
  // needs a value (/log=VALUE)". For a repetition the later spelling is named, so "--silent
  // /SILENT" complains about /SILENT.
  std::string message;  // the whole one-line message
  // The log the message is written to as well: the one named once with its value.
  std::optional<std::string> log = std::nullopt;
  // Decides which ending the message about a relative directory has: with Windows the hint about
  // native paths is left out, and a path such as "/home/u/host" is refused as well.
  PathStyle style = PathStyle::WindowsOverPosix;
};

// Begins with a blank because it follows the quoted value. For "--dir Host" the pieces join to
// "option --dir: 'Host' is relative; the destination must be a full Windows path such as
// C:\\Folder, or an absolute native path". The rows start from a std::string since two character
// arrays cannot be added.
constexpr char kFullPathWanted[] =
    " is relative; the destination must be a full Windows path such as C:\\Folder";
// What the Linux build adds, which takes native paths too.
constexpr char kOrNative[] = ", or an absolute native path";

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadCase& testCase, std::ostream* out) { *out << testCase.name; }

// The rows also fix which problem is told when there are several. The first one in the order of
// the arguments wins, and spelling, missing values and repetition come before the rules between
// options: "--dir a --dir b" is told as a repetition although --silent is missing too. An option
// in the place of a separate value counts as a missing value and is still read as an option
// itself, so "--answers --log L" names --answers and yet finds the log. An attached value is taken
// as it stands, as "--log=--silent" in kGoodCases shows.
const BadCase kBadCases[] = {
    {"unknown option", {"--bogus"}, "unknown option '--bogus'"},
    {"single dash", {"-silent"}, "unknown option '-silent'"},
    {"long option in capitals", {"--SILENT"}, "unknown option '--SILENT'"},
    {"long flag with attached value", {"--silent=1"}, "unknown option '--silent=1'"},
    {"short help run on", {"-help"}, "unknown option '-help'"},
    {"short help in capitals", {"-H"}, "unknown option '-H'"},
    {"GNU directory with empty value", {"--silent", "--dir="}, "option --dir needs a value"},
    {"GNU log with empty value", {"--log="}, "option --log needs a value"},
    {"GNU name run on", {"--directory=C:\\x"}, "unknown option '--directory=C:\\x'"},
    {"log in GNU and two-word spellings",
     {"--log=a", "--log", "b"},
     "option --log given more than once"},
    {"help in two spellings", {"-h", "/?"}, "option /? given more than once"},
    {"Windows flag with a value", {"/SILENT=1"}, "unknown option '/SILENT=1'"},
    {"Windows name run on", {"/SILENTLY"}, "unknown option '/SILENTLY'"},
    {"unknown Windows option", {"/VERYSILENT"}, "unknown option '/VERYSILENT'"},
    {"plain argument", {"setup"}, "unexpected argument 'setup'"},
    {"empty argument", {""}, "unexpected argument ''"},
    {"unknown option after a good one", {"--silent", "--quiet"}, "unknown option '--quiet'"},
    {"directory without value", {"--silent", "--dir"}, "option --dir needs a value"},
    {"directory with empty value", {"--silent", "--dir", ""}, "option --dir needs a value"},
    {"log followed by an option", {"--log", "--silent"}, "option --log needs a value"},
    {"answers without value", {"--answers"}, "option --answers needs a value"},
    {"log followed by a Windows option", {"--log", "/SILENT"}, "option --log needs a value"},
    {"directory followed by a Windows option in lower case",
     {"--silent", "--dir", "/log=run.jsonl"},
     "option --dir needs a value",
     "run.jsonl"},
    {"Windows directory without value",
     {"/SILENT", "/DIR="},
     "option /DIR needs a value (/DIR=VALUE)"},
    {"Windows directory without equals sign",
     {"/SILENT", "/DIR"},
     "option /DIR needs a value (/DIR=VALUE)"},
    {"Windows log in lower case without value",
     {"/log="},
     "option /log needs a value (/log=VALUE)"},
    {"silent twice", {"--silent", "--silent"}, "option --silent given more than once"},
    {"silent in two spellings", {"--silent", "/SILENT"}, "option /SILENT given more than once"},
    {"log in two spellings", {"/LOG=a", "--log", "b"}, "option --log given more than once"},
    {"directory twice", {"--silent", "--dir", "a", "/DIR=b"}, "option /DIR given more than once"},
    {"help twice", {"--help", "--help"}, "option --help given more than once"},
    {"repetition found before the combination rules",
     {"--dir", "a", "--dir", "b"},
     "option --dir given more than once"},
    {"directory without silent",
     {"--dir", "D:\\Host"},
     "option --dir is only allowed with --silent"},
    {"Windows directory without silent",
     {"/DIR=D:\\Host"},
     "option /DIR is only allowed with --silent"},
    {"force without silent", {"--force"}, "option --force is only allowed with --silent"},
    {"force with answers",
     {"--answers", "a", "--force"},
     "option --force is only allowed with --silent"},
    {"dry run alone", {"--dry-run"}, "option --dry-run is only allowed with --silent or --answers"},
    {"Windows dry run with log only",
     {"/LOG=l", "/dryrun"},
     "option /dryrun is only allowed with --silent or --answers",
     "l"},
    {"dry run twice", {"--silent", "--dry-run", "/DRYRUN"}, "option /DRYRUN given more than once"},
    {"Windows dry run with a value", {"/SILENT", "/DRYRUN=1"}, "unknown option '/DRYRUN=1'"},
    {"log level without a log",
     {"--silent", "--log-level", "audit"},
     "option --log-level is only allowed with --log"},
    {"log level no level names",
     {"--log", "l", "/LOGLEVEL=verbose"},
     "option /LOGLEVEL: 'verbose' is no level; use audit, progress or all",
     "l"},
    {"log level without its value",
     {"--log", "l", "--log-level"},
     "option --log-level needs a value",
     "l"},
    {"log level in two spellings",
     {"--log", "l", "--log-level=all", "/LOGLEVEL=audit"},
     "option /LOGLEVEL given more than once",
     "l"},
    {"silent with answers",
     {"--silent", "--answers", "a"},
     "options --silent and --answers exclude each other"},
    {"Windows silent with answers",
     {"--answers", "a", "/SILENT"},
     "options /SILENT and --answers exclude each other"},
    {"relative directory",
     {"--silent", "--dir", "Host"},
     std::string("option --dir: 'Host'") + kFullPathWanted + kOrNative},
    {"directory below the current folder",
     {"--silent", "--dir=.\\Host"},
     std::string("option --dir: '.\\Host'") + kFullPathWanted + kOrNative},
    {"directory below the current drive's root",
     {"--silent", "--dir", "\\Host"},
     std::string("option --dir: '\\Host'") + kFullPathWanted + kOrNative},
    {"directory relative to a drive's current folder",
     {"/SILENT", "/DIR=C:Host"},
     std::string("option /DIR: 'C:Host'") + kFullPathWanted + kOrNative},
    {"relative directory on the Windows build",
     {"/SILENT", "/DIR=Host"},
     std::string("option /DIR: 'Host'") + kFullPathWanted,
     std::nullopt,
     PathStyle::Windows},
    {"native directory on the Windows build",
     {"--silent", "--dir", "/home/u/host"},
     std::string("option --dir: '/home/u/host'") + kFullPathWanted,
     std::nullopt,
     PathStyle::Windows},
    // The message reaches the log when the command line names one log with its value,
    // before the problem or after it; the combination rules as much as the spellings.
    {"log before an unknown option", {"--log", "L", "--bogus"}, "unknown option '--bogus'", "L"},
    {"log after an unknown option", {"--bogus", "--log", "L"}, "unknown option '--bogus'", "L"},
    {"GNU log after an unknown option", {"--bogus", "--log=L"}, "unknown option '--bogus'", "L"},
    {"Windows log after a relative directory",
     {"/SILENT", "/DIR=Host", "/LOG=C:\\run.jsonl"},
     std::string("option /DIR: 'Host'") + kFullPathWanted + kOrNative,
     "C:\\run.jsonl"},
    {"log taken as a missing value, with its own",
     {"--answers", "--log", "L"},
     "option --answers needs a value",
     "L"},
    {"log without its value", {"--bogus", "--log"}, "unknown option '--bogus'"},
    {"log followed by an option after an unknown one",
     {"--bogus", "--log", "--silent"},
     "unknown option '--bogus'"},
    {"log named twice after an unknown option",
     {"--bogus", "--log", "a", "/LOG=b"},
     "unknown option '--bogus'"},
};

// A fixture of its own is needed because TestWithParam is bound to one parameter type.
class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsNamedInOneLine) {
  const BadCase& c = GetParam();
  const ParsedCommandLine parsed = ParseOptions(c.arguments, c.style);
  // The whole text is compared, so any change to the parser's wording has to be made in the table
  // too.
  EXPECT_EQ(parsed.error, c.message);
  // A row without `log` also proves that none was picked up: "--bogus --log a /LOG=b" names two
  // logs and must yield neither.
  EXPECT_EQ(parsed.options.logFile, c.log);
  // Nothing else of a bad command line is acted on.
  EXPECT_FALSE(parsed.options.silent);
  // This asks whether a value is present, not what it holds. A directory that was read and then
  // refused, such as "Host", must therefore be absent from the result and not merely come with an
  // error.
  EXPECT_FALSE(parsed.options.directory);
  EXPECT_FALSE(parsed.options.answersFile);
  EXPECT_FALSE(parsed.options.help);
}

// Names have to be unique within this table only, so a row here may share its name with one in
// kGoodCases.
INSTANTIATE_TEST_SUITE_P(Table, BadCommandLine, testing::ValuesIn(kBadCases),
                         [](const auto& testCase) { return CaseName(testCase.param.name); });

// The full text is pinned, so raising the version number means changing this line as well.
TEST(Version, IsTheFileVersion) { EXPECT_EQ(VersionText(), "tolvanConfigInstaller 1.0.0.1"); }

TEST(Help, BeginsWithTheUsageLine) {
  const std::string help = HelpText();
  // compare stops at the end of the help text, so a help text shorter than the usage line gives a
  // result other than 0 and fails instead of reading past its end.
  EXPECT_EQ(help.compare(0, UsageLine().size(), UsageLine()), 0);
  // npos means that no line break was found, which keeps the usage text to a single line.
  EXPECT_EQ(UsageLine().find('\n'), std::string::npos);
}

}  // namespace
