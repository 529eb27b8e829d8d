// POSIX backend: the thread's last error and the mapping between errno and Win32 errors.
#include <cerrno>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// Win32 codes that only this mapping needs.
constexpr DWORD kErrorNotSameDevice = 17;
constexpr DWORD kErrorGenFailure = 31;
constexpr DWORD kErrorDirNotEmpty = 145;
constexpr DWORD kErrorBusy = 170;
constexpr DWORD kErrorCantResolveFilename = 1921;

// Kept per thread, so a failure on one thread does not replace the code another is about to read.
thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

DWORD posixGetLastError() { return lastError; }

void posixSetLastError(DWORD error) { lastError = error; }

// Several errnos share one code, so the errno cannot be recovered from the result.
DWORD posixErrorOfErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    // ENOENT does not tell a missing last name from a missing folder above it; both end here.
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EILSEQ:
      return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return kErrorInvalidHandle;
    case EXDEV:
      return kErrorNotSameDevice;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY:
      return kErrorDirNotEmpty;
    case EBUSY:
      return kErrorBusy;
    case ELOOP:
      return kErrorCantResolveFilename;
    // An errno not listed, such as EIO, gives 31 rather than 0, so a failure never reads as
    // success.
    default:
      return kErrorGenFailure;
  }
}

// Not the inverse of posixErrorOfErrno: EILSEQ becomes ERROR_INVALID_NAME there, which gives
// EINVAL here.
int posixErrnoOfError(DWORD error) {
  switch (error) {
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_NAME:
      return EINVAL;
    // Takes ERROR_PATH_NOT_FOUND too, agreeing with FailForLibrary, which turns ENOTDIR into
    // ENOENT. ERROR_SUCCESS would also land here, so callers rule it out first.
    default:
      return ENOENT;
  }
}

}  // namespace platform
