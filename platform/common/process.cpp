// Ending the process, with the transcript's last lines written first: the copy's summary
// when a copy ran, then the exit.
#include "platform/process.h"

#include <cstdlib>

#include "platform/base/terminal_text.h"
#include "platform/common/copy_tally.h"
#include "platform/common/interface_backend.h"
#include "platform/common/progress_line.h"
#include "platform/common/transcript.h"
#include "platform/system.h"

namespace platform {

// A copy cut short by a fatal end is summed up as far as it went. An unattended run that
// copied says so on a terminal too, where a person waits for it.
void exit(int code) {
  progress_line::Clear();
  if (CopyHasBegun()) {
    MarkCopyEnded();
    transcript::Summary(CurrentCopyTally(), CopySeconds());
    if (Interface().IsScripted() && IsDryRun() == FALSE && StderrTerminalColumns() > 0) {
      PrintNotice(TallyLine(CurrentCopyTally(), CopySeconds()));
    }
  }
  transcript::Exit(code);
  transcript::Close();
  std::exit(code);
}

}  // namespace platform
