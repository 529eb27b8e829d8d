// POSIX backend: whether the Wine prefix that Windows is presented from is there, so that
// a wrong WINEPREFIX is named as such instead of showing as a drive that is missing.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_system.h"

namespace platform {

BOOL posixCheckSystemPresent(std::string& problem) {
  const std::string& prefix = posixPrefix();
  if (prefix.empty()) {
    problem = "There is no Wine prefix: neither WINEPREFIX nor HOME is set.";
    return FALSE;
  }
  struct stat status {};
  if (stat(prefix.c_str(), &status) != 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    problem = "The Wine prefix\n" + prefix + "\n" +
              (missing ? "does not exist."
                       : std::string("cannot be reached: ") + std::strerror(errno) + ".");
    return FALSE;
  }
  if (!S_ISDIR(status.st_mode)) {
    problem = "The Wine prefix\n" + prefix + "\nis not a folder.";
    return FALSE;
  }
  const std::string devices = prefix + "/dosdevices";
  if (stat(devices.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    problem = "The Wine prefix\n" + prefix + "\nholds no dosdevices folder, so it has no drives.";
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform
