#include "support/process_end.h"

#include "platform/common/interface_backend.h"
#include "platform/process.h"

void EndProcess(ExitStatus status) {
  platform::exit(platform::Interface().IsScripted() ? static_cast<int>(status) : 0);
}
