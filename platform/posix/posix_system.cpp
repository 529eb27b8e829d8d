// POSIX backend: the table that binds each system operation to its posix* function, the
// refresh that forgets what the backend has read, and how a crash point ends the process.
#include "platform/posix/posix_system.h"

#include <signal.h>
#include <unistd.h>

#include "platform/base/system_backend.h"

namespace platform {
namespace {

// SIGKILL, which no handler sees: the end of a process that crashes or is killed.
void KillSelf() {
  // SIGKILL runs no exit handlers and flushes no stdio buffers, so unwritten output is lost just
  // as in a real crash.
  kill(getpid(), SIGKILL);
  // Keeps control from returning to the caller if the signal has not yet ended this thread; pause
  // sleeps instead of spinning.
  for (;;) pause();
}

}  // namespace

// The caches build on one another: drive types and the ANSI code page come from the prefix's
// system.reg, and WIN.INI is decoded in that code page. Dropping only some would mix old and new
// state.
void posixRefreshSystemState() {
  posixForgetPrefixAndDrives();
  posixForgetSystemRegistry();
  posixForgetProfile();
  // Listing pointers handed out earlier are invalid from here on.
  posixForgetListings();
  posixForgetDescent();
  // Otherwise a listing a thread read before the refresh could still be taken as new.
  posixForgetReadAhead();
}

const SystemBackend& BuildSystemBackend() {
  // Built once, on the first call, even when threads race; later calls return the same table.
  static const SystemBackend backend = [] {
    // Value-initialised, so a function pointer not assigned below is null rather than
    // indeterminate.
    SystemBackend table{};
    table.pathStyle = PathStyle::WindowsOverPosix;
    table.findFirstFile = posixFindFirstFile;
    table.findNextFile = posixFindNextFile;
    table.findClose = posixFindClose;
    table.getLogicalDrives = posixGetLogicalDrives;
    table.getDriveType = posixGetDriveType;
    table.driveMapsFileSystemRoot = posixDriveMapsFileSystemRoot;
    table.getProfileString = posixGetProfileString;
    table.getWindowsDirectory = posixGetWindowsDirectory;
    table.initialiseCommandLine = posixInitialiseCommandLine;
    table.getCommandLine = posixGetCommandLine;
    table.getModuleFileName = posixGetModuleFileName;
    table.getVersion = posixGetVersion;
    table.stderrTerminalColumns = posixStderrTerminalColumns;
    table.runIdentity = posixRunIdentity;
    // With chars -1 the terminator counts: L"é" needs 3 bytes, so outBytes 0 returns 3, while 2
    // returns 0 with ERROR_INSUFFICIENT_BUFFER.
    table.wideCharToMultiByte = posixWideCharToMultiByte;
    // System text is already UTF-8 here, so both directions return the text unchanged.
    table.systemTextToUtf8 = posixSystemTextToUtf8;
    table.utf8ToSystemText = posixUtf8ToSystemText;
    table.globalAlloc = posixGlobalAlloc;
    table.globalSize = posixGlobalSize;
    table.globalFree = posixGlobalFree;
    table.getLastError = posixGetLastError;
    table.setLastError = posixSetLastError;
    table.getFileAttributes = posixGetFileAttributes;
    table.getFileIdentity = posixGetFileIdentity;
    table.getOpenFileState = posixGetOpenFileState;
    table.access = posixAccess;
    table.makeFolder = posixMakeFolder;
    table.openFile = posixOpenFile;
    table.readSettingsFile = posixReadSettingsFile;
    table.markStreamFailed = posixMarkStreamFailed;
    table.createReplacementFile = posixCreateReplacementFile;
    table.replacementStream = posixReplacementStream;
    table.copyIntoReplacement = posixCopyIntoReplacement;
    table.closeReplacementStream = posixCloseReplacementStream;
    table.replaceTarget = posixReplaceTarget;
    table.releaseReplacementFile = posixReleaseReplacementFile;
    table.measureReplacement = posixMeasureReplacement;
    table.openReplacementForReading = posixOpenReplacementForReading;
    table.openTargetForReading = posixOpenTargetForReading;
    table.removeLeftReplacements = posixRemoveLeftReplacements;
    table.checkSystemPresent = posixCheckSystemPresent;
    table.lockInstallationFolder = posixLockInstallationFolder;
    table.holdSourceTree = posixHoldSourceTree;
    table.refreshSystemState = posixRefreshSystemState;
    table.killProcess = KillSelf;
    return table;
  }();
  return backend;
}

}  // namespace platform
