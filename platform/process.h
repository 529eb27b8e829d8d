// Ending the process: the one way out, so that the transcript always closes with its
// exit event.
#pragma once

namespace platform {

// Records the exit in the transcript, flushes it, then ends the process with `code`.
[[noreturn]] void exit(int code);

}  // namespace platform
