// Wide text (wchar_t: UTF-16 on Windows, UTF-32 on Linux): its conversion to the system
// code page, and printf-style formatting into a fixed buffer. Wide formats take %ls for a
// wide argument and never %s, whose meaning differs between Windows and C99.
#pragma once

#include <cstdarg>
#include <cstddef>

// Converts the terminated `text` into `out`, at most `outBytes` bytes terminator included,
// in the system code page with no flags and no default character. Returns the bytes
// written, or 0 when the conversion fails or does not fit; `out` then holds nothing
// usable.
int NarrowFromWide(const wchar_t* text, char* out, int outBytes);

// Formats into `out`, which has room for `count` wide characters (count > 0), like
// vswprintf. Output that does not fit is cut at the end of `out`; `out` is always
// terminated, and empty when nothing could be formatted.
void FormatWideText(wchar_t* out, std::size_t count, const wchar_t* format, va_list arguments);
