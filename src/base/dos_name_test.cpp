#include "base/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlux {
namespace {

TEST(DosName, NamesDosHoldsAsTheyAre) {
  const std::string_view held[] = {
      "NUMBER",
      "N",
      "NUMBERSCREEN",  // DOS cuts it to NUMBERSC
      "NODE1\\NUMBER",
      "NODE1/NUMBER",
      "..\\NUMBER",
      "NUM.BER",
      "NUM-BER_1~!#$%&'()@^`{}",
      "\x84RGER",  // CP437
      "\xFF",
  };
  for (std::string_view name : held) EXPECT_TRUE(dosCanHoldName(name)) << name;
}

TEST(DosName, NamesDosCannotHoldAreRefused) {
  const std::string refused[] = {
      "",
      "NODE1\\",
      "NODE1/",
      "NUM BER",
      " NUMBER",
      "NUM*",
      "*",
      "NUM?ER",
      "NUM\"BER",
      "NUM+BER",
      "NUM,BER",
      "NUM:BER",
      "NUM;BER",
      "NUM=BER",
      "NUM[BER",
      "NUM]BER",
      "NUM|BER",
      "NUM<BER",
      "NUM>BER",
      "NUM\tBER",
      "NUM\x01",
      "NUM\x1F",
      "NODE 1\\NUMBER",
      std::string("NUM\0BER", 7),
  };
  for (const std::string& name : refused) EXPECT_FALSE(dosCanHoldName(name)) << name;
}

}  // namespace
}  // namespace vorlux
