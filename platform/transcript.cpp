// The transcript file: one JSON object a line, each written and flushed as its event
// happens, so that a run that ends abruptly still leaves everything before its end.
#include "platform/transcript.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system.h"

namespace platform::transcript {
namespace {

std::FILE* logFile = nullptr;
// A log that cannot be written is said so once, not once a line.
bool writeFailureReported = false;

// A line under construction: the event's name first, then its fields in order.
class Line {
 public:
  explicit Line(const char* event) : text_("{\"event\":" + Quote(event)) {}

  Line& Text(const char* name, const std::string& value) {
    text_ += ",\"" + std::string(name) + "\":" + Quote(value);
    return *this;
  }

  Line& Number(const char* name, long long value) {
    text_ += ",\"" + std::string(name) + "\":" + std::to_string(value);
    return *this;
  }

  void Write() {
    if (logFile == nullptr) return;
    text_ += "}\n";
    const bool written = std::fputs(text_.c_str(), logFile) >= 0 && std::fflush(logFile) == 0;
    if (!written && !writeFailureReported) {
      writeFailureReported = true;
      std::fprintf(stderr, "tolvanConfigInstaller: cannot write the log: %s\n",
                   std::strerror(errno));
    }
  }

 private:
  std::string text_;
};

struct Sequence {
  std::size_t length;
  bool valid;
};

// The UTF-8 sequence that starts at `at`: its length when well formed, else the length of
// its longest well-formed beginning (at least 1), which becomes one U+FFFD.
Sequence NextSequence(const std::string& text, std::size_t at) {
  const unsigned lead = static_cast<unsigned char>(text[at]);
  std::size_t continuations = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead < 0x80) {
    return {1, true};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {1, false};
  }
  std::size_t length = 1;
  while (length <= continuations) {
    if (at + length >= text.size()) return {length, false};
    const unsigned next = static_cast<unsigned char>(text[at + length]);
    if (next < low || next > high) return {length, false};
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  return {length, true};
}

void AppendAscii(std::string& out, char character) {
  switch (character) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(character) < 0x20) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(character));
        out += escape;
      } else {
        out += character;
      }
  }
}

}  // namespace

bool Open(const std::string& path) {
  // Through the platform, so that a Windows path names the same file as it does for the core.
  std::FILE* file = platform::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  Close();
  logFile = file;
  writeFailureReported = false;
  return true;
}

void Close() {
  if (logFile == nullptr) return;
  platform::fclose(logFile);
  logFile = nullptr;
}

void Prompt(const std::string& text) { Line("prompt").Text("text", text).Write(); }

void Status(const std::string& text) { Line("status").Text("text", text).Write(); }

void Message(const std::string& caption, const std::string& text, UINT style,
             const std::string& answer) {
  Line("message")
      .Text("caption", caption)
      .Text("text", text)
      .Number("style", style)
      .Text("answer", answer)
      .Write();
}

void Dialog(const DialogEnd& end) {
  Line line("dialog");
  line.Text("name", end.name).Text("answer", end.answer);
  if (end.destination) {
    line.Text("label", end.label).Text("proposed", end.proposed);
    if (end.hasAccepted) line.Text("accepted", end.accepted);
  }
  line.Write();
}

void CopyFailed(const char* source, const char* target, const std::string& error) {
  Line("copy-failed")
      .Text("source", source == nullptr ? std::string() : SystemTextToUtf8(source))
      .Text("target", target == nullptr ? std::string() : SystemTextToUtf8(target))
      .Text("error", error)
      .Write();
}

void Exit(int code) { Line("exit").Number("code", code).Write(); }

std::string Quote(const std::string& text) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < text.size()) {
    const Sequence sequence = NextSequence(text, at);
    if (!sequence.valid) {
      out += "\xEF\xBF\xBD";
    } else if (sequence.length > 1) {
      out.append(text, at, sequence.length);
    } else {
      AppendAscii(out, text[at]);
    }
    at += sequence.length;
  }
  out += '"';
  return out;
}

}  // namespace platform::transcript
