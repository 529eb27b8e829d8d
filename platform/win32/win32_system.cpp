// Win32 backend: the table that binds each system operation to its win32* function, the
// answers that Windows makes constant, and how a crash point ends the process.
#include "platform/win32/win32_system.h"

#include "platform/base/system_backend.h"

namespace platform {
namespace {

// The exit code of a process killed at a crash point: what a shell reports for one killed
// by SIGKILL, and none of the program's own, so that a test tells the kill from an exit.
constexpr UINT kKilledExitCode = 137;

// TerminateProcess, which runs no handler and no clean-up of the process's own: the end of
// a process that crashes or is killed.
void KillSelf() {
  ::TerminateProcess(::GetCurrentProcess(), kKilledExitCode);
  for (;;) ::Sleep(INFINITE);
}

// Windows is always there when the program runs on it.
BOOL win32CheckSystemPresent(std::string& problem) {
  problem.clear();
  return TRUE;
}

// Every answer comes from the system when asked, so there is nothing to forget.
void win32RefreshSystemState() {}

}  // namespace

const SystemBackend& BuildSystemBackend() {
  static const SystemBackend backend = [] {
    SystemBackend table{};
    table.pathStyle = PathStyle::Windows;
    table.findFirstFile = win32FindFirstFile;
    table.findNextFile = win32FindNextFile;
    table.findClose = win32FindClose;
    table.getLogicalDrives = win32GetLogicalDrives;
    table.getDriveType = win32GetDriveType;
    table.driveMapsFileSystemRoot = win32DriveMapsFileSystemRoot;
    table.getProfileString = win32GetProfileString;
    table.getWindowsDirectory = win32GetWindowsDirectory;
    table.initialiseCommandLine = win32InitialiseCommandLine;
    table.getCommandLine = win32GetCommandLine;
    table.getModuleFileName = win32GetModuleFileName;
    table.getVersion = win32GetVersion;
    table.stderrTerminalColumns = win32StderrTerminalColumns;
    table.runIdentity = win32RunIdentity;
    table.wideCharToMultiByte = win32WideCharToMultiByte;
    table.systemTextToUtf8 = win32SystemTextToUtf8;
    table.utf8ToSystemText = win32Utf8ToSystemText;
    table.globalAlloc = win32GlobalAlloc;
    table.globalSize = win32GlobalSize;
    table.globalFree = win32GlobalFree;
    table.getLastError = win32GetLastError;
    table.setLastError = win32SetLastError;
    table.getFileAttributes = win32GetFileAttributes;
    table.getFileIdentity = win32GetFileIdentity;
    table.getOpenFileState = win32GetOpenFileState;
    table.access = win32Access;
    table.makeFolder = win32MakeFolder;
    table.openFile = win32OpenFile;
    table.readSettingsFile = win32ReadSettingsFile;
    table.markStreamFailed = win32MarkStreamFailed;
    table.createReplacementFile = win32CreateReplacementFile;
    table.replacementStream = win32ReplacementStream;
    table.closeReplacementStream = win32CloseReplacementStream;
    table.replaceTarget = win32ReplaceTarget;
    table.releaseReplacementFile = win32ReleaseReplacementFile;
    table.measureReplacement = win32MeasureReplacement;
    table.openReplacementForReading = win32OpenReplacementForReading;
    table.openTargetForReading = win32OpenTargetForReading;
    table.removeLeftReplacements = win32RemoveLeftReplacements;
    table.checkSystemPresent = win32CheckSystemPresent;
    table.lockInstallationFolder = win32LockInstallationFolder;
    table.holdSourceTree = win32HoldSourceTree;
    table.refreshSystemState = win32RefreshSystemState;
    table.killProcess = KillSelf;
    return table;
  }();
  return backend;
}

}  // namespace platform
