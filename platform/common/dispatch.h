// The common layer's dispatch to the system backend of the build (system_backend.h): the
// backend it calls and the busy hook it tells at each step. The core never includes this
// header, and no backend does.
#pragma once

#include "platform/base/system_backend.h"

namespace platform {

// The backend the dispatch calls: the build's, with a crash point (TCI_KILL_AT) armed.
const SystemBackend& Backend();

// Calls the busy hook (SetBusyHook), if one is set: each step of a long scan or copy.
void TellBusy();

}  // namespace platform
