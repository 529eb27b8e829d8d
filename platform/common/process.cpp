// Ending the process, with the transcript's last line written first.
#include "platform/process.h"

#include <cstdlib>

#include "platform/common/progress_line.h"
#include "platform/common/transcript.h"

namespace platform {

void exit(int code) {
  progress_line::Clear();
  transcript::Exit(code);
  transcript::Close();
  std::exit(code);
}

}  // namespace platform
