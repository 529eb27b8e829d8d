// What the attributes of a directory-search entry or a path say it is.
#pragma once

#include "platform/win32_types.h"

// A folder, or a link to one; false for INVALID_FILE_ATTRIBUTES.
inline bool IsFolderEntry(platform::DWORD attributes) {
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A link to a folder or a junction (a reparse point), which a copy never goes through.
inline bool IsLinkedFolderEntry(platform::DWORD attributes) {
  return IsFolderEntry(attributes) && (attributes & platform::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
