// A resource script read into its resources: a recursive-descent parser over the tokens
// of rc_lexer, with the implied style bits of the resource compiler (windres).
#include "res/tools/rc_script.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <utility>

#include "res/tools/file_io.h"
#include "res/tools/rc_lexer.h"
#include "res/tools/win32_names.h"

namespace rc {
namespace {

using resources::ControlKind;

// What a dialog without STYLE gets, and what every control gets.
constexpr std::uint32_t kDialogDefaultStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
// Where a control's style is written, these bits are only the starting value, so NOT WS_VISIBLE
// can clear one of them.
constexpr std::uint32_t kChildStyle = WS_CHILD | WS_VISIBLE;
// Resource numbers and control ids are 16-bit values in the Win32 resource formats.
constexpr std::int64_t kLargestResourceNumber = 0xFFFF;

// Ignores case, as Windows does for window class names: "STATIC" matches "Static". The form of
// std::equal with both ends also makes texts of different length unequal.
bool SameLetters(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Walks the token list once, from front to back, with at_ as its only position. Each rule is a
// method that starts at the current token and leaves at_ behind the last one it used. The list is
// not changed after construction, so a reference from Peek or Next stays valid while parsing goes
// on; many methods keep one to say where a fault stands. A fault is thrown as ScriptError and ends
// the parse, as there is no recovery.
class Parser {
 public:
  Parser(std::vector<Token> tokens, std::string file)
      : tokens_(std::move(tokens)), file_(std::move(file)) {}

  // Statement either moves past at least one token or throws, so the loop ends. No tokens at all
  // give an empty script.
  Script Parse() {
    Script script;
    while (at_ < tokens_.size()) Statement(script);
    return script;
  }

 private:
  // The place comes from the token, so a fault in an included file is reported with that file's
  // name and line.
  [[noreturn]] void Fail(const Token& where, const std::string& message) const {
    throw ScriptError(where.file, where.line, message);
  }

  // Throws at the end of the tokens, naming the position of the last one. This is what stops the
  // loops that wait for BEGIN or END when a script breaks off early.
  const Token& Peek() const {
    if (at_ >= tokens_.size()) {
      if (tokens_.empty()) throw ScriptError(file_, 1, "unexpected end of the script");
      Fail(tokens_.back(), "unexpected end of the script");
    }
    return tokens_[at_];
  }

  const Token& Next() {
    const Token& token = Peek();
    ++at_;
    return token;
  }

  // Unlike Peek, gives false at the end of the tokens. The comparison respects case, and a quoted
  // "END" does not match because its kind is String.
  bool PeekWord(const char* word) const {
    return at_ < tokens_.size() && tokens_[at_].kind == TokenKind::Identifier &&
           tokens_[at_].text == word;
  }

  bool PeekMark(char mark) const {
    return at_ < tokens_.size() && tokens_[at_].kind == TokenKind::Punctuation &&
           tokens_[at_].text[0] == mark;
  }

  // Takes `mark` if it comes next.
  bool Accept(char mark) {
    if (!PeekMark(mark)) return false;
    ++at_;
    return true;
  }

  static std::string Describe(const Token& token) {
    return token.kind == TokenKind::String ? "string \"" + token.text + "\""
                                           : "'" + token.text + "'";
  }

  // `after` is what was read before the mark, for the message. If no token is left, Peek throws
  // its own error first.
  void Expect(char mark, const std::string& after) {
    if (Accept(mark)) return;
    Fail(Peek(),
         std::string("expected '") + mark + "' after " + after + ", found " + Describe(Peek()));
  }

  void ExpectWord(const char* word) {
    if (PeekWord(word)) {
      ++at_;
      return;
    }
    Fail(Peek(), std::string("expected ") + word + ", found " + Describe(Peek()));
  }

  // The position moves only after the kind is checked.
  std::string ExpectString(const std::string& what) {
    const Token& token = Peek();
    if (token.kind != TokenKind::String) Fail(token, "expected " + what + " as a quoted string");
    ++at_;
    return token.text;
  }

  std::string ExpectFileName(const std::string& what) {
    // Kept from before the name is read, so that the message points at the name and not at what
    // follows it.
    const Token& token = Peek();
    std::string name = ExpectString(what);
    if (!IsFileName(name)) Fail(token, what + " holds a control character");
    return name;
  }

  // A number, a known name, or a parenthesised expression, with unary minus and
  // complement.
  std::int64_t Term() {
    const Token& token = Next();
    if (token.kind == TokenKind::Number) return token.number;
    if (token.kind == TokenKind::Identifier) {
      const std::optional<std::int64_t> value = Win32Value(token.text);
      if (!value) Fail(token, "unknown name '" + token.text + "'");
      return *value;
    }
    if (token.kind == TokenKind::Punctuation) {
      switch (token.text[0]) {
        case '-':
          // The sign and the complement take just the next term, so -1 + 3 is 2. Both work on 64
          // bits: ~0 is -1 here, and becomes 0xFFFFFFFF when Style narrows it.
          return -Term();
        case '~':
          return ~Term();
        case '(': {
          const std::int64_t value = Expression();
          Expect(')', "an expression");
          return value;
        }
        default:
          break;
      }
    }
    Fail(token, "expected a number, found " + Describe(token));
  }

  // Terms joined by | or +.
  std::int64_t Expression() {
    std::int64_t value = Term();
    for (;;) {
      if (Accept('|')) {
        value |= Term();
      } else if (Accept('+')) {
        value += Term();
      } else {
        // Any other token is left for the caller. That includes a minus, which is only a sign in
        // front of a term: 10 - 2 ends here with 10.
        return value;
      }
    }
  }

  // An expression within [lowest, highest], `what` naming it in the message.
  std::int64_t Bounded(const std::string& what, std::int64_t lowest, std::int64_t highest) {
    // The first token of the expression, fetched before Expression moves past it.
    const Token& where = Peek();
    const std::int64_t value = Expression();
    if (value < lowest || value > highest) {
      Fail(where, what + " " + std::to_string(value) + " is out of range");
    }
    return value;
  }

  // The range is that of a signed 16-bit number, the size a dialog template has for positions and
  // extents.
  int Coordinate(const std::string& what) {
    return static_cast<int>(Bounded(what, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max()));
  }

  // An id of -1 marks a control that needs no id of its own; ParseDialog lets it repeat.
  int ControlId() { return static_cast<int>(Bounded("control id", -1, kLargestResourceNumber)); }

  unsigned ResourceNumber(const std::string& what) {
    return static_cast<unsigned>(Bounded(what, 1, kLargestResourceNumber));
  }

  // Style terms joined by |: each sets its bits in `value`, or, after NOT, clears them.
  std::uint32_t Style(std::uint32_t value) {
    do {
      const bool clear = PeekWord("NOT");
      if (clear) ++at_;
      const auto bits = static_cast<std::uint32_t>(Term());
      value = clear ? value & ~bits : value | bits;
    } while (Accept('|'));
    return value;
  }

  // The style after a comma if one follows; `base` otherwise.
  std::uint32_t OptionalStyle(std::uint32_t base, std::uint32_t withoutStyle) {
    // Without a comma the result is `withoutStyle`, and `base` serves only as the start of a
    // written style. The two differ for LTEXT alone; the other callers pass the same value twice.
    return Accept(',') ? Style(base) : withoutStyle;
  }

  void Statement(Script& script) {
    if (PeekWord("LANGUAGE")) return Language(script);
    if (PeekWord("STRINGTABLE")) return StringTable(script);
    const Token& start = Peek();
    // Caught here so that a misspelt statement is reported as such. A name that Win32Value knows
    // goes on and is read as the resource number.
    if (start.kind == TokenKind::Identifier && !Win32Value(start.text)) {
      Fail(start, "unknown statement '" + start.text + "'");
    }
    const unsigned id = ResourceNumber("resource number");
    // Remembered for the messages below, which are raised after the parser has moved on.
    const Token& type = Peek();
    if (PeekWord("DIALOGEX") || PeekWord("DIALOG")) {
      ++at_;
      Dialog dialog = ParseDialog(id);
      if (FindById(script.dialogs, id))
        Fail(type, "dialog " + std::to_string(id) + " is defined twice");
      script.dialogs.push_back(std::move(dialog));
    } else if (PeekWord("ICON")) {
      ++at_;
      if (FindById(script.icons, id))
        Fail(type, "icon " + std::to_string(id) + " is defined twice");
      script.icons.push_back({id, ExpectFileName("the icon's file")});
    } else if (PeekWord("VERSIONINFO")) {
      ++at_;
      if (script.version) Fail(type, "a second VERSIONINFO");
      script.version = ParseVersion(id);
    } else if (type.kind == TokenKind::Identifier && !Win32Value(type.text)) {
      Fail(type, "unsupported resource type '" + type.text + "'");
    } else {
      // The type may also be given by value: 1 24 "app.manifest" is a manifest, as RT_MANIFEST is
      // 24.
      const std::int64_t number = Expression();
      if (number != RT_MANIFEST) {
        Fail(type, "unsupported resource type " + std::to_string(number));
      }
      if (FindById(script.manifests, id)) {
        Fail(type, "manifest " + std::to_string(id) + " is defined twice");
      }
      script.manifests.push_back({id, ExpectFileName("the manifest's file")});
    }
  }

  // Called with one kind of resource at a time, so a dialog and an icon may share a number while
  // two dialogs may not.
  template <typename Resource>
  static bool FindById(const std::vector<Resource>& resources, unsigned id) {
    return std::any_of(resources.begin(), resources.end(),
                       [id](const Resource& resource) { return resource.id == id; });
  }

  // One language for the whole script, given before its first resource.
  void Language(Script& script) {
    const Token& statement = Next();
    // Zero means that no language has been given; the primary language read below is at least 1,
    // so a stored value is never zero.
    if (script.language != 0) Fail(statement, "a second LANGUAGE");
    if (!script.dialogs.empty() || !script.strings.empty() || !script.icons.empty() ||
        !script.manifests.empty() || script.version) {
      Fail(statement, "LANGUAGE must come before the resources");
    }
    const std::int64_t primary = Bounded("primary language", 1, 0x3FF);
    Expect(',', "the primary language");
    const std::int64_t sub = Bounded("sub-language", 0, 0x3F);
    // The primary language fills the low 10 bits and the sub-language the 6 above them; the shift
    // binds tighter than the |. For 9, 1 this is 9 | 1024 = 1033 (0x409).
    script.language = static_cast<unsigned>(primary | sub << 10);
  }

  void StringTable(Script& script) {
    // Steps over STRINGTABLE, which Statement has only looked at.
    ++at_;
    ExpectWord("BEGIN");
    while (!PeekWord("END")) {
      const Token& where = Peek();
      const auto id = static_cast<unsigned>(Bounded("string number", 0, kLargestResourceNumber));
      // The comma between number and text may be left out, so the result is not checked.
      Accept(',');
      std::string text = ExpectString("the text of string " + std::to_string(id));
      // Compared with the strings of the whole script, not just of this table.
      if (FindById(script.strings, id))
        Fail(where, "string " + std::to_string(id) + " is defined twice");
      script.strings.push_back({id, std::move(text)});
    }
    ++at_;
  }

  Dialog ParseDialog(unsigned id) {
    Dialog dialog{id, "", 0, 0, 0, 0, "", 0, 0, 0, {}};
    Rectangle(dialog, "the dialog's");
    // Empty until a STYLE is read, which keeps STYLE 0 apart from no STYLE at all: only the latter
    // gets the default.
    std::optional<std::uint32_t> style;
    bool hasCaption = false;
    while (!PeekWord("BEGIN")) {
      const Token& statement = Next();
      if (statement.kind == TokenKind::Identifier && statement.text == "STYLE") {
        style = Style(0);
      } else if (statement.kind == TokenKind::Identifier && statement.text == "EXSTYLE") {
        dialog.exStyle = Style(0);
      } else if (statement.kind == TokenKind::Identifier && statement.text == "CAPTION") {
        dialog.caption = ExpectString("the caption");
        hasCaption = true;
      } else if (statement.kind == TokenKind::Identifier && statement.text == "FONT") {
        dialog.fontPointSize = static_cast<int>(Bounded("point size", 1, 0xFFFF));
        Expect(',', "the point size");
        dialog.fontName = ExpectString("the font's name");
        // An empty name would look like a missing FONT when the style is put together below, and
        // DS_SETFONT would be lost.
        if (dialog.fontName.empty()) Fail(statement, "the font's name is empty");
      } else {
        Fail(statement, "unknown dialog statement " + Describe(statement));
      }
    }
    // As the resource compiler does: STYLE replaces the default, CAPTION and FONT add
    // their bits whatever the order.
    dialog.style = style.value_or(kDialogDefaultStyle) | (hasCaption ? WS_CAPTION : 0) |
                   (dialog.fontName.empty() ? 0 : DS_SETFONT);
    // Steps over the BEGIN that ended the loop.
    ++at_;
    while (!PeekWord("END")) {
      Control control = ParseControl();
      // Any number of controls may have -1; other ids must be unique within the dialog, though
      // another dialog may use them again.
      const bool taken = control.id != -1 &&
                         std::any_of(dialog.controls.begin(), dialog.controls.end(),
                                     [&](const Control& other) { return other.id == control.id; });
      if (taken) {
        throw ScriptError(file_, control.line,
                          "control " + std::to_string(control.id) + " appears twice in dialog " +
                              std::to_string(id));
      }
      dialog.controls.push_back(std::move(control));
    }
    ++at_;
    return dialog;
  }

  // What follows a control's text: ", id, x, y, width, height".
  void CommaIdAndRectangle(Control& control) {
    Expect(',', "the control's text");
    IdAndRectangle(control);
  }

  // "id, x, y, width, height".
  void IdAndRectangle(Control& control) {
    control.id = ControlId();
    Expect(',', "the control id");
    Rectangle(control, "the control's");
  }

  // "x, y, width, height" of a dialog or a control; `whose` names it in errors.
  template <typename Shape>
  void Rectangle(Shape& shape, const std::string& whose) {
    // Serves both Dialog and Control through their like-named fields. It stops right behind the
    // height, so that the caller can see whether a comma and a style follow.
    shape.x = Coordinate("x");
    Expect(',', whose + " x");
    shape.y = Coordinate("y");
    Expect(',', whose + " y");
    shape.width = Coordinate("width");
    Expect(',', whose + " width");
    shape.height = Coordinate("height");
  }

  // Default styles as the resource compiler gives them: a style that is written is added
  // to the statement's base, which for LTEXT leaves out the WS_GROUP of its default.
  Control ParseControl() {
    const Token& statement = Next();
    // These are the values for whatever a statement does not set. LTEXT relies on the kind Text,
    // and ICON on a width and height of 0.
    Control control{-1, ControlKind::Text, "", 0, 0, 0, 0, 0, 0, statement.line};
    const auto isWord = [&](const char* word) {
      return statement.kind == TokenKind::Identifier && statement.text == word;
    };
    if (isWord("DEFPUSHBUTTON") || isWord("PUSHBUTTON")) {
      const bool isDefault = isWord("DEFPUSHBUTTON");
      control.kind = isDefault ? ControlKind::DefaultButton : ControlKind::Button;
      control.text = ExpectString("the button's text");
      CommaIdAndRectangle(control);
      const std::uint32_t base =
          (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | kChildStyle;
      control.style = OptionalStyle(base, base);
    } else if (isWord("LTEXT")) {
      control.text = ExpectString("the text");
      CommaIdAndRectangle(control);
      control.style = OptionalStyle(SS_LEFT | kChildStyle, SS_LEFT | WS_GROUP | kChildStyle);
    } else if (isWord("EDITTEXT")) {
      control.kind = ControlKind::Edit;
      IdAndRectangle(control);
      const std::uint32_t base = ES_LEFT | WS_BORDER | WS_TABSTOP | kChildStyle;
      control.style = OptionalStyle(base, base);
    } else if (isWord("ICON")) {
      control.kind = ControlKind::Icon;
      // Here a resource number stands where other statements have a text, and the control's text
      // stays empty.
      control.iconId = ResourceNumber("icon number");
      Expect(',', "the icon number");
      control.id = ControlId();
      Expect(',', "the control id");
      control.x = Coordinate("x");
      Expect(',', "the control's x");
      control.y = Coordinate("y");
      if (PeekMark(',')) {
        Fail(Peek(),
             "an ICON control takes its size from the icon; CONTROL with SS_ICON gives one");
      }
      control.style = SS_ICON | kChildStyle;
    } else if (isWord("CONTROL")) {
      ParseGenericControl(control);
    } else {
      Fail(statement, "unknown control statement " + Describe(statement));
    }
    return control;
  }

  // CONTROL text, id, class, style, x, y, width, height; an icon control names its icon by
  // number in place of the text.
  void ParseGenericControl(Control& control) {
    // Whether a text or a number belongs here depends on the class and style, which come later.
    // Either form is read now and judged at the end of the method.
    const Token& textToken = Peek();
    const bool textIsString = textToken.kind == TokenKind::String;
    std::int64_t iconNumber = 0;
    if (textIsString) {
      control.text = Next().text;
    } else {
      iconNumber = Expression();
    }
    Expect(',', "the control's text");
    control.id = ControlId();
    Expect(',', "the control id");
    const Token& classToken = Peek();
    const std::string className = ExpectString("the control's class");
    Expect(',', "the control's class");
    // Required here, unlike the trailing style of the other statements, and it starts from the
    // child bits in the same way.
    control.style = Style(kChildStyle);
    Expect(',', "the control's style");
    Rectangle(control, "the control's");
    if (SameLetters(className, "Static")) {
      // The low bits of a static style are one number and not separate flags, so they are masked
      // and compared whole. SS_ICON is 3, and a plain bit test would also match SS_CENTER, which
      // is 1.
      const bool isIcon = (control.style & SS_TYPEMASK) == SS_ICON;
      control.kind = isIcon ? ControlKind::Icon : ControlKind::Text;
    } else if (SameLetters(className, "Button")) {
      // Masked for the same reason. BS_PUSHBUTTON is 0 and BS_DEFPUSHBUTTON is 1; a type such as
      // BS_AUTOCHECKBOX, which is 3, is refused.
      const std::uint32_t type = control.style & BS_TYPEMASK;
      if (type != BS_DEFPUSHBUTTON && type != BS_PUSHBUTTON) {
        Fail(classToken, "unsupported button style " + std::to_string(type));
      }
      control.kind = type == BS_DEFPUSHBUTTON ? ControlKind::DefaultButton : ControlKind::Button;
    } else if (SameLetters(className, "Edit")) {
      control.kind = ControlKind::Edit;
    } else {
      Fail(classToken, "unsupported control class \"" + className + "\"");
    }
    if (control.kind == ControlKind::Icon) {
      if (textIsString) Fail(textToken, "an icon control names its icon by number");
      // The number was read without limits above, so it is checked before the cast could cut it
      // down to a valid-looking one.
      if (iconNumber < 1 || iconNumber > kLargestResourceNumber) {
        Fail(textToken, "icon number " + std::to_string(iconNumber) + " is out of range");
      }
      control.iconId = static_cast<unsigned>(iconNumber);
    } else if (!textIsString) {
      Fail(textToken, "the text of a control must be a quoted string");
    }
  }

  std::array<unsigned, 4> FourPartVersion(const Token& statement) {
    std::array<unsigned, 4> parts{};
    for (std::size_t part = 0; part < parts.size(); ++part) {
      // Exactly four parts: 1,2,3 fails here, while a fifth is left over and the loop in
      // ParseVersion rejects its comma as an unknown statement.
      if (part > 0 && !Accept(',')) Fail(statement, statement.text + " needs four numbers");
      parts[part] = static_cast<unsigned>(Bounded("version part", 0, 0xFFFF));
    }
    return parts;
  }

  // The bounds make the cast lossless and turn away negative values.
  std::uint32_t Flags() { return static_cast<std::uint32_t>(Bounded("value", 0, 0xFFFFFFFF)); }

  VersionInfo ParseVersion(unsigned id) {
    VersionInfo version{id, {}, {}, 0, 0, 0, 0, 0, {}, {}};
    // The fixed statements may come in any order before BEGIN. One that is left out keeps its
    // zero, and one that is repeated overwrites the earlier value.
    while (!PeekWord("BEGIN")) {
      const Token& statement = Next();
      // Empty for a token that is not a name, so that it falls through to the error below.
      const std::string word = statement.kind == TokenKind::Identifier ? statement.text : "";
      if (word == "FILEVERSION") {
        version.fileVersion = FourPartVersion(statement);
      } else if (word == "PRODUCTVERSION") {
        version.productVersion = FourPartVersion(statement);
      } else if (word == "FILEFLAGSMASK") {
        version.fileFlagsMask = Flags();
      } else if (word == "FILEFLAGS") {
        version.fileFlags = Flags();
      } else if (word == "FILEOS") {
        version.fileOs = Flags();
      } else if (word == "FILETYPE") {
        version.fileType = Flags();
      } else if (word == "FILESUBTYPE") {
        version.fileSubtype = Flags();
      } else {
        Fail(statement, "unknown VERSIONINFO statement " + Describe(statement));
      }
    }
    ++at_;
    while (!PeekWord("END")) {
      ExpectWord("BLOCK");
      const Token& nameToken = Peek();
      const std::string name = ExpectString("the block's name");
      ExpectWord("BEGIN");
      // Both methods start behind the block's BEGIN and take its END themselves, so the loop goes
      // on with the next BLOCK or the closing END.
      if (name == "StringFileInfo") {
        StringFileInfo(version);
      } else if (name == "VarFileInfo") {
        VarFileInfo(version);
      } else {
        Fail(nameToken, "unknown version block \"" + name + "\"");
      }
    }
    ++at_;
    return version;
  }

  // Two levels: the outer loop reads one block for each language and code page, the inner one its
  // name and value pairs. Pairs are kept in script order, and a repeated name is kept as well.
  void StringFileInfo(VersionInfo& version) {
    while (!PeekWord("END")) {
      ExpectWord("BLOCK");
      StringBlock block{ExpectString("the string block's language and code page"), {}};
      ExpectWord("BEGIN");
      while (!PeekWord("END")) {
        ExpectWord("VALUE");
        std::string key = ExpectString("the value's name");
        Expect(',', "the value's name");
        block.values.emplace_back(std::move(key), ExpectString("the value"));
      }
      ++at_;
      version.stringBlocks.push_back(std::move(block));
    }
    ++at_;
  }

  void VarFileInfo(VersionInfo& version) {
    ExpectWord("VALUE");
    const Token& nameToken = Peek();
    if (ExpectString("the value's name") != "Translation") {
      Fail(nameToken, "unknown VarFileInfo value \"" + nameToken.text + "\"");
    }
    // Each round takes a comma, a language, a comma and a code page. "Translation", 0x409, 1252
    // gives the pair (1033, 1252), and a further comma must bring another full pair.
    do {
      Expect(',', "a translation's part");
      const auto language = static_cast<unsigned>(Bounded("language", 0, 0xFFFF));
      Expect(',', "the language");
      const auto codePage = static_cast<unsigned>(Bounded("code page", 0, 0xFFFF));
      version.translations.emplace_back(language, codePage);
    } while (PeekMark(','));
    ExpectWord("END");
  }

  std::vector<Token> tokens_;
  std::string file_;
  std::size_t at_ = 0;
};

}  // namespace

ParseResult ParseScriptText(const std::string& text, const std::string& file,
                            const std::string& folder) {
  try {
    // The whole text is turned into tokens before parsing starts, so a bad character near the end
    // is reported ahead of a grammar fault near the top.
    Parser parser(ReadTokens(text, file, folder), file);
    return {parser.Parse(), ""};
  } catch (const ScriptError& error) {
    return {std::nullopt, error.what()};
  }
}

std::string LocateFile(const std::string& scriptPath, const std::string& file,
                       const std::vector<std::string>& folders) {
  // The script's own folder comes first, then `folders` in the order given; the first regular file
  // found wins, and an empty string means that there is none.
  std::vector<std::filesystem::path> candidates{std::filesystem::path(scriptPath).parent_path()};
  candidates.insert(candidates.end(), folders.begin(), folders.end());
  for (const std::filesystem::path& folder : candidates) {
    const std::filesystem::path path = folder / file;
    // With this argument is_regular_file returns false on an error and does not throw, so a folder
    // that cannot be read just counts as having no match.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path.string();
  }
  return "";
}

ParseResult ParseScriptFile(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return {std::nullopt, path + ": cannot be read"};
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as app.rc has an empty parent path; "." names the current folder in its
  // place.
  return ParseScriptText(text, path, folder.empty() ? "." : folder.string());
}

}  // namespace rc
