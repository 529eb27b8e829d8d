/*
 * Turns the arguments into an Options value or one line of error, and builds the usage, help and
 * version texts. ReadArguments looks each argument up through ReadSpelling and the spelling table,
 * refuses repeats, fetches a value where one is due and hands it to Store; CheckRules then judges
 * the finished set, unless help or version was asked for. When either finds a problem,
 * ParseOptions drops what was gathered and scans the arguments afresh for the log alone. A new
 * option needs an enumerator, a higher kOptionCount, its table rows, a case in Store and its place
 * in the help text.
 */
#include "app/options.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/path_rules.h"

namespace {

// The values serve as indexes into the array of spellings seen, so they must run from 0 without
// gaps.
enum class Option { Silent, Directory, Force, Answers, DryRun, Log, LogLevel, Help, Version };
// Must equal the number of enumerators above: with a smaller count, the last options would index
// past the end of `written`.
constexpr std::size_t kOptionCount = 9;

// How an option may be written. A value follows as the next argument or after "=" in the
// long spellings, as GNU programs take it; only after "=" in the Windows spellings, whose
// names match in any letter case as Windows users expect.
enum class Form { Flag, Value };

struct Spelling {
  const char* name;
  Option option;
  Form form;
};

// Names are compared whole, so the order decides no match: "--log-level=all" is cut to
// "--log-level", which differs from "--log". The order does show in what OptionSpellings returns.
const Spelling kSpellings[] = {
    {"--silent", Option::Silent, Form::Flag},
    {"/SILENT", Option::Silent, Form::Flag},
    {"--dir", Option::Directory, Form::Value},
    {"/DIR", Option::Directory, Form::Value},
    {"--force", Option::Force, Form::Flag},
    {"--answers", Option::Answers, Form::Value},
    {"--dry-run", Option::DryRun, Form::Flag},
    {"/DRYRUN", Option::DryRun, Form::Flag},
    {"--log", Option::Log, Form::Value},
    {"/LOG", Option::Log, Form::Value},
    {"--log-level", Option::LogLevel, Form::Value},
    {"/LOGLEVEL", Option::LogLevel, Form::Value},
    {"--help", Option::Help, Form::Flag},
    {"-h", Option::Help, Form::Flag},
    {"/?", Option::Help, Form::Flag},
    {"--version", Option::Version, Form::Flag},
};

bool IsWindowsSpelling(const Spelling& spelling) { return spelling.name[0] == '/'; }

// How `argument` is written: its spelling (null for none), the option's name as written,
// and whether a value is attached after "=". A Windows spelling with a value matches its
// bare name too, so that "/DIR" alone is reported as lacking its value.
struct Written {
  const Spelling* spelling = nullptr;
  std::string name;
  bool attached = false;
  std::string value;
};

Written ReadSpelling(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  // Without "=" `equals` is npos, the largest value, and the minimum is then the whole length.
  const std::size_t nameLength = std::min(equals, argument.size());
  for (const Spelling& spelling : kSpellings) {
    // A flag is compared with the whole argument, so "--silent=yes" matches nothing and ends up as
    // an unknown option.
    const std::size_t length = spelling.form == Form::Value ? nameLength : argument.size();
    const bool matches = IsWindowsSpelling(spelling)
                             ? platform::LowerAsciiLetters(argument.substr(0, length)) ==
                                   platform::LowerAsciiLetters(spelling.name)
                             : argument.compare(0, length, spelling.name) == 0;
    if (!matches) continue;
    // For "/dir=C:\X" the length is 4: the name stays "/dir" as typed and the value becomes
    // "C:\X". "--dir=" counts as attached with an empty value, which ReadArguments tells apart
    // from a bare "--dir".
    Written written{&spelling, argument.substr(0, length), length < argument.size(), ""};
    // Only the first "=" separates; "--log=a=b" yields the value "a=b".
    if (written.attached) written.value = argument.substr(length + 1);
    return written;
  }
  return {};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A value that is empty, or that is the next option in any spelling, is missing: "--log
// --silent" or "--log /SILENT" would otherwise write a transcript named after the option.
bool IsMissingValue(const std::string& value) {
  // Only a value standing as its own argument is tested this way. A native path such as "/home/x"
  // passes since it is no spelling in the table, while "/log" does not. A file whose name begins
  // with "--" can still be given in the attached form, "--log=--name".
  return value.empty() || value.compare(0, 2, "--") == 0 || ReadSpelling(value).spelling != nullptr;
}

// Runs at most once for an option, since ReadArguments refuses repeats first. For a flag the value
// is empty and ignored.
void Store(Options& options, Option option, const std::string& value) {
  switch (option) {
    case Option::Silent:
      options.silent = true;
      break;
    case Option::Directory:
      options.directory = value;
      break;
    case Option::Force:
      options.force = true;
      break;
    case Option::Answers:
      options.answersFile = value;
      break;
    case Option::DryRun:
      options.dryRun = true;
      break;
    case Option::Log:
      options.logFile = value;
      break;
    case Option::LogLevel:
      // In any letter case, as the Windows spellings and the answers are.
      options.logLevelName = value;
      // The result is not looked at here: CheckRules looks the kept name up again, so that a wrong
      // level is reported as it was typed and only after the rule that ties it to a log.
      platform::transcript::LevelNamed(platform::LowerAsciiLetters(value), &options.logLevel);
      break;
    case Option::Help:
      options.help = true;
      break;
    case Option::Version:
      options.version = true;
      break;
  }
}

// The rules that tie options together, and what a value must be; empty when they hold.
// `written` holds how each option was spelled, for the message.
std::string CheckRules(const Options& options, const std::string (&written)[kOptionCount],
                       platform::PathStyle style) {
  // Gives the option back as the user typed it: after "/dir=C:\X" without a silent option, the
  // message names "/dir" and not "--dir". Only options that were given may be asked for, as the
  // others have an empty entry.
  const auto spelled = [&written](Option option) {
    return written[static_cast<std::size_t>(option)];
  };
  // The checks run in a fixed order and the first broken rule is the one reported, however the
  // arguments were ordered.
  if (options.silent && options.answersFile) {
    return "options " + spelled(Option::Silent) + " and " + spelled(Option::Answers) +
           " exclude each other";
  }
  if (!options.silent && options.directory) {
    return "option " + spelled(Option::Directory) + " is only allowed with --silent";
  }
  if (!options.silent && options.force) {
    return "option " + spelled(Option::Force) + " is only allowed with --silent";
  }
  if (!options.silent && !options.answersFile && options.dryRun) {
    return "option " + spelled(Option::DryRun) + " is only allowed with --silent or --answers";
  }
  if (options.logLevelName && !options.logFile) {
    return "option " + spelled(Option::LogLevel) + " is only allowed with --log";
  }
  // The null pointer asks only whether the name is known; the level itself was set by Store.
  if (options.logLevelName && !platform::transcript::LevelNamed(
                                  platform::LowerAsciiLetters(*options.logLevelName), nullptr)) {
    return "option " + spelled(Option::LogLevel) + ": " + Quoted(*options.logLevelName) +
           " is no level; use " + platform::transcript::LevelNames();
  }
  // A relative destination would be taken from wherever the run was started, which on
  // Linux lies outside every drive.
  if (options.directory && !platform::IsFullPath(*options.directory, style)) {
    return "option " + spelled(Option::Directory) + ": " + Quoted(*options.directory) +
           " is relative; the destination must be a full Windows path such as C:\\Folder" +
           (style == platform::PathStyle::WindowsOverPosix ? ", or an absolute native path" : "");
  }
  return "";
}

// The arguments in order, up to the first problem.
ParsedCommandLine ReadArguments(const std::vector<std::string>& arguments,
                                platform::PathStyle style) {
  ParsedCommandLine parsed;
  std::string written[kOptionCount];
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const Written option = ReadSpelling(argument);
    if (option.spelling == nullptr) {
      // An empty argument must be excluded before its first character is examined; it is reported
      // as an unexpected argument, ''.
      const bool looksLikeOption = !argument.empty() && (argument[0] == '-' || argument[0] == '/');
      parsed.error =
          (looksLikeOption ? "unknown option " : "unexpected argument ") + Quoted(argument);
      return parsed;
    }
    // All spellings of an option share one entry, so "--log a /LOG=b" is caught as a repeat. A
    // matched name is never empty, which lets the text double as the mark that the option was
    // seen.
    std::string& seen = written[static_cast<std::size_t>(option.spelling->option)];
    if (!seen.empty()) {
      parsed.error = "option " + option.name + " given more than once";
      return parsed;
    }
    seen = option.name;

    std::string value = option.value;
    if (option.spelling->form == Form::Value) {
      const bool windows = IsWindowsSpelling(*option.spelling);
      // Moving `i` on consumes the value, so that the loop does not read it as an option of its
      // own. When the option is the last argument the value stays empty and is refused below.
      if (!option.attached && !windows && i + 1 < arguments.size()) value = arguments[++i];
      // An attached value only has to be non-empty. A Windows spelling without "=" is refused even
      // when another argument follows, and a long spelling must have found a usable next argument.
      if (option.attached ? value.empty() : windows || IsMissingValue(value)) {
        parsed.error = "option " + option.name + " needs a value" +
                       (windows ? " (" + option.name + "=VALUE)" : "");
        return parsed;
      }
    }
    Store(parsed.options, option.spelling->option, value);
  }
  // Help and version lift only the combined rules: "--help --force" is accepted, but "--help
  // --bogus" has already returned with its error.
  if (!parsed.options.help && !parsed.options.version) {
    parsed.error = CheckRules(parsed.options, written, style);
  }
  return parsed;
}

// The log that a command line names once with its value, wherever that stands, or nothing.
std::optional<std::string> LogNamedOnce(const std::vector<std::string>& arguments) {
  // Unlike ReadArguments this goes on past bad arguments: for "--bogus --log run.txt" it still
  // finds "run.txt".
  std::optional<std::string> log;
  int named = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Written option = ReadSpelling(arguments[i]);
    if (option.spelling == nullptr || option.spelling->option != Option::Log) continue;
    // Counted before the value is looked at, so a second mention without a value also makes the
    // choice ambiguous and no log is returned.
    ++named;
    if (option.attached) {
      if (!option.value.empty()) log = option.value;
    } else if (!IsWindowsSpelling(*option.spelling) && i + 1 < arguments.size() &&
               !IsMissingValue(arguments[i + 1])) {
      // The index is not moved on: the value was just found to be no spelling, so reading it again
      // on the next pass cannot add to the count.
      log = arguments[i + 1];
    }
  }
  if (named != 1) return std::nullopt;
  return log;
}

}  // namespace

ParsedCommandLine ParseOptions(const std::vector<std::string>& arguments,
                               platform::PathStyle style) {
  ParsedCommandLine parsed = ReadArguments(arguments, style);
  if (!parsed.error.empty()) {
    // Options read before the problem must not take effect, so all return to their defaults before
    // the log is put back.
    parsed.options = Options{};
    parsed.options.logFile = LogNamedOnce(arguments);
  }
  return parsed;
}

std::vector<std::string> OptionSpellings() {
  std::vector<std::string> names;
  for (const Spelling& spelling : kSpellings) {
    names.push_back(spelling.name);
    // "--dir" is thus followed by "--dir=", while "/DIR" is listed once although it takes its
    // value after "=" as well.
    if (spelling.form == Form::Value && !IsWindowsSpelling(spelling)) {
      names.push_back(spelling.name + std::string("="));
    }
  }
  return names;
}

std::string UsageLine() {
  // Written by hand, as the help text is, so a change to the spelling table must be repeated in
  // both.
  return "usage: tolvanConfigInstaller [--silent [--dir PATH] [--force] | --answers FILE] "
         "[--dry-run] [--log FILE [--log-level LEVEL]] [--help] [--version]";
}

std::string HelpText() {
  return UsageLine() +
         "\n"
         "\n"
         "Without options the installer asks in its window. An option's value may also\n"
         "follow an equals sign (--dir=PATH).\n"
         "\n"
         "  --silent          no window: Yes to the installer question, OK to the proposed\n"
         "                    destination (also /SILENT)\n"
         "  --dir PATH        with --silent: install into PATH, a full path such as\n"
         "                    C:\\Folder (also --dir=PATH, /DIR=PATH)\n"
         "  --force           with --silent: go on when the destination lacks\n"
         "                    tolvanConfiguration.dll\n"
         "  --answers FILE    no window: answer every question from FILE, in order\n"
         "                    (also --answers=FILE)\n"
         "  --dry-run         with --silent or --answers: find and choose the destination,\n"
         "                    then list what would be copied and write nothing\n"
         "                    (also /DRYRUN)\n"
         "  --log FILE        append a transcript of everything shown to FILE, a regular\n"
         "                    file (also --log=FILE, /LOG=FILE)\n"
         "  --log-level LEVEL with --log: audit (what an audit needs: the run, every\n"
         "                    answer, box and file), progress (adds the prompt and the\n"
         "                    copy's status lines) or all, the default, which adds each\n"
         "                    folder searched (also --log-level=LEVEL, /LOGLEVEL=LEVEL)\n"
         "  --help            show this text (also -h, /?)\n"
         "  --version         show the version\n"
         "\n"
         "Exit codes with --silent or --answers: 0 installed, 1 bad command line,\n"
         "2 cancelled, declined or refused, 3 fatal error, 4 installed but some files\n"
         "could not be copied, 5 another installation is under way into the same\n"
         "folder tree (nothing was copied; try again later).\n";
}

const char* ProgramVersion() { return TCI_VERSION; }

std::string VersionText() { return std::string("tolvanConfigInstaller ") + ProgramVersion(); }
