// The Win32 names a resource script uses without defining them.
#include "res/tools/win32_names.h"

#include <map>

namespace rc {

// The match is exact and case-sensitive. A constant in the header stays unknown to scripts until
// it has an entry here; SS_TYPEMASK, for one, has none.
std::optional<std::int64_t> Win32Value(const std::string& name) {
  // Built once, on the first call. The 64-bit values keep WS_POPUP positive, 2147483648, where a
  // 32-bit int would turn it negative.
  static const std::map<std::string, std::int64_t> kNames = {
      {"IDOK", 1},
      {"IDCANCEL", 2},
      {"WS_POPUP", WS_POPUP},
      {"WS_CHILD", WS_CHILD},
      {"WS_VISIBLE", WS_VISIBLE},
      {"WS_CAPTION", WS_CAPTION},
      {"WS_BORDER", WS_BORDER},
      {"WS_SYSMENU", WS_SYSMENU},
      {"WS_GROUP", WS_GROUP},
      {"WS_TABSTOP", WS_TABSTOP},
      {"WS_EX_APPWINDOW", WS_EX_APPWINDOW},
      {"DS_FIXEDSYS", DS_FIXEDSYS},
      {"DS_SETFONT", DS_SETFONT},
      {"DS_MODALFRAME", DS_MODALFRAME},
      {"DS_SHELLFONT", DS_SHELLFONT},
      {"SS_LEFT", SS_LEFT},
      {"SS_ICON", SS_ICON},
      {"SS_NOPREFIX", SS_NOPREFIX},
      {"SS_SUNKEN", SS_SUNKEN},
      {"BS_PUSHBUTTON", BS_PUSHBUTTON},
      {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
      {"ES_LEFT", ES_LEFT},
      {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
      {"LANG_ENGLISH", 0x09},
      {"SUBLANG_ENGLISH_US", 0x01},
      {"VS_VERSION_INFO", 1},
      {"VS_FFI_FILEFLAGSMASK", 0x3F},
      {"VOS_NT_WINDOWS32", 0x00040004},
      {"VFT_APP", 1},
      {"VFT2_UNKNOWN", 0},
      {"RT_MANIFEST", RT_MANIFEST},
      {"CREATEPROCESS_MANIFEST_RESOURCE_ID", 1},
  };
  const auto found = kNames.find(name);
  // An unknown name must stay distinct from a known zero: SS_LEFT is found and yields 0, so test
  // the result for presence, not for nonzero.
  if (found == kNames.end()) return std::nullopt;
  return found->second;
}

}  // namespace rc
