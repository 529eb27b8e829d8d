#include "folders/passed_over.h"

#include <string>

#include "folders/copy_failures.h"

void RecordPassedOver(const char* source, const char* target, const PassedOverEntry& entry) {
  const std::string sourceEntry = std::string(source) + "\\" + entry.name;
  const std::string targetEntry = std::string(target) + "\\" + entry.name;
  RecordCopyFailure(sourceEntry.c_str(), targetEntry.c_str(),
                    platform::PassedOverReasonText(entry.reason));
}
