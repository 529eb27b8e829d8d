// Cleaning up after an interrupted process: a backend that gives a file a temporary name
// remembers it here for as long as the name stands, and this service removes it when the
// process is ended by SIGINT, SIGTERM or SIGHUP (by a console control event on Windows),
// then lets the interrupt take its usual course. An interrupt that the process was started
// to ignore stays ignored. Backends only: the core never calls it.
#pragma once

namespace platform {

// Remembers `path` (native, as the backend's system calls take it) as the file to remove
// should the process be interrupted from now on, in place of any path remembered before.
// Called once the file bears that name, never before: a name that another file took in
// between is never removed.
void RememberTemporaryFile(const char* path);

// Forgets the remembered path: the name has been renamed over its target, or removed.
void ForgetTemporaryFile();

}  // namespace platform
