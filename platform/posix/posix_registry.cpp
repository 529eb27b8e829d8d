// POSIX backend: the prefix's system.reg, read once, and the string values of its keys.
#include <optional>
#include <sstream>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

std::optional<std::string> systemRegistry;

// A quoted registry string starting at `at` (on its opening quote), unescaped; `at` ends
// after the closing quote. Nothing when the text holds no whole quoted string there.
std::optional<std::string> QuotedString(std::string_view line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size(); ++at) {
    if (line[at] == '"') {
      ++at;
      return text;
    }
    if (line[at] == '\\' && at + 1 < line.size()) ++at;
    text += line[at];
  }
  return std::nullopt;
}

}  // namespace

const std::string& posixSystemRegistry() {
  if (!systemRegistry) {
    systemRegistry = posixPrefix().empty()
                         ? std::string()
                         : posixSettingsFileOrNothing(posixPrefix() + "/system.reg", "system.reg");
  }
  return *systemRegistry;
}

// A key's line is "[name]" with Wine's time stamp after it; keys match in any letter case,
// as the registry's do. Lines of other shapes are passed over.
std::vector<RegistryString> posixRegistryStrings(std::string_view registry, std::string_view key) {
  std::vector<RegistryString> strings;
  bool inKey = false;
  std::istringstream lines{std::string(registry)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      const std::size_t end = line.rfind(']');
      inKey =
          end != std::string::npos && SameInAnyCase(std::string_view(line).substr(1, end - 1), key);
      continue;
    }
    if (!inKey) continue;
    std::size_t at = 0;
    std::optional<std::string> name = QuotedString(line, at);
    if (!name || at >= line.size() || line[at] != '=') continue;
    ++at;
    std::optional<std::string> value = QuotedString(line, at);
    if (value) strings.push_back({std::move(*name), std::move(*value)});
  }
  return strings;
}

void posixForgetSystemRegistry() { systemRegistry.reset(); }

}  // namespace platform
