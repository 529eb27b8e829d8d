#include "platform/base/passed_over.h"

#include <set>
#include <vector>

#include "platform/base/terminal_text.h"
#include "platform/system.h"

namespace platform {
namespace {

std::vector<PassedOverEntry> passedOverByLastSearch;

}  // namespace

const std::vector<PassedOverEntry>& PassedOverByLastSearch() { return passedOverByLastSearch; }

void ReportPassedOver(const std::string& path, const char* name, DWORD attributes,
                      PassedOverReason reason) {
  static std::set<std::string> reported;
  if (reported.insert(path).second) {
    PrintNotice("passed over " + path + ": " + PassedOverReasonText(reason));
  }
  passedOverByLastSearch.push_back({name, attributes, reason});
}

void ForgetPassedOver() { passedOverByLastSearch.clear(); }

}  // namespace platform
