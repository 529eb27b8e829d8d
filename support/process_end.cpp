/*
 * Keeps one process-wide flag, read at the moment of ending, so the latest setting decides the
 * status.
 */
#include "support/process_end.h"

#include "platform/process.h"

namespace {

bool unattendedRun = true;

}  // namespace

void SetUnattendedRun(bool unattended) { unattendedRun = unattended; }

bool IsUnattendedRun() { return unattendedRun; }

void EndProcess(ExitStatus status) { platform::exit(unattendedRun ? static_cast<int>(status) : 0); }
