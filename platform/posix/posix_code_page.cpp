// POSIX backend: the prefix's ANSI code page, the one its Windows programs write their
// text in: as Wine records it in system.reg, else as Wine would choose it for the locale.
#include <locale.h>

#include <cstdlib>
#include <string>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

constexpr UINT kWesternEuropean = 1252;

// The ANSI code pages of the Windows locales Wine gives these languages (and, where one
// language has two, these territories); every other language has 1252. Hindi has none on
// Windows, and Wine gives it UTF-8.
struct LocaleCodePage {
  const char* locale;  // "ll" or "ll_TT"
  UINT codePage;
};
constexpr LocaleCodePage kLocaleCodePages[] = {
    {"ja", 932},  {"zh_CN", 936}, {"zh_SG", 936}, {"zh_TW", 950}, {"zh_HK", 950},  {"zh", 936},
    {"ko", 949},  {"th", 874},    {"vi", 1258},   {"ru", 1251},   {"uk", 1251},    {"be", 1251},
    {"bg", 1251}, {"pl", 1250},   {"cs", 1250},   {"sk", 1250},   {"hu", 1250},    {"sl", 1250},
    {"hr", 1250}, {"ro", 1250},   {"el", 1253},   {"tr", 1254},   {"he", 1255},    {"ar", 1256},
    {"fa", 1256}, {"lt", 1257},   {"lv", 1257},   {"et", 1257},   {"hi", CP_UTF8},
};

UINT CodePageOf(const std::string& locale) {
  for (const LocaleCodePage& entry : kLocaleCodePages) {
    if (locale == entry.locale) return entry.codePage;
  }
  return 0;
}

// The locale the C library takes from the environment for character types, as Wine takes
// it: LC_ALL, else LC_CTYPE, else LANG.
std::string EnvironmentLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

// Wine takes the locale the C library sets: one that is not installed leaves "C".
bool IsInstalled(const std::string& locale) {
  const locale_t handle = newlocale(LC_CTYPE_MASK, locale.c_str(), static_cast<locale_t>(0));
  if (handle == static_cast<locale_t>(0)) return false;
  freelocale(handle);
  return true;
}

}  // namespace

UINT posixCodePageOfLocale(std::string_view locale) {
  const std::string name(locale.substr(0, locale.find_first_of(".@")));
  const std::string language = name.substr(0, name.find('_'));
  if (const UINT codePage = CodePageOf(name)) return codePage;
  if (const UINT codePage = CodePageOf(language)) return codePage;
  return kWesternEuropean;
}

// Wine rewrites the value whenever it starts in another locale, so it names the code page
// of the last Windows program that ran in the prefix. A value that is no number is none.
UINT posixAnsiCodePage() {
  for (const RegistryString& value : posixRegistryStrings(
           posixSystemRegistry(), R"(System\\CurrentControlSet\\Control\\Nls\\CodePage)")) {
    if (!SameInAnyCase(value.name, "ACP")) continue;
    const std::string& digits = value.value;
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      break;
    }
    return static_cast<UINT>(std::stoul(digits));
  }
  const std::string locale = EnvironmentLocale();
  return posixCodePageOfLocale(IsInstalled(locale) ? locale : "C");
}

}  // namespace platform
