// What DOS can take as the name of a file. The host is a DOS program: a file
// that DOS cannot name is one the host could never open, whatever the
// platform that writes it.
#pragma once

#include <string_view>

namespace vorlux {

// Whether DOS can hold a file under `name`, a file name or a path relative
// to a directory ("NUMBER", "NODE1\NUMBER"): the file's name is not empty,
// and no byte is a blank, a control byte, a wildcard (DOS would take the
// name as a pattern) or another byte that DOS forbids in names:
// " + , : ; < = > [ ] | (a colon would name a drive, or on Windows a
// file's data stream). Separators, dots and long names are left to DOS,
// which cuts a long name to 8 characters.
bool dosCanHoldName(std::string_view name);

}  // namespace vorlux
