#include "base/dos_name.h"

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

bool dosCanHoldName(std::string_view name) {
  // A name that ends in a separator leaves the file's own name empty.
  if (name.empty() || name.back() == '\\' || name.back() == '/') return false;
  for (const char byte : name) {
    if (forbidden(byte)) return false;
  }
  return true;
}

}  // namespace vorlux
