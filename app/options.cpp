/*
 * Turns the argument list into an Options value or a single error message. Each argument is looked
 * up in one table of spellings, whose form decides where its value comes from, and the result is
 * stored under the option it stands for. The text the user typed is kept per option, which serves
 * both to detect repeats and to word the messages. Parsing stops at the first error, and the rules
 * between options are checked only after every argument has been read.
 */
#include "app/options.h"

#include <algorithm>
#include <cstddef>

namespace {

// The enumerators' values index the `written` array, so they must stay consecutive from zero.
enum class Option { Silent, Directory, Force, Answers, Log, Help, Version };
// Must equal the number of enumerators above, since it sizes the array they index.
constexpr std::size_t kOptionCount = 7;

// How an option may be written. A value follows as the next argument, or is attached
// after "=" in the Windows spellings, whose names match in any letter case as Windows
// users expect.
enum class Form { Flag, ValueNext, ValueAttached };

struct Spelling {
  const char* name;
  Option option;
  Form form;
};

// Names that start with "/" must be in capitals here: the comparison raises the argument's letters
// but not the table's.
const Spelling kSpellings[] = {
    {"--silent", Option::Silent, Form::Flag},      {"/SILENT", Option::Silent, Form::Flag},
    {"--dir", Option::Directory, Form::ValueNext}, {"/DIR", Option::Directory, Form::ValueAttached},
    {"--force", Option::Force, Form::Flag},        {"--answers", Option::Answers, Form::ValueNext},
    {"--log", Option::Log, Form::ValueNext},       {"/LOG", Option::Log, Form::ValueAttached},
    {"--help", Option::Help, Form::Flag},          {"--version", Option::Version, Form::Flag},
};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares the first `length` characters of `text` with the whole of `name`. For "/dir=C:\x" the
// caller passes 4, so "/dir" matches "/DIR"; for "/DIRS" the loop ends at 4 while the length is 5,
// so the final test rejects it. The bound is checked before `text[i]` is read.
bool EqualsIgnoringAsciiCase(const std::string& text, std::size_t length, const char* name) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i >= length || AsciiUpper(text[i]) != name[i]) return false;
  }
  return i == length;
}

// The spelling `argument` is written in, or null. An attached spelling matches its bare
// name too, so that "/DIR" alone is reported as lacking its value.
const Spelling* FindSpelling(const std::string& argument) {
  for (const Spelling& spelling : kSpellings) {
    const bool windowsSpelling = spelling.name[0] == '/';
    if (!windowsSpelling) {
      if (argument == spelling.name) return &spelling;
      continue;
    }
    // Without an "=", find returns the largest size_t value, so the minimum falls back to the
    // whole argument.
    const std::size_t nameLength = spelling.form == Form::ValueAttached
                                       ? std::min(argument.find('='), argument.size())
                                       : argument.size();
    if (EqualsIgnoringAsciiCase(argument, nameLength, spelling.name)) return &spelling;
  }
  return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A value that is empty, or that is the next option in any spelling, is missing: "--log
// --silent" or "--log /SILENT" would otherwise write a transcript named after the option.
bool IsMissingValue(const std::string& value) {
  // Any value starting with "--" is refused, known option or not, while a "/" value is refused
  // only if it matches a spelling: "--log /tmp/a.log" is accepted, "--log /LOG=x" is not.
  return value.empty() || value.compare(0, 2, "--") == 0 || FindSpelling(value) != nullptr;
}

// `value` is read only for the options that take one; flags arrive with an empty string.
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
    case Option::Log:
      options.logFile = value;
      break;
    case Option::Help:
      options.help = true;
      break;
    case Option::Version:
      options.version = true;
      break;
  }
}

// The rules that tie options together; empty when they hold. `written` holds how each
// option was spelled, for the message.
std::string CheckCombination(const Options& options, const std::string (&written)[kOptionCount]) {
  const auto spelled = [&written](Option option) {
    return written[static_cast<std::size_t>(option)];
  };
  if (options.silent && options.answersFile) {
    return "options " + spelled(Option::Silent) + " and " + spelled(Option::Answers) +
           " exclude each other";
  }
  // Also reached when answers come from a file, so --answers with --dir is reported here as --dir
  // lacking --silent.
  if (!options.silent && options.directory) {
    return "option " + spelled(Option::Directory) + " is only allowed with --silent";
  }
  if (!options.silent && options.force) {
    return "option " + spelled(Option::Force) + " is only allowed with --silent";
  }
  return "";
}

}  // namespace

ParsedCommandLine ParseOptions(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  std::string written[kOptionCount];
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const Spelling* spelling = FindSpelling(argument);
    if (spelling == nullptr) {
      // Picks the wording: "-x" and "/x" are unknown options, while "x" and an empty argument are
      // unexpected arguments. The empty test comes first because the first character is read next.
      const bool looksLikeOption = !argument.empty() && (argument[0] == '-' || argument[0] == '/');
      parsed.error =
          (looksLikeOption ? "unknown option " : "unexpected argument ") + Quoted(argument);
      return parsed;
    }
    // Indexed by option, not by spelling, so "--silent /SILENT" counts as a repeat. A recorded
    // name is never empty, which lets an empty string mean "not seen yet".
    std::string& seen = written[static_cast<std::size_t>(spelling->option)];
    // Drops the attached value but keeps the user's letter case: "/dir=C:\Tools" is reported as
    // "/dir".
    const std::string name =
        spelling->form == Form::ValueAttached ? argument.substr(0, argument.find('=')) : argument;
    if (!seen.empty()) {
      parsed.error = "option " + name + " given more than once";
      return parsed;
    }
    seen = name;

    std::string value;
    if (spelling->form == Form::ValueNext) {
      // When the option is the last argument, `value` stays empty and is reported as missing just
      // below.
      if (i + 1 < arguments.size()) value = arguments[i + 1];
      if (IsMissingValue(value)) {
        parsed.error = "option " + name + " needs a value";
        return parsed;
      }
      // Steps over the value so that the loop does not parse it as an argument of its own.
      ++i;
    } else if (spelling->form == Form::ValueAttached) {
      const std::size_t equals = argument.find('=');
      // Splits at the first "=" only, so "/LOG=a=b" yields "a=b".
      if (equals != std::string::npos) value = argument.substr(equals + 1);
      // Emptiness is the only test here: an attached value cannot be mistaken for the next option.
      if (value.empty()) {
        parsed.error = "option " + name + " needs a value (" + name + "=VALUE)";
        return parsed;
      }
    }
    Store(parsed.options, spelling->option, value);
  }
  // Only the combination rules are waived; "--help --bogus" has already returned with its error.
  if (!parsed.options.help && !parsed.options.version) {
    parsed.error = CheckCombination(parsed.options, written);
  }
  return parsed;
}

std::vector<std::string> OptionSpellings() {
  std::vector<std::string> names;
  for (const Spelling& spelling : kSpellings) names.push_back(spelling.name);
  return names;
}

// Returned without a line end, which HelpText and the caller that reports errors each add
// themselves.
std::string UsageLine() {
  return "usage: tolvanConfigInstaller [--silent [--dir PATH] [--force] | --answers FILE] "
         "[--log FILE] [--help] [--version]";
}

std::string HelpText() {
  return UsageLine() +
         "\n"
         "\n"
         "Without options the installer asks in its window.\n"
         "\n"
         "  --silent          no window: Yes to the installer question, OK to the proposed\n"
         "                    destination (also /SILENT)\n"
         "  --dir PATH        with --silent: install into PATH (also /DIR=PATH)\n"
         "  --force           with --silent: go on when the destination lacks\n"
         "                    tolvanConfiguration.dll\n"
         "  --answers FILE    no window: answer every question from FILE, in order\n"
         "  --log FILE        append a transcript of everything shown to FILE (also /LOG=FILE)\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "Exit codes with --silent or --answers: 0 installed, 1 bad command line,\n"
         "2 cancelled, declined or refused, 3 fatal error, 4 installed but some files\n"
         "could not be copied.\n";
}

std::string VersionText() { return std::string("tolvanConfigInstaller ") + TCI_VERSION; }
