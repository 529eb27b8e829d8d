// The entries the directory search passes over because no Windows path can name them, so
// that what cannot be copied is reported instead of missing without a word.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

struct PassedOverEntry {
  std::string name;
  platform::DWORD attributes;
  platform::PassedOverReason reason;
};

// Collects the entries passed over by the directory searches made while it lives. One
// collector at a time: listings are drained before anything else is listed.
class PassedOverEntries {
 public:
  PassedOverEntries();
  ~PassedOverEntries();
  PassedOverEntries(const PassedOverEntries&) = delete;
  PassedOverEntries& operator=(const PassedOverEntries&) = delete;

  const std::vector<PassedOverEntry>& Entries() const { return entries_; }

 private:
  std::vector<PassedOverEntry> entries_;
  platform::PassedOverHandler kept_;
};

// Records that `entry`, found in the folder `source`, was not copied into `target`.
void RecordPassedOver(const char* source, const char* target, const PassedOverEntry& entry);
