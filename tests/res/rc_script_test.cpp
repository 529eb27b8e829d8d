// The resource script's reader: the styles it stores are the resource compiler's, names
// are replaced as the preprocessor replaces them, and a faulty script gives one clear
// error that names the file and the line.
#include "res/tools/rc_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "res/tools/win32_names.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

using resources::ControlKind;
using namespace std::string_literals;

// A dialog 1 holding `controls`, read; fails the test when it cannot be read.
rc::Dialog ReadDialog(const std::string& controls) {
  const rc::ParseResult result =
      rc::ParseScriptText("1 DIALOGEX 0, 0, 100, 50\nBEGIN\n" + controls + "END\n", "t.rc", ".");
  // The fatal ASSERT macros of GoogleTest need a function returning void, so this one records the
  // failure and goes on to the return below.
  EXPECT_TRUE(result.script) << result.error;
  // An empty dialog stands for a script that was not read or did not hold exactly one dialog. The
  // caller must check the number of controls before it indexes them.
  if (!result.script || result.script->dialogs.size() != 1) return {};
  return result.script->dialogs[0];
}

// Both bits are expected in each row of the table below, whether the statement is a shorthand or a
// CONTROL.
constexpr std::uint32_t kChild = rc::WS_CHILD | rc::WS_VISIBLE;

// The styles as windres stores them for each statement, with and without a written style.
TEST(RcScript, ControlStatementsGetTheResourceCompilersStyles) {
  // Id, x and y have no field because each statement gives them as 1, 1 and 2; the loop compares
  // them with those literals. `iconId` is 0 where the control shows no icon.
  struct Case {
    const char* statement;
    ControlKind kind;
    const char* text;
    unsigned iconId;
    int width, height;
    std::uint32_t style;
  };
  // A shorthand brings defaults that CONTROL does not: PUSHBUTTON gets WS_TABSTOP, while CONTROL
  // with BS_PUSHBUTTON gets kChild alone. How a written style meets the defaults depends on the
  // statement: WS_GROUP on DEFPUSHBUTTON joins WS_TABSTOP, SS_SUNKEN on LTEXT drops WS_GROUP, and
  // NOT WS_BORDER on EDITTEXT takes out just that bit. "STATIC" and "button" show that class names
  // match in any letter case. CONTROL 128 with SS_ICON keeps its written size, 3 by 4, where ICON
  // has 0 by 0.
  const Case cases[] = {
      {"DEFPUSHBUTTON \"a\", 1, 1, 2, 3, 4", ControlKind::DefaultButton, "a", 0, 3, 4,
       kChild | rc::WS_TABSTOP | rc::BS_DEFPUSHBUTTON},
      {"DEFPUSHBUTTON \"a\", 1, 1, 2, 3, 4, WS_GROUP", ControlKind::DefaultButton, "a", 0, 3, 4,
       kChild | rc::WS_TABSTOP | rc::WS_GROUP | rc::BS_DEFPUSHBUTTON},
      {"PUSHBUTTON \"b\", 1, 1, 2, 3, 4", ControlKind::Button, "b", 0, 3, 4,
       kChild | rc::WS_TABSTOP},
      {"LTEXT \"c\", 1, 1, 2, 3, 4", ControlKind::Text, "c", 0, 3, 4, kChild | rc::WS_GROUP},
      {"LTEXT \"c\", 1, 1, 2, 3, 4, SS_SUNKEN", ControlKind::Text, "c", 0, 3, 4,
       kChild | rc::SS_SUNKEN},
      {"EDITTEXT 1, 1, 2, 3, 4", ControlKind::Edit, "", 0, 3, 4,
       kChild | rc::WS_BORDER | rc::WS_TABSTOP},
      {"EDITTEXT 1, 1, 2, 3, 4, ES_AUTOHSCROLL | NOT WS_BORDER", ControlKind::Edit, "", 0, 3, 4,
       kChild | rc::WS_TABSTOP | rc::ES_AUTOHSCROLL},
      {"ICON 128, 1, 1, 2", ControlKind::Icon, "", 128, 0, 0, kChild | rc::SS_ICON},
      {"CONTROL 128, 1, \"Static\", SS_ICON, 1, 2, 3, 4", ControlKind::Icon, "", 128, 3, 4,
       kChild | rc::SS_ICON},
      {"CONTROL \"d\", 1, \"STATIC\", SS_SUNKEN, 1, 2, 3, 4", ControlKind::Text, "d", 0, 3, 4,
       kChild | rc::SS_SUNKEN},
      {"CONTROL \"e\", 1, \"Button\", BS_DEFPUSHBUTTON, 1, 2, 3, 4", ControlKind::DefaultButton,
       "e", 0, 3, 4, kChild | rc::BS_DEFPUSHBUTTON},
      {"CONTROL \"f\", 1, \"button\", BS_PUSHBUTTON, 1, 2, 3, 4", ControlKind::Button, "f", 0, 3, 4,
       kChild},
      {"CONTROL \"\", 1, \"Edit\", WS_BORDER, 1, 2, 3, 4", ControlKind::Edit, "", 0, 3, 4,
       kChild | rc::WS_BORDER},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.statement);
    const rc::Dialog dialog = ReadDialog(std::string(test.statement) + "\n");
    // Fatal, since the next line indexes the list; this also stops the test on the empty dialog
    // that ReadDialog returns after a failed read.
    ASSERT_EQ(dialog.controls.size(), 1u);
    const rc::Control& control = dialog.controls[0];
    EXPECT_EQ(control.kind, test.kind);
    EXPECT_EQ(control.text, test.text);
    EXPECT_EQ(control.iconId, test.iconId);
    EXPECT_EQ(control.id, 1);
    EXPECT_EQ(control.x, 1);
    EXPECT_EQ(control.y, 2);
    EXPECT_EQ(control.width, test.width);
    EXPECT_EQ(control.height, test.height);
    EXPECT_EQ(control.style, test.style);
  }
}

// STYLE replaces the default window style; CAPTION and FONT add their bits wherever they
// stand.
TEST(RcScript, DialogStylesGetTheImpliedBits) {
  // `statements` goes between the dialog's header line and BEGIN, so a row that is not empty must
  // end with a newline.
  struct Case {
    const char* statements;
    std::uint32_t style;
  };
  // The third row shows the replacement: STYLE WS_CHILD leaves none of the popup, border and
  // system menu bits, and FONT then adds DS_SETFONT. The fourth row has CAPTION and FONT before
  // STYLE, and their bits must survive it, so the reader cannot simply overwrite the style when it
  // meets STYLE.
  const Case cases[] = {
      {"", rc::WS_POPUP | rc::WS_BORDER | rc::WS_SYSMENU},
      {"CAPTION \"x\"\n", rc::WS_POPUP | rc::WS_BORDER | rc::WS_SYSMENU | rc::WS_CAPTION},
      {"STYLE WS_CHILD\nFONT 8, \"MS Shell Dlg\"\n", rc::WS_CHILD | rc::DS_SETFONT},
      {"CAPTION \"x\"\nFONT 8, \"MS Shell Dlg\"\nSTYLE DS_MODALFRAME | WS_POPUP\n",
       rc::WS_POPUP | rc::WS_CAPTION | rc::DS_SETFONT | rc::DS_MODALFRAME},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.statements);
    const rc::ParseResult result = rc::ParseScriptText(
        std::string("1 DIALOG 0, 0, 10, 10\n") + test.statements + "BEGIN\nEND\n", "t.rc", ".");
    ASSERT_TRUE(result.script) << result.error;
    EXPECT_EQ(result.script->dialogs.at(0).style, test.style);
  }
}

// Names defined in an included header, one in terms of another, and a header included
// twice under #pragma once.
TEST(RcScript, IncludedNamesAreReplacedByTheirValues) {
  fixtures::TempFolder folder;
  // The stream is a temporary, destroyed at the end of this statement, so the header is flushed
  // and closed before the parser opens it. A named stream could still hold the text in its buffer.
  std::ofstream(folder.Path() / "ids.h") << "#pragma once\n"
                                            "// numbers\n"
                                            "#define IDD_MAIN 0x66\n"
                                            "#define IDC_BASE 1000\n"
                                            "#define IDC_NEXT (IDC_BASE + 1)\n"
                                            "#define IDC_NONE (-1)\n";
  // No windows.h is written to the folder, yet the script must parse, so that include may not
  // depend on a file there. The comment spans two lines, and both must count towards the line
  // numbers checked below.
  const std::string script =
      "#include <windows.h>\n"
      "#include \"ids.h\"\n"
      "#include \"ids.h\"\n"
      "/* two\n   lines */\n"
      "IDD_MAIN DIALOGEX 0, 0, 10, 10\n"
      "BEGIN\n"
      "  LTEXT \"a\", IDC_NEXT, 0, 0, 1, 1\n"
      "  LTEXT \"b\", IDC_NONE, 0, 0, 1, 1\n"
      "END\n";
  // The last argument is the folder in which the quoted include is looked up.
  const rc::ParseResult result = rc::ParseScriptText(script, "t.rc", folder.Path().string());
  ASSERT_TRUE(result.script) << result.error;
  ASSERT_EQ(result.script->dialogs.size(), 1u);
  const rc::Dialog& dialog = result.script->dialogs[0];
  // 0x66 is 102: a hexadecimal define serves as a resource number.
  EXPECT_EQ(dialog.id, 102u);
  ASSERT_EQ(dialog.controls.size(), 2u);
  // IDC_NEXT becomes (IDC_BASE + 1), then (1000 + 1), so both the nested name and the sum have to
  // be worked out.
  EXPECT_EQ(dialog.controls[0].id, 1001);
  EXPECT_EQ(dialog.controls[0].line, 8);
  EXPECT_EQ(dialog.controls[1].id, -1);
}

// In the script's own text a doubled quote stands for one quote, and \\, \n and \t are escapes as
// in C. The first entry has a comma after its number and the second has none; both forms must be
// read.
TEST(RcScript, StringsTakeTheirEscapes) {
  const rc::ParseResult result = rc::ParseScriptText(
      "STRINGTABLE\nBEGIN\n  1, \"say \"\"hi\"\"\"\n  2 \"a\\\\b\\nc\\td\"\nEND\n", "t.rc", ".");
  ASSERT_TRUE(result.script) << result.error;
  ASSERT_EQ(result.script->strings.size(), 2u);
  EXPECT_EQ(result.script->strings[0].text, "say \"hi\"");
  EXPECT_EQ(result.script->strings[1].text, "a\\b\nc\td");
}

TEST(RcScript, FaultyScriptsGiveTheFileTheLineAndWhatIsWrong) {
  struct Case {
    // A std::string rather than a pointer, because some scripts hold a NUL: with the `s` suffix
    // the literal keeps its full length, where a plain C string would end there.
    std::string script;
    const char* error;
  };
  const std::string dialog = "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n";
  // The line blamed is where the trouble can be seen: an open comment is reported at its start, a
  // missing END at the last line with text, and a duplicate at its second appearance. DIALOG and
  // DIALOGEX share one set of numbers, so dialog 1 clashes across the two. The value 0x100000000
  // is one more than 32 bits can hold.
  const Case cases[] = {
      {"\n\nMENUITEM \"x\"\n", "t.rc:3: unknown statement 'MENUITEM'"},
      {"STRINGTABLE\nBEGIN\n  1 \"never closed\nEND\n", "t.rc:3: unterminated string"},
      {"1 DIALOGEX 0, 0, 10, 10\nCAPTION \"x\nBEGIN\nEND\n", "t.rc:2: unterminated string"},
      {"/* open\n\n", "t.rc:1: unterminated comment"},
      {"1 MENU\nBEGIN\nEND\n", "t.rc:1: unsupported resource type 'MENU'"},
      {"1 5 \"x\"\n", "t.rc:1: unsupported resource type 5"},
      {"1 DIALOGEX 0, 0, 10, 10\nMENU 2\nBEGIN\nEND\n", "t.rc:2: unknown dialog statement 'MENU'"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CHECKBOX \"x\", 1, 0, 0, 1, 1\nEND\n",
       "t.rc:3: unknown control statement 'CHECKBOX'"},
      {"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_FANCY\nBEGIN\nEND\n",
       "t.rc:2: unknown name 'WS_FANCY'"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 1, 1\n",
       "t.rc:3: unexpected end of the script"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\" 1, 0, 0, 1, 1\nEND\n",
       "t.rc:3: expected ',' after the control's text, found '1'"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT 5, 1, 0, 0, 1, 1\nEND\n",
       "t.rc:3: expected the text as a quoted string"},
      {"1 DIALOGEX 0, 0, 40000, 10\nBEGIN\nEND\n", "t.rc:1: width 40000 is out of range"},
      {"70000 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n",
       "t.rc:1: resource number 70000 is out of range"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n1 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n",
       "t.rc:4: dialog 1 is defined twice"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 7, 0, 0, 1, 1\n  LTEXT \"b\", 7, 0, 0, 1, "
       "1\nEND\n",
       "t.rc:4: control 7 appears twice in dialog 1"},
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", "t.rc:4: string 1 is defined twice"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  ICON 128, 1, 0, 0, 20, 20\nEND\n",
       "t.rc:3: an ICON control takes its size from the icon; CONTROL with SS_ICON gives one"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CONTROL \"x\", 1, \"SysListView32\", 0, 0, 0, 1, "
       "1\nEND\n",
       "t.rc:3: unsupported control class \"SysListView32\""},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CONTROL \"x\", 1, \"Button\", 2, 0, 0, 1, 1\nEND\n",
       "t.rc:3: unsupported button style 2"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CONTROL \"x\", 1, \"Static\", SS_ICON, 0, 0, 1, 1\nEND\n",
       "t.rc:3: an icon control names its icon by number"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n",
       "t.rc:4: LANGUAGE must come before the resources"},
      {"#ifdef X\n", "t.rc:1: unsupported directive '#ifdef'"},
      {"#pragma code_page(1252)\n", "t.rc:1: unsupported #pragma 'code_page(1252)'"},
      {"#include \"missing.h\"\n", "t.rc:1: cannot open include file 'missing.h'"},
      {"#include \"\"\n", "t.rc:1: cannot open include file ''"},
      {"#include \"/\"\n", "t.rc:1: cannot open include file '/'"},
      {"#include missing.h\n", "t.rc:1: malformed #include"},
      {"#define SUM(a, b) a\n", "t.rc:1: macros with parameters are not supported"},
      {"#define A 1\n#define A 2\n", "t.rc:2: 'A' is defined again with another value"},
      {"STRINGTABLE\nBEGIN\n  1 \"caf\xc3\xa9\"\nEND\n",
       "t.rc:3: non-ASCII character in a string: the script is kept in ASCII"},
      {"STRINGTABLE\nBEGIN\n  1 \"\\q\"\nEND\n", "t.rc:3: unsupported escape '\\q' in a string"},
      {"STRINGTABLE\nBEGIN\n  0x100000000 \"a\"\nEND\n", "t.rc:3: number out of range"},
      {"STRINGTABLE\nBEGIN\n  12ab \"a\"\nEND\n", "t.rc:3: malformed number '12ab'"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 1, 1 @\nEND\n",
       "t.rc:3: unexpected character '@'"},
      // A control character is shown escaped: a NUL would end the message as a C string.
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 1, 1 \0\nEND\n"s,
       "t.rc:3: unexpected character '\\x00'"},
      {"STRINGTABLE\nBEGIN\n  1 \"\\\x01\"\nEND\n",
       "t.rc:3: unsupported escape '\\\\x01' in a string"},
      {"#include \"missing.h\0\x01\"\n"s,
       "t.rc:1: the name of an include file holds a control character"},
      {"1 ICON \"app.ico\0\"\n"s, "t.rc:1: the icon's file holds a control character"},
      {"1 24 \"app.manifest\x7f\"\n", "t.rc:1: the manifest's file holds a control character"},
      {"1 VERSIONINFO\n FILEVERSION 1, 0\nBEGIN\nEND\n", "t.rc:2: FILEVERSION needs four numbers"},
      {"1 VERSIONINFO\nBEGIN\n  BLOCK \"Other\"\n  BEGIN\n  END\nEND\n",
       "t.rc:3: unknown version block \"Other\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    // "t.rc" is only the label for messages, since the text is passed in directly. Includes are
    // looked up in the current folder, which must therefore hold no missing.h.
    const rc::ParseResult result = rc::ParseScriptText(test.script, "t.rc", ".");
    // After an error there is no partly read script to use, only the message.
    EXPECT_FALSE(result.script);
    EXPECT_EQ(result.error, test.error);
  }
}

// An error in an included header names the header and its own line; the script that names
// a defined name is blamed where it uses it.
TEST(RcScript, ErrorsInIncludedFilesNameThatFile) {
  fixtures::TempFolder folder;
  std::ofstream(folder.Path() / "ids.h") << "#define IDD_MAIN 1\n#if 0\n";
  // The message names the header by its folder joined with its name, not by the bare "ids.h" of
  // the include line.
  const std::string header = (folder.Path() / "ids.h").string();
  const rc::ParseResult inHeader =
      rc::ParseScriptText("#include \"ids.h\"\n", "t.rc", folder.Path().string());
  EXPECT_EQ(inHeader.error, header + ":2: unsupported directive '#if'");

  std::ofstream(folder.Path() / "styles.h") << "#define MY_STYLE WS_NOWHERE\n";
  const rc::ParseResult atUse = rc::ParseScriptText(
      "#include \"styles.h\"\n\n1 DIALOGEX 0, 0, 1, 1\nSTYLE MY_STYLE\nBEGIN\nEND\n", "t.rc",
      folder.Path().string());
  EXPECT_EQ(atUse.error, "t.rc:4: unknown name 'WS_NOWHERE'");

  std::ofstream(folder.Path() / "open.h") << "\n1 DIALOGEX 0, 0, 1, 1\n";
  const rc::ParseResult cutShort =
      rc::ParseScriptText("#include \"open.h\"\n", "t.rc", folder.Path().string());
  EXPECT_EQ(cutShort.error,
            (folder.Path() / "open.h").string() + ":2: unexpected end of the script");
}

// An include name cut by a NUL names, as a C string, a header that exists; the fuzzer's
// input read that header and ended in an error whose text stopped at the NUL.
TEST(RcScript, AnIncludeNameHoldingANulIsRefusedWhereItStands) {
  fixtures::TempFolder folder;
  std::ofstream(folder.Path() / "resource.h") << "#define IDC_STATUS_LINE 1001\n";
  // The `s` suffix keeps the bytes after the NUL. The first line gives IDC_STATUS_LINE a value
  // other than the header's 1001, so reading the header would bring up a clash of definitions
  // instead of the error expected here.
  const rc::ParseResult result =
      rc::ParseScriptText("#define IDC_STATUS_LINE ,IN\n\n#include \"resource.h\0\x01\"\n"s, "t.rc",
                          folder.Path().string());
  EXPECT_FALSE(result.script);
  EXPECT_EQ(result.error, "t.rc:3: the name of an include file holds a control character");
}

TEST(RcScript, AFileThatCannotBeReadIsNamed) {
  fixtures::TempFolder folder;
  // Nothing creates none.rc, so opening it has to fail.
  const std::string path = (folder.Path() / "none.rc").string();
  const rc::ParseResult result = rc::ParseScriptFile(path);
  EXPECT_FALSE(result.script);
  // The message has no line number, because no line was read.
  EXPECT_EQ(result.error, path + ": cannot be read");
}

}  // namespace
