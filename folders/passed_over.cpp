#include "folders/passed_over.h"

#include "folders/copy_failures.h"

namespace {

// The handler has no context of its own: the one collector alive takes what it is told.
std::vector<PassedOverEntry>* collecting = nullptr;

void Collect(const char* name, platform::DWORD attributes, platform::PassedOverReason reason) {
  if (collecting != nullptr) collecting->push_back({name, attributes, reason});
}

}  // namespace

PassedOverEntries::PassedOverEntries() : kept_(platform::SetPassedOverHandler(Collect)) {
  collecting = &entries_;
}

PassedOverEntries::~PassedOverEntries() {
  collecting = nullptr;
  platform::SetPassedOverHandler(kept_);
}

void RecordPassedOver(const char* source, const char* target, const PassedOverEntry& entry) {
  const std::string sourceEntry = std::string(source) + "\\" + entry.name;
  const std::string targetEntry = std::string(target) + "\\" + entry.name;
  RecordCopyFailure(sourceEntry.c_str(), targetEntry.c_str(),
                    platform::PassedOverReasonText(entry.reason));
}
