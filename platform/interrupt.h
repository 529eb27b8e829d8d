// Cleaning up after an interrupted copy. While a file is copied, its temporary file is
// the one thing on disk that would outlive an interrupted process half-written; this
// service removes it when the process is ended by SIGINT, SIGTERM or SIGHUP (by a console
// control event on Windows) and then lets the interrupt take its usual course. An
// interrupt that the process was started to ignore stays ignored.
#pragma once

namespace platform {

// Remembers `path` (a Windows path, as the core holds it) as the temporary file to remove
// should the process be interrupted from now on, in place of any path remembered before.
// Called before the file is created, so that it never exists unremembered.
void RememberTemporaryFile(const char* path);

// Forgets the remembered path: the file has been renamed over its target, or deleted.
void ForgetTemporaryFile();

}  // namespace platform
