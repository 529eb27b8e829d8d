// The command line after the program's own path: unattended installs, the transcript,
// help and version. One parser for every platform; the Windows spellings (/SILENT,
// /DIR=PATH, /LOG=FILE) are accepted everywhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
  bool silent = false;
  std::optional<std::string> directory;  // --dir PATH, only with --silent
  bool force = false;                    // only with --silent
  std::optional<std::string> answersFile;
  std::optional<std::string> logFile;
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  Options options;
  // Empty for a good command line; otherwise one line naming the problem.
  std::string error;
};

// Parses the arguments that follow the program's own path. An unknown option or argument,
// a missing or empty value, an option given twice (in any of its spellings) is an error,
// found in argument order. With --help or --version given, the rules that tie options
// together (--dir and --force only with --silent; --silent and --answers exclude each
// other) are not applied, since nothing will be installed.
ParsedCommandLine ParseOptions(const std::vector<std::string>& arguments);

// Every way of writing an option that the parser takes, as its table names them ("--dir",
// "/DIR", ...), in the table's order: what --help, the README and the manual page document.
std::vector<std::string> OptionSpellings();

// One line: how the program is called.
std::string UsageLine();
// What --help prints: the usage line and one line for each option.
std::string HelpText();
// What --version prints: the program's name and file version.
std::string VersionText();
