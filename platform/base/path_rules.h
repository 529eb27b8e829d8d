// Windows path and name rules as Wine has them, in one place: pure functions of the text of
// a path or name (and of how the build reads paths), tested from tables on both builds. The
// core, the dry run and both backends take every such rule from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How a build reads a path: the Windows program as Windows does; the Linux program as
// Windows does too, and besides takes a path that begins with '/' as a native one.
enum class PathStyle { Windows, WindowsOverPosix };

// ---- Separators, roots and parents ----------------------------------------------------

// Both separators, in every style.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Whether `path` names the same place from any current folder and drive: a drive letter
// with its colon, alone ("C:") or before a separator ("C:\x", "C:/x"); a UNC path (two
// separators, then a name: "\\server\share"); in the WindowsOverPosix style also a native
// absolute path ("/home/me"). "Host", ".\Host", "\Host" (the current drive's root) and
// "C:Host" (the current folder of drive C:) are relative.
bool IsFullPath(std::string_view path, PathStyle style);

// The length of the root `path` begins with: "C:\" 3, "C:" 2, "\\server\share\" all of it,
// a single separator 1 (the current drive's root, or "/" natively), nothing 0.
std::size_t RootLength(std::string_view path);

// The folder holding the last component of `path`, trailing separators ignored; a root
// keeps its separator ("C:\" for "C:\kelvo", "\" for "\x", "C:" for "C:x"). Empty for a
// root itself and for a bare name.
std::string_view ParentOf(std::string_view path);

// The last component of `path`: what follows its last separator (empty when it ends in one).
std::string_view NameOf(std::string_view path);

// ---- Names Win32 changes or cannot open -----------------------------------------------

// A component as Win32 reads it: the last one loses every trailing dot and blank, any other
// one its last dot; a name of dots only is never made into "." or "..", and a pattern keeps
// its dots, which take part in the matching.
std::string_view WindowsComponent(std::string_view component, bool last);

// Drops, in place, the dots and blanks that end each component of `path` (between
// backslashes or forward slashes), as the Win32 path rules drop them from a path a user
// gives; a component of dots alone ("." and "..") is kept as it is.
void DropTrailingDotsAndBlanks(char* path);

// Whether `name` holds '*' or '?', which a Windows path reads as a pattern.
// A plain loop: find_first_of looks up each character in the set with a call of its own.
inline bool HoldsWildcard(std::string_view name) {
  for (const char c : name) {
    if (c == '*' || c == '?') return true;
  }
  return false;
}

// The device Win32 opens instead of an entry named `name`, as `name` spells it: CON, PRN,
// AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$ or CONOUT$ in any letter case, alone or before a
// dot (an extension), blanks or a colon ("aux" for "aux .cfg"). Empty for any other name.
std::string_view ReservedDeviceOf(std::string_view name);
inline bool IsReservedDeviceName(std::string_view name) { return !ReservedDeviceOf(name).empty(); }

// Why the directory search passes over an entry, or the copy refuses a name: no Windows
// path can name it as it is.
enum class PassedOverReason {
  Backslash,       // a Windows path would read it as a separator
  Wildcard,        // '*' or '?': a Windows path would read it as a pattern
  Ending,          // a final dot or blank, which a Windows path drops
  Device,          // a reserved device name, which a Windows path opens as the device
  BeyondCodePage,  // a character the system code page lacks: its ANSI spelling names another
};

// Why such an entry is passed over, for a person: "the name holds a backslash, ...".
const char* PassedOverReasonText(PassedOverReason reason);

// Why no Windows path can name an entry called `name` as it is listed, if none can.
std::optional<PassedOverReason> UnnameableReason(std::string_view name);

// ---- Letter case and the order of a listing -------------------------------------------
// Names are UTF-8 here. Wine compares them in any letter case by upper-casing each UTF-16
// unit with its own table (simple one-to-one mappings, no locale): the letters of the
// Basic Multilingual Plane that have a case; characters beyond it have none. A byte that is
// not UTF-8 stands for itself.

// The upper case of one UTF-16 unit as Wine maps it; the unit itself when it has none.
char32_t WineUpperCase(char32_t unit);

// `name` with every character upper-cased as Wine does: equal for two names exactly when
// Wine takes them for the same name.
std::string FoldedName(std::string_view name);

// Negative, zero or positive as `a` sorts before, with or after `b` in any letter case, by
// their upper-cased UTF-16 units, as Wine compares names.
int CompareInAnyCase(std::string_view a, std::string_view b);
bool SameInAnyCase(std::string_view a, std::string_view b);

// The order of Wine's listing of a folder: in any letter case first, then by the UTF-16
// units as they are. (A lookup of a name in another letter case takes instead the first
// match in the host file system's own order.)
bool ListedBefore(std::string_view a, std::string_view b);
// The first sixteen bytes of a name upper-cased, as two numbers that order names as
// ListedBefore does wherever the keys of two names differ and both are `decisive`: not so
// when a byte of them is beyond ASCII, where only ListedBefore tells.
struct ListedOrderKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  bool decisive = false;
};
ListedOrderKey ListedOrderKeyOf(std::string_view name);

// `text` with A to Z made a to z and everything else as it is: the program's own words
// (options, answers), which match in ASCII letter case only.
std::string LowerAsciiLetters(std::string text);

}  // namespace platform
