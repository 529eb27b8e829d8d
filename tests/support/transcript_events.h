// Reads a transcript back: each line a flat JSON object of texts and numbers, as the
// platform layer writes them, into a map from field name to value (numbers as written).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace support_tests {

using TranscriptEvent = std::map<std::string, std::string>;

namespace detail {

inline void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The JSON string that starts at line[at] (its opening quote); `at` ends past it.
inline std::string ReadString(const std::string& line, std::size_t& at) {
  std::string value;
  ++at;
  while (at < line.size() && line[at] != '"') {
    if (line[at] != '\\') {
      value += line[at++];
      continue;
    }
    const char escaped = line[at + 1];
    at += 2;
    switch (escaped) {
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case 'u':
        AppendUtf8(value, std::strtoul(line.substr(at, 4).c_str(), nullptr, 16));
        at += 4;
        break;
      default:
        value += escaped;
    }
  }
  ++at;
  return value;
}

inline TranscriptEvent ParseLine(const std::string& line) {
  TranscriptEvent event;
  std::size_t at = line.find('"');
  while (at != std::string::npos && at < line.size()) {
    const std::string name = ReadString(line, at);
    ++at;  // the colon
    std::string value;
    if (line[at] == '"') {
      value = ReadString(line, at);
    } else {
      const std::size_t end = line.find_first_of(",}", at);
      value = line.substr(at, end - at);
      at = end;
    }
    event[name] = value;
    at = line.find('"', at);
  }
  return event;
}

}  // namespace detail

inline std::vector<TranscriptEvent> ReadTranscript(const std::filesystem::path& path) {
  std::vector<TranscriptEvent> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    events.push_back(detail::ParseLine(line));
  }
  return events;
}

}  // namespace support_tests
