// Only the conversions between a code page's text and UTF-16, by the system's own tables,
// which the system backend and the dialog backend both make.
#pragma once

#include <string>

#include "platform/win32_common/windows_bridge.h"

namespace platform {

// `text` in code page `codePage` as UTF-16; empty when it cannot be converted.
std::wstring win32WideOf(UINT codePage, const std::string& text);

// UTF-16 `wide` in code page `codePage`; a character the code page lacks becomes the
// code page's default character.
std::string win32NarrowOf(UINT codePage, const std::wstring& wide);

}  // namespace platform
