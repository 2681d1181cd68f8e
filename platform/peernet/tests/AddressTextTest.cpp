/*
 * Pins down the session address text from both sides: one test builds a text and parses it back,
 * the other runs a table of good and bad texts through the parser and then tries the longest host
 * name.
 */
#include <gtest/gtest.h>

#include "peernet/Peernet.h"

namespace yarvo::platform::peernet {
namespace {

TEST(AddressText, BuildsTheTextAndReadsItBack) {
  std::string text = BuildAddressText("192.168.0.4", 2801);
  // The parser takes keys in any order, so the round trip alone would not notice if the builder
  // changed their order; the literal does.
  EXPECT_EQ(text, "x-directplay:/provider=IP;hostname=192.168.0.4;port=2801");
  std::string host;
  int port = 0;
  ASSERT_TRUE(ParseAddressText(text, host, port));
  EXPECT_EQ(host, "192.168.0.4");
  EXPECT_EQ(port, 2801);
}

TEST(AddressText, ReadsOnlyWellFormedTexts) {
  struct st_Case {
    char const* text;
    bool ok;
    char const* host;
    int port;
  } const cases[] = {
      {"x-directplay:/port=5;hostname=game-host.lan;provider=IP", true, "game-host.lan", 5},
      {"x-directplay:/provider=IP;hostname=h;port=65535;traversalmode=2", true, "h", 65535},
      {"x-directplay:/provider=IP;hostname=h;port=0", false, "", 0},
      {"x-directplay:/provider=IP;hostname=h;port=65536", false, "", 0},
      {"x-directplay:/provider=IP;hostname=h;port=-1", false, "", 0},
      {"x-directplay:/provider=IP;hostname=h;port=12x", false, "", 0},
      {"x-directplay:/provider=IP;port=2801", false, "", 0},
      {"x-directplay:/provider=IP;hostname=;port=2801", false, "", 0},
      {"x-directplay:/provider=IP;hostname=a/b;port=2801", false, "", 0},
      {"x-directplay:/provider=IP;hostname=a b;port=2801", false, "", 0},
      {"x-directplay:/provider=IPX;hostname=h;port=2801", false, "", 0},
      {"x-directplay:/hostname=h;port=2801", false, "", 0},
      {"x-directplay:/provider=IP;hostname=h;hostname=k;port=1", false, "", 0},
      {"x-directplay:/provider=IP;hostname=h;junk;port=1", false, "", 0},
      {"http://provider=IP;hostname=h;port=1", false, "", 0},
      {"", false, "", 0},
  };
  for (auto const& c : cases) {
    // Start values that no row expects, so a rejected text that still wrote an output shows up:
    // with port=65536 the host "h" is fine by itself, yet both must stay as set here.
    std::string host = "unchanged";
    int port = -7;
    EXPECT_EQ(ParseAddressText(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_EQ(host, "unchanged") << c.text;
      EXPECT_EQ(port, -7) << c.text;
    }
  }
  std::string longName(256, 'a');
  std::string host;
  int port = 0;
  // 256 letters are one over the limit; substr(1) below drops one, and the remaining 255 must
  // pass.
  EXPECT_FALSE(ParseAddressText(BuildAddressText(longName, 1), host, port));
  EXPECT_TRUE(ParseAddressText(BuildAddressText(longName.substr(1), 1), host, port));
}

}  // namespace
}  // namespace yarvo::platform::peernet
