// POSIX backend: the files the program takes its settings from, read whole, within the
// bound, and only when they are regular files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/base/terminal_text.h"
#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// A file descriptor closed when it goes out of scope, keeping the errno that tells why an
// earlier call failed.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    const int saved = errno;
    if (descriptor_ >= 0) close(descriptor_);
    errno = saved;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Why a file of this status is not read, or Read when it may be.
SettingsFileRead RefusalOf(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return SettingsFileRead::Folder;
  if (!S_ISREG(status.st_mode)) return SettingsFileRead::SpecialFile;
  if (static_cast<std::uintmax_t>(status.st_size) > kSettingsFileLimit) {
    return SettingsFileRead::TooLarge;
  }
  return SettingsFileRead::Read;
}

// ReadSettingsFile of the native `path`. The file is judged by its status before it is
// opened, so that the refusal can say why; the open takes regular files only, whatever
// took the file's place meanwhile, and the size is judged again on what was opened. The
// read stops one byte past the bound, so that a file that grows meanwhile is refused
// rather than read without end.
SettingsFileRead ReadNativeSettingsFile(const std::string& path, std::string* content) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return SettingsFileRead::Failed;
  if (const SettingsFileRead refusal = RefusalOf(named); refusal != SettingsFileRead::Read) {
    return refusal;
  }
  const Descriptor file(posixOpenRegularForReading(path, O_RDONLY));
  if (file.get() < 0) {
    return errno == kNotRegularFileErrno ? SettingsFileRead::SpecialFile : SettingsFileRead::Failed;
  }
  struct stat opened {};
  if (fstat(file.get(), &opened) != 0) return SettingsFileRead::Failed;
  if (const SettingsFileRead refusal = RefusalOf(opened); refusal != SettingsFileRead::Read) {
    return refusal;
  }
  content->clear();
  content->reserve(static_cast<std::size_t>(opened.st_size));
  char buffer[65536];
  while (content->size() <= kSettingsFileLimit) {
    const std::size_t wanted = std::min(sizeof buffer, kSettingsFileLimit + 1 - content->size());
    const ssize_t got = read(file.get(), buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SettingsFileRead::Failed;
    if (got == 0) break;
    content->append(buffer, static_cast<std::size_t>(got));
  }
  if (content->size() > kSettingsFileLimit) {
    content->clear();
    return SettingsFileRead::TooLarge;
  }
  return SettingsFileRead::Read;
}

}  // namespace

SettingsFileRead posixReadSettingsFile(const char* path, std::string* content) {
  NativePath native;
  if (const DWORD error = posixTranslatePath(path, native); error != ERROR_SUCCESS) {
    errno = posixErrnoOfError(error);
    return SettingsFileRead::Failed;
  }
  return ReadNativeSettingsFile(native.path, content);
}

std::string posixSettingsFileOrNothing(const std::string& path, const char* what) {
  std::string content;
  const SettingsFileRead result = ReadNativeSettingsFile(path, &content);
  if (result == SettingsFileRead::Read) return content;
  if (result != SettingsFileRead::Failed) {
    PrintNotice(std::string(what) + " " + path + " " + SettingsFileRefusal(result) +
                "; taken as missing");
  } else if (errno != ENOENT && errno != ENOTDIR) {
    PrintNotice(std::string("cannot read ") + what + " " + path + ": " + std::strerror(errno) +
                "; taken as missing");
  }
  return {};
}

}  // namespace platform
