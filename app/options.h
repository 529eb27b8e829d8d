// The command line after the program's own path: unattended installs, the transcript,
// help and version. One parser for every platform; the Windows spellings (/SILENT,
// /DIR=PATH, /LOG=FILE, /LOGLEVEL=LEVEL, /DRYRUN, /?) are accepted everywhere, and so are the GNU
// ones with an attached value (--dir=PATH).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/path_rules.h"
#include "platform/common/transcript.h"

struct Options {
  bool silent = false;
  std::optional<std::string> directory;  // --dir PATH, only with --silent
  bool force = false;                    // only with --silent
  std::optional<std::string> answersFile;
  bool dryRun = false;  // only with --silent or --answers
  std::optional<std::string> logFile;
  // --log-level LEVEL, only with --log; the level named, when it names one.
  std::optional<std::string> logLevelName;
  platform::transcript::Level logLevel = platform::transcript::kDefaultLevel;
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  Options options;
  // Empty for a good command line; otherwise one line naming the problem, and of the
  // options only the log is set: the one the command line names once with its value,
  // wherever that stands, so that the problem is written there too.
  std::string error;
};

// Parses the arguments that follow the program's own path. An unknown option or argument,
// a missing or empty value, an option given twice (in any of its spellings) is an error,
// found in argument order. With --help or --version given, the rules that tie options
// together (--dir and --force only with --silent; --dry-run only with --silent or
// --answers; --silent and --answers exclude each other) and the rule that --dir takes a
// full path in the build's path `style` (IsFullPath) are not applied, since nothing will
// be installed.
ParsedCommandLine ParseOptions(const std::vector<std::string>& arguments,
                               platform::PathStyle style);

// Every way of writing an option that the parser takes, as its table names them ("--dir",
// "/DIR", "-h", ...), and each long option that takes a value once more with its "="
// ("--dir="), in the table's order: what --help, the README and the manual page document.
std::vector<std::string> OptionSpellings();

// One line: how the program is called.
std::string UsageLine();
// What --help prints: the usage line and one line for each option.
std::string HelpText();
// The program's file version ("1.0.0.1").
const char* ProgramVersion();
// What --version prints: the program's name and file version.
std::string VersionText();
