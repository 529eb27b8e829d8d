// The entries the directory search passes over because no Windows path can name them
// (EnumerationPassedOver), so that what cannot be copied is reported instead of missing
// without a word.
#pragma once

#include "platform/system.h"

using PassedOverEntry = platform::PassedOverEntry;

// Records that `entry`, found in the folder `source`, was not copied into `target`.
void RecordPassedOver(const char* source, const char* target, const PassedOverEntry& entry);
