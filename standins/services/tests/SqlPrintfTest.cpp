// Our printf and format against SQLite's own: the same value (type and bytes) for ordinary
// formats, and an error at once where a width or precision would pass the length limit.
#include <gtest/gtest.h>

#include "SqlPrintfPair.h"

using namespace yarvo::services::testing;

namespace {

constexpr int kLimit = 1024 * 1024;

TEST(SqlPrintf, OrdinaryFormatsGiveSQLitesOwnValue) {
  cl_SqlPrintfPair pair(kLimit);
  ASSERT_TRUE(pair.Replaced());
  char const* const calls[] = {
      // whole numbers: flags, widths, precisions, length letters, every radix
      "printf('%d|%5d|%-5d|%05d|%+d|% d|%,d|%+ d', 42, 42, 42, 42, 42, 42, 1234567, 7)",
      "printf('%i %u %x %X %o %p %r %r %r', -7, -7, 255, 255, 8, 255, 1, 2, 13)",
      "printf('%lld %ld %lu %llx', 9223372036854775807, -1, -1, -9223372036854775808)",
      "printf('%.3d|%8.3d|%-8.3d|%#x|%#o|%#X|%,d', 5, 5, 5, 255, 8, 0, -1234567890123)",
      // floating point
      "printf('%f|%.2f|%10.3f|%-10.1f|%e|%E|%g|%G|%.0f', 3.14159, 3.14159, 3.14159, 3.14159, "
      "12345.678, "
      "12345.678, 0.0001, 1e20, 2.5)",
      "printf('%!.20g|%#g|%+.3e|%015.4f|%,f|%.500f', 0.1, 1.5, -0.000123, -2.5, 1234567.5, 1.0/3)",
      "printf('%f %g %e', 1e308 * 10, -1e308 * 10, 0.0 / 0)",
      "printf('%.*g|%20.10000g', 3, 2.0/3, 1.25)",
      // texts
      "printf('%s|%10s|%-10s|%.2s|%!.2s|%!5s|%5.1s', 'abc', 'abc', 'abc', 'abc', 'äöü', 'äö', "
      "'xyz')",
      "printf('%q|%Q|%w|%Q|%z|%.3q|%10Q', 'it''s', 'it''s', 'a\"b', NULL, 'zz', 'a''b''c', 'x')",
      "printf('%s|%s|%s|%d|%f', 3.5, x'41', NULL, '12abc', 'x')",
      // characters, with UTF-8 and repeated
      "printf('%c|%5c|%-5c|%.3c|%5.3c|%-5.3c|%.1000c', 'xyz', 'y', 'z', 'a', 'b', 'c', 'd')",
      "printf('%c|%3c|%-3c|%.2c|%4.2c', 'é', 'é', 'é', '€', '𝄞')",
      "printf('[%c][%c][%5c]', '', NULL, '')",
      "printf('%c', x'C3')",
      "printf('%c', x'F8808080808041')",
      // '*' widths and precisions, negative ones too
      "printf('%*d|%-*d|%*d|%.*f|%.*s|%*.*s', 6, 1, 6, 2, -6, 3, 2, 3.14159, -2, 'abcdef', -8, 3, "
      "'abcdef')",
      "printf('%.*d|%*c', -2147483648, 5, 4294967298, 'q')",
      // percent signs, %n, an unknown or internal letter ends the text
      "printf('%%|%5%|%-5%|%n|%*n|end', 9)",
      "printf('%')",
      "printf('100%')",
      "printf('a%yb', 1)",
      "printf('a%Tb')",
      "printf('a%Sb')",
      "printf('%5-d|', 3)",
      "printf('%.5.3d|', 3)",
      "printf('%l5d|', 3)",
      "printf('%*5d|', 3, 4)",
      "printf('%5*d|', 3, 4)",
      "printf('%-')",
      "printf('%.')",
      // missing arguments read as nothing; empty texts and no format
      "printf('%d %f %s %c|', 1)",
      "printf('')",
      "printf('%n')",
      "printf('%s', '')",
      "printf(NULL, 1)",
      "printf()",
      "printf(12.5)",
      "format('%d-%s', 4, 'x')",
      // a text that fits the limit by one byte
      "length(printf('%.*c', 1048575, 'x'))",
      "length(printf('%1048575d', 1))",
  };
  for (char const* call : calls) {
    std::string const sql = std::string("SELECT ") + call;
    st_SqlValue const theirs = pair.Theirs(sql), ours = pair.Ours(sql);
    EXPECT_EQ(ours.m_Code, SQLITE_OK) << call << ": " << ours.m_Error;
    EXPECT_EQ(ours.m_Type, theirs.m_Type) << call;
    EXPECT_EQ(ours.m_Bytes, theirs.m_Bytes) << call;
  }
}

// SQLite's own printf makes a text past the limit a byte at a time (seconds for the first) and
// then returns NULL; ours refuses it as too big before making it.
TEST(SqlPrintf, AWidthOrPrecisionPastTheLimitIsAnError) {
  cl_SqlPrintfPair pair(kLimit);
  char const* const calls[] = {
      "printf('%.*c', 999999999, 'x')", "format('%.*c', 999999999, 'x')",
      "printf('%.*c', 400000, '€')",    "printf('%999999999d', 1)",
      "printf('%*s', -2000000, 'x')",   "printf('%.*d', 2000000, 1)",
      "printf('%.*f', 999999999, 1.0)", "printf('%.2000000g', 1.0)",
      "printf('%*%', 2000000)",         "printf('%.1048576c', 'x')",
      "printf('%1048576d', 1)",         "printf('%.600000c%.600000c', 'x', 'y')",
  };
  for (char const* call : calls) {
    st_SqlValue const ours = pair.Ours(std::string("SELECT ") + call);
    EXPECT_EQ(ours.m_Code, SQLITE_TOOBIG) << call;
    EXPECT_EQ(ours.m_Error, "string or blob too big") << call;
  }
  // Precision only cuts a text: no limit is passed.
  EXPECT_EQ(pair.Ours("SELECT printf('%.*s|%.999999999q', 999999999, 'x', 'y')").m_Bytes, "x|y");
}

}  // namespace
