// Ending the process, with the transcript's last line written first.
#include "platform/process.h"

#include <cstdlib>

#include "platform/common/transcript.h"

namespace platform {

void exit(int code) {
  transcript::Exit(code);
  transcript::Close();
  std::exit(code);
}

}  // namespace platform
