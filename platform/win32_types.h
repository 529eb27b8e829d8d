// The Win32 vocabulary the core speaks: types, constants and records by value.
// Both system backends use these definitions; no operating-system header is included.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// A directory search; the value -1 is the invalid handle, as on Windows.
using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// A fixed block of GlobalAlloc.
using HGLOBAL = void*;

constexpr std::size_t MAX_PATH = 260;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 16;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 32;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 128;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 1024;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Only the fields the program reads; the Win32 backend copies them from the real record.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  char cFileName[MAX_PATH];
};

// FindFirstFileExA's choices, with Windows' values. The record above holds only what both
// levels fill in; the basic level and large fetches only spare Windows work. Both are as wide
// as an int, as Windows' are, so that any value a caller passes can be held and refused.
enum FINDEX_INFO_LEVELS : int { FindExInfoStandard = 0, FindExInfoBasic = 1 };
// Limiting a search to folders is advice, as on Windows: a backend that cannot filter
// lists files as well, so a caller still tells folders from files by their attributes.
enum FINDEX_SEARCH_OPS : int { FindExSearchNameMatch = 0, FindExSearchLimitToDirectories = 1 };
constexpr DWORD FIND_FIRST_EX_LARGE_FETCH = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // 148, as the caller sets it
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;  // 2 on NT-family systems
  char szCSDVersion[128];
};

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr UINT CP_ACP = 0;
constexpr UINT GMEM_FIXED = 0;

// Win32 error codes the backends report through GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

}  // namespace platform
