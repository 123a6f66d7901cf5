#include "base/dos_name.h"

#include "base/ascii.h"

namespace vorlux {
namespace {

constexpr std::string_view forbiddenInNames = "*?\"+,:;<=>[]|";

bool forbidden(char byte) {
  // DOS forbids blanks and every control byte.
  if (static_cast<unsigned char>(byte) <= ' ') return true;
  for (const char each : forbiddenInNames) {
    if (byte == each) return true;
  }
  return false;
}

}  // namespace

// As Windows reads a name: trailing colons go, the device name ends at the
// first dot or colon, blanks before that go too ("NUL .BBS", "COM1:").
// Windows 10 also reads the superscript digits as COM and LPT numbers.
bool namesDevice(std::wstring_view path) {
  while (!path.empty() && path.back() == L':') path.remove_suffix(1);
  std::wstring_view name = splitPath(path).name;
  name = name.substr(0, name.find(L'.'));
  while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
  if (name.size() == 3) {
    return equalIgnoringAsciiCase(name, L"CON") || equalIgnoringAsciiCase(name, L"PRN") ||
           equalIgnoringAsciiCase(name, L"AUX") || equalIgnoringAsciiCase(name, L"NUL");
  }
  const std::wstring_view portDigits = L"123456789\u00B9\u00B2\u00B3";
  return name.size() == 4 && portDigits.find(name[3]) != std::wstring_view::npos &&
         (equalIgnoringAsciiCase(name.substr(0, 3), L"COM") ||
          equalIgnoringAsciiCase(name.substr(0, 3), L"LPT"));
}

bool dosCanHoldName(std::string_view name) {
  // A name that ends in a separator leaves the file's own name empty.
  if (name.empty() || name.back() == '\\' || name.back() == '/') return false;
  for (const char byte : name) {
    if (forbidden(byte)) return false;
  }
  return true;
}

}  // namespace vorlux
