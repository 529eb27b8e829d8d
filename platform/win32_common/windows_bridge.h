// The one door to the Windows SDK: the only file that includes <windows.h>. Our Win32
// vocabulary (win32_types.h, ui.h, system.h) names its constants as the SDK does, where the
// SDK makes them macros; this header takes each macro's value, removes the macro, and then
// checks that our constant holds the same value, so that both can be used in one file and
// a wrong number of ours fails the build.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>, which these need.
#include <commctrl.h>

// The constants of ours that the SDK defines as macros with plain values.
#define TCI_BRIDGED_CONSTANTS(X)  \
  X(TRUE)                         \
  X(FALSE)                        \
  X(MAX_PATH)                     \
  X(FILE_ATTRIBUTE_READONLY)      \
  X(FILE_ATTRIBUTE_HIDDEN)        \
  X(FILE_ATTRIBUTE_DIRECTORY)     \
  X(FILE_ATTRIBUTE_ARCHIVE)       \
  X(FILE_ATTRIBUTE_NORMAL)        \
  X(FILE_ATTRIBUTE_REPARSE_POINT) \
  X(INVALID_FILE_ATTRIBUTES)      \
  X(FIND_FIRST_EX_LARGE_FETCH)    \
  X(VER_PLATFORM_WIN32_NT)        \
  X(DRIVE_UNKNOWN)                \
  X(DRIVE_NO_ROOT_DIR)            \
  X(DRIVE_REMOVABLE)              \
  X(DRIVE_FIXED)                  \
  X(DRIVE_REMOTE)                 \
  X(DRIVE_CDROM)                  \
  X(DRIVE_RAMDISK)                \
  X(CP_ACP)                       \
  X(CP_UTF8)                      \
  X(GMEM_FIXED)                   \
  X(ERROR_SUCCESS)                \
  X(ERROR_FILE_NOT_FOUND)         \
  X(ERROR_PATH_NOT_FOUND)         \
  X(ERROR_TOO_MANY_OPEN_FILES)    \
  X(ERROR_ACCESS_DENIED)          \
  X(ERROR_NOT_ENOUGH_MEMORY)      \
  X(ERROR_NO_MORE_FILES)          \
  X(ERROR_WRITE_FAULT)            \
  X(ERROR_READ_FAULT)             \
  X(ERROR_LOCK_VIOLATION)         \
  X(ERROR_INVALID_PARAMETER)      \
  X(ERROR_DISK_FULL)              \
  X(ERROR_INSUFFICIENT_BUFFER)    \
  X(ERROR_INVALID_NAME)           \
  X(ERROR_ALREADY_EXISTS)         \
  X(ERROR_FILENAME_EXCED_RANGE)   \
  X(MB_OK)                        \
  X(MB_YESNO)                     \
  X(MB_ICONERROR)                 \
  X(MB_ICONWARNING)               \
  X(MB_ICONINFORMATION)           \
  X(MB_TASKMODAL)                 \
  X(MB_SETFOREGROUND)             \
  X(IDOK)                         \
  X(IDCANCEL)                     \
  X(IDYES)                        \
  X(IDNO)                         \
  X(WM_ICONERASEBKGND)            \
  X(WM_SETICON)                   \
  X(ICON_SMALL)                   \
  X(ICON_BIG)                     \
  X(MF_STRING)                    \
  X(MF_SEPARATOR)                 \
  X(SM_CXICON)                    \
  X(SM_CYICON)

// The SDK's values, taken while its macros still stand.
namespace platform::sdk {
#define TCI_TAKE_SDK_VALUE(name) constexpr auto name##_value = (name);
TCI_BRIDGED_CONSTANTS(TCI_TAKE_SDK_VALUE)
#undef TCI_TAKE_SDK_VALUE
// Pointers: no constant expression can hold them, so a test compares them with ours.
inline const HANDLE INVALID_HANDLE_VALUE_value = INVALID_HANDLE_VALUE;
inline const char* const IDC_ARROW_value = IDC_ARROW;
inline const char* const IDC_WAIT_value = IDC_WAIT;
}  // namespace platform::sdk

#undef TRUE
#undef FALSE
#undef MAX_PATH
#undef FILE_ATTRIBUTE_READONLY
#undef FILE_ATTRIBUTE_HIDDEN
#undef FILE_ATTRIBUTE_DIRECTORY
#undef FILE_ATTRIBUTE_ARCHIVE
#undef FILE_ATTRIBUTE_NORMAL
#undef FILE_ATTRIBUTE_REPARSE_POINT
#undef INVALID_FILE_ATTRIBUTES
#undef FIND_FIRST_EX_LARGE_FETCH
#undef VER_PLATFORM_WIN32_NT
#undef DRIVE_UNKNOWN
#undef DRIVE_NO_ROOT_DIR
#undef DRIVE_REMOVABLE
#undef DRIVE_FIXED
#undef DRIVE_REMOTE
#undef DRIVE_CDROM
#undef DRIVE_RAMDISK
#undef CP_ACP
#undef CP_UTF8
#undef GMEM_FIXED
#undef ERROR_SUCCESS
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_PATH_NOT_FOUND
#undef ERROR_TOO_MANY_OPEN_FILES
#undef ERROR_ACCESS_DENIED
#undef ERROR_NOT_ENOUGH_MEMORY
#undef ERROR_NO_MORE_FILES
#undef ERROR_WRITE_FAULT
#undef ERROR_READ_FAULT
#undef ERROR_LOCK_VIOLATION
#undef ERROR_INVALID_PARAMETER
#undef ERROR_DISK_FULL
#undef ERROR_INSUFFICIENT_BUFFER
#undef ERROR_INVALID_NAME
#undef ERROR_ALREADY_EXISTS
#undef ERROR_FILENAME_EXCED_RANGE
#undef MB_OK
#undef MB_YESNO
#undef MB_ICONERROR
#undef MB_ICONWARNING
#undef MB_ICONINFORMATION
#undef MB_TASKMODAL
#undef MB_SETFOREGROUND
#undef IDOK
#undef IDCANCEL
#undef IDYES
#undef IDNO
#undef WM_ICONERASEBKGND
#undef WM_SETICON
#undef ICON_SMALL
#undef ICON_BIG
#undef MF_STRING
#undef MF_SEPARATOR
#undef SM_CXICON
#undef SM_CYICON
#undef INVALID_HANDLE_VALUE
#undef MAKEINTRESOURCEA
#undef IDC_ARROW
#undef IDC_WAIT

#include "platform/system.h"
#include "platform/ui.h"
#include "platform/win32_types.h"

#define TCI_CHECK_AGAINST_SDK(name)                            \
  static_assert(platform::name == platform::sdk::name##_value, \
                #name " differs from the Windows SDK's value");
TCI_BRIDGED_CONSTANTS(TCI_CHECK_AGAINST_SDK)
#undef TCI_CHECK_AGAINST_SDK
// The SDK's enumerations, which are no macros, by their values.
static_assert(static_cast<int>(platform::FindExInfoBasic) == ::FindExInfoBasic &&
                  static_cast<int>(platform::FindExSearchLimitToDirectories) ==
                      ::FindExSearchLimitToDirectories,
              "FindFirstFileExA's values differ from the Windows SDK's");
#undef TCI_BRIDGED_CONSTANTS
