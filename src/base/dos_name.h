// What DOS can take as the name of a file. The host is a DOS program: a file
// that DOS cannot name is one the host could never open, whatever the
// platform that writes it.
#pragma once

#include <string_view>

namespace vorlux {

// The bytes besides blanks and control bytes that DOS forbids in a name,
// the wildcards first.
constexpr std::string_view forbiddenInDosNames = "*?\"+,;<=>[]|";

// DOS takes a name holding one of these as a pattern, which may match
// another file.
constexpr std::string_view dosWildcards = forbiddenInDosNames.substr(0, 2);

// Whether DOS can hold a file under `name`, a file name or a path relative
// to a directory ("NUMBER", "NODE1\NUMBER"): the file's name is not empty,
// and no byte is a blank, a control byte or one of `forbiddenInDosNames`.
// Separators, dots and long names are left to DOS, which cuts a long name
// to 8 characters.
bool dosCanHoldName(std::string_view name);

}  // namespace vorlux
