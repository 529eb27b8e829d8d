// A resource script read into its resources, for the build-time tools and the tests that
// hold the generated tables to the script. Only the subset our script uses is understood:
// LANGUAGE; DIALOGEX and DIALOG with STYLE, EXSTYLE, CAPTION, FONT and the controls
// DEFPUSHBUTTON, PUSHBUTTON, LTEXT, EDITTEXT, ICON and CONTROL (classes Static, Button,
// Edit); STRINGTABLE; ICON; VERSIONINFO; and manifests (type RT_MANIFEST). Styles are
// stored as the resource compiler stores them, its implied bits included.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "res/dialog_templates.h"

namespace rc {

struct Control {
  int id;  // -1 for a control without an id
  resources::ControlKind kind;
  std::string text;
  unsigned iconId;          // the icon resource an icon control names; 0 otherwise
  int x, y, width, height;  // dialog units; an ICON statement's size is 0 by 0 (the icon's)
  std::uint32_t style;
  int line;  // where the control stands in the script
};

struct Dialog {
  unsigned id;
  std::string caption;
  int x, y, width, height;
  std::string fontName;  // empty without a FONT statement
  int fontPointSize;
  std::uint32_t style;
  std::uint32_t exStyle;
  std::vector<Control> controls;
};

struct StringEntry {
  unsigned id;
  std::string text;
};

// A resource whose content is a file the script names: an icon group, a manifest. The file
// is looked up as the resource compiler looks it up: in the script's folder, then in the
// folders it is given.
struct FileResource {
  unsigned id;
  std::string file;  // as the script names it
};

struct StringBlock {
  std::string name;  // language and code page, "040904e4"
  std::vector<std::pair<std::string, std::string>> values;
};

struct VersionInfo {
  unsigned id;
  std::array<unsigned, 4> fileVersion;
  std::array<unsigned, 4> productVersion;
  std::uint32_t fileFlagsMask, fileFlags, fileOs, fileType, fileSubtype;
  std::vector<StringBlock> stringBlocks;
  std::vector<std::pair<unsigned, unsigned>> translations;  // language, code page
};

struct Script {
  unsigned language = 0;  // as LANGUAGE gives it: primary | sub << 10; 0 without one
  std::vector<Dialog> dialogs;
  std::vector<StringEntry> strings;
  std::vector<FileResource> icons;
  std::vector<FileResource> manifests;
  std::optional<VersionInfo> version;
};

// A script, or why it could not be read: "file:line: message".
struct ParseResult {
  std::optional<Script> script;
  std::string error;
};

// Reads the script at `path` with the files it includes.
ParseResult ParseScriptFile(const std::string& path);

// Reads `text` as the script `file`, whose includes are looked up in `folder`.
ParseResult ParseScriptText(const std::string& text, const std::string& file,
                            const std::string& folder);

// The path of `file`, named by the script at `scriptPath`: in the script's folder, else in
// the first of `folders` that holds it; empty when none does.
std::string LocateFile(const std::string& scriptPath, const std::string& file,
                       const std::vector<std::string>& folders);

}  // namespace rc
