// A version as the editions show it: a major and a minor part, written as
// major, ".", minor by the banner and the credit line alike.
#pragma once

#include <string_view>

namespace vorlux {

struct Version {
  std::string_view major;
  std::string_view minor;
};

}  // namespace vorlux
