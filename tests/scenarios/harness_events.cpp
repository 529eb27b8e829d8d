// The transcript read as JSON Lines: its events, and the texts scenarios compare them by.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/scenarios/harness_parts.h"
#include "tests/scenarios/scenario_harness.h"

namespace scenario {

// Keeps only lines ended by a line feed: "a\nb" yields just "a", and a file that cannot be opened
// yields an empty list.
std::vector<std::string> CompleteLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // no line feed yet: still being written
    lines.push_back(line);
  }
  return lines;
}

bool Event::Is(const std::string& kind) const { return (*this)["event"] == kind; }

bool Event::Has(const std::string& name) const { return fields.count(name) != 0; }

// A missing field reads as an empty string, so only Has tells it from a field that is present but
// empty.
std::string Event::operator[](const std::string& name) const {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

void PrintTo(const Event& event, std::ostream* out) {
  *out << "{";
  const char* separator = "";
  for (const auto& [name, value] : event.fields) {
    *out << separator << name << "=" << ::testing::PrintToString(value);
    separator = ", ";
  }
  *out << "}";
}

std::optional<Event> ParseEvent(const std::string& line) {
  std::optional<fixtures::TranscriptEvent> fields = fixtures::ParseTranscriptLine(line);
  if (!fields) return std::nullopt;
  return Event{std::move(*fields)};
}

// A backslash already in a name stays, and then looks like a separator.
std::string WithBackslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string WineNameOfNativeFolder(const fs::path& native) {
  return "\\\\?\\unix" + WithBackslashes(native.string());
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size check comes first because the subtraction would wrap on a shorter text and make
  // compare throw.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::string& text, const std::string& head) {
  // No size check is needed here: compare stops at the end of a shorter text, which then differs
  // from `head`.
  return text.compare(0, head.size(), head) == 0;
}

}  // namespace scenario
