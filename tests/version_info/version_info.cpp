// version-info <program>: prints "Name=value" lines (UTF-8, LF) for the fixed file version and every
// string of the program's version resource, read with GetFileVersionInfoW and VerQueryValueW in the
// resource's first language. Exit status 1 when the program has no version resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lumenstack/console.h"
#include "lumenstack/text.h"

namespace {

// Queried in this order, which fixes the order of output lines; names with no value are skipped.
constexpr const wchar_t* stringNames[] = {L"CompanyName",    L"FileDescription",  L"FileVersion",
                                          L"InternalName",   L"LegalCopyright",   L"OriginalFilename",
                                          L"ProductName",    L"ProductVersion"};

std::string fixedVersion(const VS_FIXEDFILEINFO& fixed) {
  char text[64];
  const unsigned long ms = fixed.dwFileVersionMS, ls = fixed.dwFileVersionLS;
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", ms >> 16, ms & 0xffff, ls >> 16, ls & 0xffff);
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    (void)lumenstack::writeStandardError("usage: version-info <program>\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  std::vector<unsigned char> block(size);
  // A size of 0 leaves an empty block; the size test comes first, so GetFileVersionInfoW never
  // gets it.
  if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, block.data())) {
    (void)lumenstack::writeStandardError("no version resource\n");
    return 1;
  }
  std::string out;
  void* value = nullptr;
  UINT length = 0;
  // A missing or too short fixed block drops its line, but the run goes on.
  if (VerQueryValueW(block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    out += "FixedFileVersion=" + fixedVersion(*static_cast<const VS_FIXEDFILEINFO*>(value)) + "\n";
  }
  struct Translation {
    WORD language, codePage;
  };
  // The translation entry is an array of language and code page pairs; only the first pair is
  // used.
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < sizeof(Translation)) {
    (void)lumenstack::writeStandardError("no translation\n");
    return 1;
  }
  const Translation first = *static_cast<const Translation*>(value);
  wchar_t prefix[64];
  // Both values are four lowercase hex digits: language 0x0409 with code page 0x04b0 gives the key
  // "040904b0".
  std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", first.language, first.codePage);
  for (const wchar_t* name : stringNames) {
    const std::wstring query = std::wstring(prefix) + name;
    // Names with empty values are left out too.
    if (VerQueryValueW(block.data(), query.c_str(), &value, &length) && length > 0) {
      out += lumenstack::narrow(name) + "=" + lumenstack::narrow(static_cast<const wchar_t*>(value)) + "\n";
    }
  }
  (void)lumenstack::writeStandardOutput(out);
  return 0;
}
