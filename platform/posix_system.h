// The POSIX backend's own interface: the operations posix_system.cpp binds into the table,
// and what the backend's files share. Only posix_*.cpp include it.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace platform {

// Win32 error codes that only the backend reports.
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorNoUnicodeTranslation = 1113;

// posix_errors.cpp: the thread's last error, and how errno values read as Win32 errors.
DWORD posixGetLastError();
void posixSetLastError(DWORD error);
DWORD posixErrorOfErrno(int error);
// The errno value a run-time library call reports for a path that could not be translated.
int posixErrnoOfError(DWORD error);

// posix_text.cpp
int posixWideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int chars, char* out,
                             int outBytes, const char* fallbackChar, BOOL* usedFallback);
int posixMultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int bytes, wchar_t* out,
                             int outChars);
std::string posixSystemTextToUtf8(const std::string& text);
std::string posixUtf8ToSystemText(const std::string& text);

// posix_process.cpp
void posixInitialiseCommandLine(int argc, char** argv);
const char* posixGetCommandLine();
DWORD posixGetModuleFileName(void* module, char* out, DWORD size);
DWORD posixGetCurrentProcessId();
BOOL posixGetVersion(OSVERSIONINFOA* info);

// posix_memory.cpp
HGLOBAL posixGlobalAlloc(UINT flags, std::size_t bytes);
std::size_t posixGlobalSize(HGLOBAL block);
HGLOBAL posixGlobalFree(HGLOBAL block);

}  // namespace platform
