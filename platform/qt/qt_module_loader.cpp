// Only the Linux program's answer to window_backend.h: its window module, found and loaded
// with the system's dynamic loader, and what is missing when there is none.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/common/window_backend.h"
#include "platform/common/window_module.h"

namespace platform {
namespace {

constexpr char kModuleName[] = TCI_WINDOW_MODULE_NAME;
constexpr char kNeedsQt[] = "Qt 6 Widgets (Debian package libqt6widgets6)";

// What looking for the module came to: its table, or else the first problem of a file
// that was there under its name.
struct Search {
  const WindowModule* module = nullptr;
  std::string problem;
  bool loaderRefused = false;  // the dynamic loader missed a library the module needs
};

// Keeps the first problem met; a later place may still give the module.
void Note(Search& search, const std::string& problem, bool loaderRefused) {
  if (!search.problem.empty()) return;
  search.problem = problem;
  search.loaderRefused = loaderRefused;
}

// Keeps what the dynamic loader said of the module `module` names: a fault of the file
// itself when its message names it, or else a library it needs that is not there.
void NoteLoaderMessage(Search& search, const std::string& module, const std::string& message) {
  const bool ownFault = message.find(module) != std::string::npos;
  Note(search, ownFault ? message : module + ": " + message, !ownFault);
}

// The module's table, if `handle` is a window module of this build of the program; any
// other library is unloaded again.
void TakeTable(void* handle, const std::string& where, Search& search) {
  using Entry = const WindowModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, kWindowModuleEntry));
  const WindowModule* table = entry != nullptr ? entry() : nullptr;
  if (table != nullptr && table->interface == kWindowModuleInterface &&
      table->programVersion != nullptr && std::strcmp(table->programVersion, TCI_VERSION) == 0) {
    search.module = table;
    return;
  }
  Note(search,
       where + (table == nullptr ? ": not a window module of tolvanConfigInstaller"
                                 : ": a window module of another build of tolvanConfigInstaller"),
       false);
  dlclose(handle);
}

// Loads `path` if it is a module the program may trust as much as itself: a regular file
// owned by root or by the program's owner, that nobody may change whom the program's own
// permission bits do not already let. The file is loaded through the descriptor it was
// checked on, so that what is loaded is what was checked.
void LoadTrusted(const std::string& path, const struct stat& program, Search& search) {
  // Not blocking, so that a FIFO of the module's name cannot hold the program.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      Note(search, path + ": " + std::strerror(errno), false);
    return;
  }
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    Note(search, path + ": not a regular file", false);
  } else if (status.st_uid != 0 && status.st_uid != program.st_uid) {
    Note(search, path + ": not loaded, as its owner is neither root nor the program's", false);
  } else if ((status.st_mode & ~program.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    Note(search, path + ": not loaded, as others than the program's writers may change it", false);
  } else {
    const std::string descriptor = "/proc/self/fd/" + std::to_string(file);
    if (void* handle = dlopen(descriptor.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      TakeTable(handle, path, search);
    } else {
      // The loader names the descriptor where it means the file.
      std::string message = dlerror();
      if (message.rfind(descriptor, 0) == 0) message.replace(0, descriptor.size(), path);
      NoteLoaderMessage(search, path, message);
    }
  }
  close(file);
}

// Loads the module by its name from the system's library path, as the dynamic loader
// searches it for every library of the program (LD_LIBRARY_PATH included).
void LoadFromLibraryPath(Search& search) {
  if (void* handle = dlopen(kModuleName, RTLD_NOW | RTLD_LOCAL)) {
    TakeTable(handle, kModuleName, search);
    return;
  }
  const std::string message = dlerror();
  // Not being there is no problem of the module's.
  const std::string absent = std::string(kModuleName) + ": cannot open shared object file";
  if (message.rfind(absent, 0) != 0) NoteLoaderMessage(search, kModuleName, message);
}

// Looks for the module beside the running executable (as the kernel names it, whatever
// its command line says), then on the system's library path, then where installing puts
// it, relative to the executable. Never in the current folder unless the library path
// itself names it. Once, at the first call.
const Search& LoadedModule() {
  static const Search found = [] {
    Search search;
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable);
    struct stat program {};
    const bool located = length > 0 && static_cast<std::size_t>(length) < sizeof executable &&
                         stat("/proc/self/exe", &program) == 0;
    std::string folder;
    if (located) {
      folder.assign(executable, static_cast<std::size_t>(length));
      folder.erase(folder.rfind('/'));
      LoadTrusted(folder + "/" + kModuleName, program, search);
    }
    if (search.module == nullptr) LoadFromLibraryPath(search);
    if (search.module == nullptr && located) {
      LoadTrusted(folder + "/" TCI_WINDOW_MODULE_INSTALLED "/" + kModuleName, program, search);
    }
    return search;
  }();
  return found;
}

}  // namespace

// The module says whether its windows can be shown; without one, what the window needs.
bool WindowSystemPresent(std::string& needed) {
  const Search& search = LoadedModule();
  if (search.module != nullptr) return search.module->windowSystemPresent(needed);
  if (search.loaderRefused) {
    needed = std::string(kNeedsQt) + " for its window module, which did not load (" +
             search.problem + ")";
  } else {
    needed = std::string("its window module ") + kModuleName + " beside it and " + kNeedsQt +
             " for its window" + (search.problem.empty() ? "" : " (" + search.problem + ")");
  }
  return false;
}

// A Linux program's streams are those of the terminal or the redirection it was given.
void UseStartingConsole() {}

std::unique_ptr<InterfaceBackend> CreateWindowInterface(WindowSystemUnreachable unreachable) {
  return std::unique_ptr<InterfaceBackend>(LoadedModule().module->createInterface(unreachable));
}

}  // namespace platform
