// DOS names and paths, read the way DOS reads them on whatever system the
// code runs: what a path's parts are, what DOS can hold as a file's name,
// the names Windows opens as devices, and storage for a path as DOS takes
// it. The host is a DOS program: a file that DOS cannot name is one the host
// could never open, whatever the platform that writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlux {

// A path's parts, each a view into it. '\' and '/' separate directories; a
// colon ends the drive, and past the drive the directory (on Windows a data
// stream follows it):
//
//   path                            drive  directory           name
//   "C:\ZELDOR\DISPLAY\NUMBER.BBS"  "C:"   "\ZELDOR\DISPLAY\"  "NUMBER.BBS"
//   "C:NUMBER.BBS"                  "C:"   ""                  "NUMBER.BBS"
//   "DISPLAY/NUMBER.BBS"            ""     "DISPLAY/"          "NUMBER.BBS"
//   "NUMBER.BBS"                    ""     ""                  "NUMBER.BBS"
//   "C:\ZELDOR\"                    "C:"   "\ZELDOR\"          ""
template <typename Char>
struct PathParts {
  std::basic_string_view<Char> drive;
  std::basic_string_view<Char> directory;
  std::basic_string_view<Char> name;
};

namespace detail {

// Where the name in `path` starts: after its last separator or colon.
template <typename Char>
constexpr std::size_t nameStart(std::basic_string_view<Char> path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':') {
    --start;
  }
  return start;
}

// 2 where `path` begins with a drive letter and a colon, else 0.
template <typename Char>
constexpr std::size_t driveLength(std::basic_string_view<Char> path) {
  if (path.size() < 2 || path[1] != ':') return 0;
  const Char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') ? 2 : 0;
}

template <typename Char>
constexpr PathParts<Char> splitPath(std::basic_string_view<Char> path) {
  const std::size_t drive = driveLength(path);
  const std::size_t name = nameStart(path);
  return {{path.data(), drive},
          {path.data() + drive, name - drive},
          {path.data() + name, path.size() - name}};
}

}  // namespace detail

constexpr PathParts<char> splitPath(std::string_view path) { return detail::splitPath(path); }
constexpr PathParts<wchar_t> splitPath(std::wstring_view path) { return detail::splitPath(path); }

// The drive and the directory of `path`, separator included: what a name
// beside its file follows ("C:\ZELDOR\DISPLAY\", "C:", or nothing).
constexpr std::string_view directoryOf(std::string_view path) {
  return {path.data(), detail::nameStart(path)};
}
constexpr std::wstring_view directoryOf(std::wstring_view path) {
  return {path.data(), detail::nameStart(path)};
}

// DOS's number of the drive `path` names: 1 for A:, 2 for B: and so on, 0
// for the current drive.
constexpr std::uint16_t driveNumber(std::string_view path) {
  if (detail::driveLength(path) == 0) return 0;
  return static_cast<std::uint16_t>((path[0] & ~0x20) - 'A' + 1);
}

// Whether the last name of `path` is one that Windows opens as a device
// wherever it stands: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in
// any case, with or without an extension ("NUL.BBS").
bool namesDevice(std::wstring_view path);

// Whether DOS can hold a file under `name`, a file name or a path relative
// to a directory ("NUMBER", "NODE1\NUMBER"): the file's name is not empty,
// and no byte is a blank, a control byte, a wildcard (DOS would take the
// name as a pattern) or another byte that DOS forbids in names:
// " + , : ; < = > [ ] | (a colon would name a drive, or on Windows a
// file's data stream). Separators, dots and long names are left to DOS,
// which cuts a long name to 8 characters.
bool dosCanHoldName(std::string_view name);

// A path as DOS takes it: ASCIZ, up to `capacity` bytes. Constant-initialised,
// so that one in static storage, where the DOS platform keeps them, costs no
// code.
template <std::size_t capacity>
struct DosText {
  char text[capacity + 1] = {};
  std::size_t size = 0;

  std::string_view view() const { return {text, size}; }
  bool operator==(const DosText& other) const { return view() == other.view(); }
  void clear() {
    size = 0;
    text[0] = '\0';
  }
  // False, with the name as it was, when `part` does not fit or holds a NUL,
  // which would end the name DOS sees early.
  bool append(std::string_view part) {
    if (part.size() > capacity - size || part.find('\0') != std::string_view::npos) return false;
    for (const char byte : part) text[size++] = byte;
    text[size] = '\0';
    return true;
  }
};

// DOS's longest path: a longer one is no name DOS can use, and is refused
// before any call.
using DosName = DosText<80>;
// What TRUENAME gives: at most 128 bytes with the NUL.
using CanonicalName = DosText<127>;

// `name` in the directory of the file `path` names, into `formed`; false
// when it does not fit.
inline bool inDirectory(std::string_view path, std::string_view name, DosName& formed) {
  formed.clear();
  return formed.append(directoryOf(path)) && formed.append(name);
}

}  // namespace vorlux
