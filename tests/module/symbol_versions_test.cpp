// What the Linux program and its window module need of the system's libraries, by symbol
// version, against the floors the README gives a user's machine (glibc, the C++ run time,
// Qt): a change that makes either need a newer version (a newer function of the C++ run
// time, a newer compiler's headers) fails here, naming the symbol; and the README asks for
// no more than they need.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/sandbox_prefix.h"

namespace {

const std::string kSourceDir = TCI_SOURCE_DIR;

// A version as the dynamic loader names it, "GLIBCXX_3.4.29": its family and its numbers;
// no family for one of another form ("GLIBC_PRIVATE").
struct Version {
  std::string family;
  std::vector<unsigned long> numbers;
};

Version Parsed(const std::string& spelled) {
  static const std::regex form(R"(([A-Za-z]+(?:_[A-Za-z]+)*)_([0-9]+(?:\.[0-9]+)*))");
  std::smatch parts;
  if (!std::regex_match(spelled, parts, form)) return {};
  Version version{parts[1], {}};
  std::istringstream numbers(parts[2]);
  for (std::string number; std::getline(numbers, number, '.');) {
    version.numbers.push_back(std::stoul(number));
  }
  return version;
}

// The floor of each family, as the README's section on the Linux program quotes it
// (`GLIBC_2.34`); a family quoted at two versions is named in `twice`.
std::map<std::string, std::string> ReadmeFloors(std::set<std::string>& twice) {
  const std::string readme = fixtures::ReadWhole(kSourceDir + "/README.md");
  const std::string heading = "\n## The Linux program on the media\n";
  const std::size_t start = readme.find(heading);
  if (start == std::string::npos) return {};
  const std::string section =
      readme.substr(start, readme.find("\n## ", start + heading.size()) - start);
  static const std::regex quoted("`([^`\\s]+)`");
  std::map<std::string, std::string> floors;
  for (auto found = std::sregex_iterator(section.begin(), section.end(), quoted);
       found != std::sregex_iterator(); ++found) {
    const std::string spelled = (*found)[1];
    const std::string family = Parsed(spelled).family;
    if (family.empty()) continue;
    if (!floors.emplace(family, spelled).second && floors[family] != spelled) {
      twice.insert(family);
    }
  }
  return floors;
}

struct Need {
  std::string version;  // "GLIBC_2.34"
  std::string symbol;   // as a reader knows it, demangled
};

std::string Demangled(const std::string& symbol) {
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 ? name.get() : symbol;
}

// Every symbol `file` takes from a library at a version, as objdump lists its dynamic
// symbols.
std::vector<Need> NeedsOf(const std::string& file) {
  std::vector<Need> needs;
  std::FILE* listing = popen(("objdump -T '" + file + "'").c_str(), "r");
  if (listing == nullptr) return needs;
  static const std::regex undefined(R"(\*UND\*\s+[0-9a-fA-F]+\s+\(([^)]+)\)\s+(\S+))");
  char line[4096];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::cmatch parts;
    if (std::regex_search(line, parts, undefined)) needs.push_back({parts[1], Demangled(parts[2])});
  }
  pclose(listing);
  return needs;
}

struct Built {
  const char* name;
  const char* file;
};

const Built kBuilt[] = {{"the program", TCI_PROGRAM}, {"its window module", TCI_WINDOW_MODULE}};

TEST(SymbolVersions, NoneIsNewerThanTheReadmeGivesAUsersMachine) {
  std::set<std::string> twice;
  const std::map<std::string, std::string> floors = ReadmeFloors(twice);
  ASSERT_FALSE(floors.empty()) << "README.md quotes no symbol version for the Linux program";
  for (const std::string& family : twice) ADD_FAILURE() << "README.md quotes two " << family;
  for (const Built& built : kBuilt) {
    const std::vector<Need> needs = NeedsOf(built.file);
    ASSERT_FALSE(needs.empty()) << "objdump -T lists no versioned symbol of " << built.file;
    std::set<std::string> told;  // each version once, with the first symbol that needs it
    for (const Need& need : needs) {
      const Version version = Parsed(need.version);
      const auto floor = floors.find(version.family);
      if (floor != floors.end() && version.numbers <= Parsed(floor->second).numbers) continue;
      if (!told.insert(need.version).second) continue;
      ADD_FAILURE() << built.name << " needs " << need.version << " for " << need.symbol
                    << ", beyond what README.md says a user's machine needs ("
                    << (floor == floors.end() ? "no version of that family" : floor->second) << ")";
    }
  }
}

TEST(SymbolVersions, TheReadmeAsksForNoMoreThanTheyNeed) {
  std::set<std::string> twice;
  const std::map<std::string, std::string> floors = ReadmeFloors(twice);
  std::map<std::string, std::string> highest;
  for (const Built& built : kBuilt) {
    for (const Need& need : NeedsOf(built.file)) {
      const Version version = Parsed(need.version);
      std::string& most = highest[version.family];
      if (most.empty() || version.numbers > Parsed(most).numbers) most = need.version;
    }
  }
  for (const auto& [family, stated] : floors) {
    EXPECT_EQ(highest[family], stated)
        << "README.md asks for " << stated << "; the program and its window module need "
        << (highest[family].empty() ? "no " + family : highest[family]);
  }
}

}  // namespace
