// --help, the README's options and the manual page agree with the parser option by option:
// each names every spelling in the parser's table, and no option the parser does not take.
// The documents are read from the source tree, which only the Linux build's tests reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

const std::string kSourceDir = TCI_SOURCE_DIR;

// The README's section on the options, up to the next section; empty when it has none.
std::string ReadmeOptions() {
  const std::string readme = fixtures::ReadWhole(kSourceDir + "/README.md");
  const std::string heading = "\n## Options\n";
  const std::size_t start = readme.find(heading);
  if (start == std::string::npos) return "";
  return readme.substr(start, readme.find("\n## ", start + heading.size()) - start);
}

// The manual page's text as man shows it: roff's escaped hyphens as hyphens, without its
// changes of font.
std::string ManualPage() {
  const std::string roff = fixtures::ReadWhole(kSourceDir + "/docs/tolvanConfigInstaller.1");
  const std::string hyphens = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  return std::regex_replace(hyphens, std::regex(R"(\\f[BIRP])"), "");
}

// Every option `text` names: "--name", "--name=" (before its VALUE), "-n", or a Windows
// spelling "/NAME" (before its "=VALUE") or "/?".
std::set<std::string> OptionsNamed(const std::string& text) {
  static const std::regex option(
      R"((^|[^A-Za-z0-9_])(--[a-z][a-z-]*=|(?:--[a-z][a-z-]*|-[a-z]|/[A-Z]+|/\?)(?![A-Za-z0-9_-])))");
  std::set<std::string> named;
  for (auto found = std::sregex_iterator(text.begin(), text.end(), option);
       found != std::sregex_iterator(); ++found) {
    named.insert((*found)[2]);
  }
  return named;
}

struct Document {
  const char* name;
  std::string (*read)();
};

void PrintTo(const Document& document, std::ostream* out) { *out << document.name; }

class OptionDocument : public testing::TestWithParam<Document> {};

TEST_P(OptionDocument, NamesEveryOptionOfTheParserAndNoOther) {
  const std::string text = GetParam().read();
  ASSERT_FALSE(text.empty()) << GetParam().name << " says nothing about the options";
  const std::vector<std::string> spellings = OptionSpellings();
  const std::set<std::string> named = OptionsNamed(text);
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(named.count(spelling), 1u) << GetParam().name << " does not name " << spelling;
  }
  for (const std::string& option : named) {
    EXPECT_TRUE(std::find(spellings.begin(), spellings.end(), option) != spellings.end())
        << GetParam().name << " names " << option << ", which the program does not take";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, OptionDocument,
                         testing::Values(Document{"Help", [] { return HelpText(); }},
                                         Document{"Readme", ReadmeOptions},
                                         Document{"ManualPage", ManualPage}),
                         [](const testing::TestParamInfo<Document>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace
