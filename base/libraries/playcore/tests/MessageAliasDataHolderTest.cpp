/*
 * Checks how a message's data holder turns its aliases (names bound to objects) and its values
 * (strings and floats) into bytes and back, in a network form and in a savegame form. The usual
 * path is to fill a holder, write it, and read the bytes into a second holder. The network form
 * sends one-byte indices from a name table, while the savegame form stores the names themselves.
 * That table and the world that resolves object identifiers are static and outlive a test, so the
 * fixture sets and clears the world, and a test that adds names has to remove them.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/Position.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/Testing.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_LogCapture;
using yarvo::services::cl_MemStream;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using Bytes = std::vector<unsigned char>;

// 261 is 0x0105, so its low bytes differ and are not zero: the little-endian form 05 01 00 00 in
// the expected bytes would expose a swapped or shortened identifier.
constexpr int kTargetID = 261;

// A world with one object (identifier 261) in which holders resolve identifiers, and the
// library's alias names registered.
struct MessageFixture : ::testing::Test {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  cl_SmartPointer<cl_SimObject> target = new cl_SimObject();
  cl_SmartPointer<cl_MessageAliasDataHolder> holder = new cl_MessageAliasDataHolder();

  // The names must be registered before a test builds network bytes, since entries are written by
  // index. The target gets its identifier before it is attached, and the world is set last, once
  // it can resolve 261.
  void SetUp() override {
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
    target->SetID(kTargetID);
    world->AttachObject(*target);
    cl_MessageAliasDataHolder::SetWorld(world);
  }
  // The static world pointer is cleared before the world exits, so no later read resolves objects
  // in a closed world. The library is not shut down here, so the name table carries over into the
  // next test.
  void TearDown() override {
    cl_MessageAliasDataHolder::SetWorld(nullptr);
    world->Exit();
  }

  static cl_SmartPointer<cl_Position> Spot(float x, float y, float z, int area) {
    cl_SmartPointer<cl_Position> spot = new cl_Position();
    spot->SetPosition({x, y, z});
    spot->SetMoveAreaID(area);
    return spot;
  }
  static Bytes Net(cl_MessageAliasDataHolder& holder) {
    cl_MemStream out;
    EXPECT_TRUE(holder.NetSave(out));
    return {out.GetData(), out.GetData() + out.GetSize()};
  }
  // Gives back the holder's own verdict; the damage tests rely on false here, while an object that
  // cannot be resolved still counts as a successful read.
  static bool Read(cl_MessageAliasDataHolder& holder, Bytes const& bytes) {
    cl_MemStream in(bytes.data(), static_cast<int>(bytes.size()));
    return holder.NetLoad(in);
  }
};

TEST_F(MessageFixture, TheLibraryRegistersTheSystemNames) {
  char const* const names[] = {"LastButton",   "TF0",         "TF1",        "TF2",
                               "_SELECTION_",  "__TARGET",    "dynasty",    "Proto",
                               "CreditNumber", "_MEMBER_CNT", "PamphletIdx"};
  for (int i = 0; i < 11; ++i) {
    // Indices start at 1 because 0 is the answer for an unknown name, which is also why index 0
    // reads back as an empty name below.
    EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasIdx(names[i]), i + 1) << names[i];
    EXPECT_STREQ(cl_MessageAliasDataHolder::GetAliasName(static_cast<unsigned char>(i + 1)),
                 names[i]);
  }
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasIdx("lastbutton"), 0);  // indices are case-sensitive
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasIdx(""), 0);
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasIdx(nullptr), 0);
  EXPECT_STREQ(cl_MessageAliasDataHolder::GetAliasName(0), "");
  // The count includes the reserved slot 0, so it is one past the last valid index and also the
  // index the next registered name will get.
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasName(cl_MessageAliasDataHolder::GetAliasCnt()),
            nullptr);

  // A second start registers nothing more.
  unsigned char const count = cl_MessageAliasDataHolder::GetAliasCnt();
  ExitLib();
  InitLib(*yarvo::kernel::cl_Core::GetInstance());
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasCnt(), count);
}

TEST_F(MessageFixture, TheNameTableHoldsIndicesUpTo253) {
  unsigned char const before = cl_MessageAliasDataHolder::GetAliasCnt();
  // Starting at the current count makes the number in each name equal to its index: "Extra253"
  // lands on 253, the last slot of a table whose count ends at 254.
  for (int i = before; i < cl_MessageAliasDataHolder::ms_MaxAliasNames; ++i) {
    cl_MessageAliasDataHolder::RegisterAlias(("Extra" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasCnt(), 254);
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasIdx("Extra253"), 253);
  cl_LogCapture capture;
  cl_MessageAliasDataHolder::RegisterAlias("Overflow");
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "Overflow is not registered"));
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasIdx("Overflow"), 0);

  // The last index travels: it is read back as the same byte.
  holder->SetDataFloat("Extra253", 1.0f);
  Bytes const bytes = Net(*holder);
  // Read in order: 00 ends the empty alias section, 04 is a float, FD is index 253, 00 00 80 3F is
  // 1.0, and 00 ends the values. As a signed byte FD would be -3, so the index has to be handled
  // as unsigned.
  EXPECT_EQ(bytes, (Bytes{0x00, 0x04, 0xFD, 0x00, 0x00, 0x80, 0x3F, 0x00}));
  cl_SmartPointer<cl_MessageAliasDataHolder> copy = new cl_MessageAliasDataHolder();
  EXPECT_TRUE(Read(*copy, bytes));
  EXPECT_FLOAT_EQ(copy->GetDataFloat("Extra253"), 1.0f);
  // The extra names would otherwise stay in the static table and disturb other tests: the damaged
  // form with index 200 is only refused while no name holds that index.
  yarvo::playcore::testing::TruncateAliasNames(before);
  EXPECT_EQ(cl_MessageAliasDataHolder::GetAliasCnt(), before);
}

TEST_F(MessageFixture, NetworkFormGoldenBytes) {
  EXPECT_EQ(Net(*holder), (Bytes{0x00, 0x00}));  // an empty holder: two section ends

  // The two aliases take different routes: a position is sent by value, with its coordinates and
  // area, while a simulated object is sent only as its identifier and looked up in the reader's
  // world.
  holder->AddAlias("TF0", Spot(1.0f, 2.0f, -0.5f, 7), true);
  holder->AddAlias("__TARGET", target, true);
  holder->SetDataString("Proto", "ab");
  holder->SetDataFloat("_MEMBER_CNT", 3.0f);
  Bytes const golden = {
      // aliases in map order ("_" sorts before letters)
      0x02, 0x06, 0x05, 0x01, 0x00, 0x00,  // kind 2 object, "__TARGET", identifier 261
      0x01, 0x02,                          // kind 1 position, "TF0"
      0x00, 0x00, 0x80, 0x3F,              // x 1.0
      0x00, 0x00, 0x00, 0x40,              // y 2.0
      0x00, 0x00, 0x00, 0xBF,              // z -0.5
      0x07, 0x00, 0x00, 0x00,              // move area 7
      0x00,                                // end of the aliases
      // values in the property map's order
      0x03, 0x08, 0x02, 0x00, 0x00, 0x00, 0x61, 0x62,  // kind 3 string, "Proto", "ab"
      0x04, 0x0A, 0x00, 0x00, 0x40, 0x40,              // kind 4 float, "_MEMBER_CNT", 3.0
      0x00,                                            // end of the values
  };
  // "__TARGET" comes before "TF0" although "_" (95) follows "T" (84) in ASCII. It does precede "t"
  // (116), so the alias map compares names in lower case; changing that comparison would change
  // the bytes sent.
  EXPECT_EQ(Net(*holder), golden);

  cl_SmartPointer<cl_MessageAliasDataHolder> copy = new cl_MessageAliasDataHolder();
  ASSERT_TRUE(Read(*copy, golden));
  EXPECT_EQ(copy->GetAlias("__TARGET"), target.Get());
  auto* spot = yarvo::DynamicCast<cl_Position>(copy->GetAlias("TF0"));
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->GetPosition(), (yarvo::services::cl_Vector3{1.0f, 2.0f, -0.5f}));
  EXPECT_EQ(spot->GetMoveAreaID(), 7);
  EXPECT_EQ(spot->GetAssignedAreaID(), 7);
  // Only the position counts as kept: reading made it, and nobody else owns it. The target belongs
  // to the world, so the holder merely refers to it.
  EXPECT_EQ(copy->GetKeptObjectCount(), 1);
  EXPECT_STREQ(copy->GetDataString("Proto"), "ab");
  EXPECT_FLOAT_EQ(copy->GetDataFloat("_MEMBER_CNT"), 3.0f);
  EXPECT_EQ(Net(*copy), golden);
}

TEST_F(MessageFixture, WhatTheNetworkFormLeavesOut) {
  cl_SmartPointer<cl_CoreNode> list = new cl_CoreNode("list");
  holder->AddAlias("lastbutton", target, true);  // no index: the index lookup minds the case
  holder->AddAlias("TF1", list, true);           // neither a position nor a simulated object
  // The temporary pointer is the sole owner and is destroyed at the end of this statement. The
  // holder keeps a position alive, as the golden test shows with its temporary spots, but not a
  // simulated object, so nothing is left to send.
  holder->AddAlias("TF2", cl_SmartPointer<cl_SimObject>(new cl_SimObject()), true);  // gone
  holder->SetDataFloat("Unregistered", 1.0f);
  // The text is sent as kind 4, a float: 12.5 is 0x41480000, hence 00 00 48 41. The reader
  // therefore ends up with a float property where the sender had set a string; "ab" in the golden
  // test stays a string.
  holder->SetDataString("CreditNumber", "12.5");  // a string that reads as a number

  cl_LogCapture capture;
  Bytes const bytes = Net(*holder);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "NetAlias name not found lastbutton"));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "NetProperty name not found Unregistered"));
  EXPECT_EQ(bytes, (Bytes{0x00,                                         // no alias travels
                          0x04, 0x09, 0x00, 0x00, 0x48, 0x41, 0x00}));  // "CreditNumber", 12.5

  cl_SmartPointer<cl_MessageAliasDataHolder> copy = new cl_MessageAliasDataHolder();
  ASSERT_TRUE(Read(*copy, bytes));
  yarvo::kernel::cl_Property* credit = copy->GetProperty("CreditNumber");
  ASSERT_NE(credit, nullptr);
  EXPECT_TRUE(credit->IsExactly<yarvo::kernel::cl_FloatProperty>());
  EXPECT_FLOAT_EQ(copy->GetDataFloat("CreditNumber"), 12.5f);
}

TEST_F(MessageFixture, StringsAreBounded) {
  std::string const longest(cl_MessageAliasDataHolder::ms_MaxNetStringBytes, 'x');
  holder->SetDataString("Proto", longest.c_str());
  cl_SmartPointer<cl_MessageAliasDataHolder> copy = new cl_MessageAliasDataHolder();
  ASSERT_TRUE(Read(*copy, Net(*holder)));
  EXPECT_EQ(std::string(copy->GetDataString("Proto")), longest);

  cl_LogCapture capture;
  // One byte over the limit drops the whole value instead of cutting it, which leaves just the two
  // section ends.
  holder->SetDataString("Proto", (longest + "x").c_str());
  EXPECT_EQ(Net(*holder), (Bytes{0x00, 0x00}));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "is not sent"));
}

// Every damaged form fails the holder whole: nothing of it is set, not even the entries before
// the damage, and no entry is read from the middle of another.
TEST_F(MessageFixture, DamagedFormsFailWhole) {
  // The count is the first index without a name, so this stays just past the table when the
  // library registers more names.
  unsigned char const unknownIndex = cl_MessageAliasDataHolder::GetAliasCnt();
  // The length 01 00 01 00 is 0x00010001, or 65537. All those bytes are really supplied below, so
  // the refusal comes from the bound and not from a stream that ends early.
  Bytes overlong = {0x00, 0x03, 0x08, 0x01, 0x00, 0x01, 0x00};  // 65537 bytes
  overlong.resize(overlong.size() + 65537, 'a');
  overlong.push_back(0x00);
  struct Case {
    char const* what;
    Bytes bytes;
    char const* log;
  };
  // Each row pairs the bytes with a piece of the error expected in the log, so a form refused for
  // a different reason fails the test. "No end of the values" holds a complete alias and a
  // complete float before the end is missed; neither may reach the holder.
  Case const cases[] = {
      {"nothing", {}, "Alias section ends early"},
      {"no end of the aliases", {0x02, 0x06, 0x05, 0x01, 0x00, 0x00}, "Alias section ends early"},
      {"a value kind among the aliases",
       {0x03, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       "Alias kind 3 unknown"},
      {"kind -1", {0xFF, 0x02, 0x00, 0x00}, "Alias kind -1 unknown"},
      {"index 0", {0x02, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}, "Alias Idx not found 0"},
      {"an index past the table",
       {0x02, unknownIndex, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00},
       "Alias Idx not found"},
      {"index 200", {0x02, 0xC8, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}, "Alias Idx not found 200"},
      {"a cut position", {0x01, 0x02, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00}, "kind 1 ends early"},
      {"no end of the values",
       {0x02, 0x06, 0x05, 0x01, 0x00, 0x00, 0x00, 0x04, 0x0A, 0x00, 0x00, 0x40, 0x40},
       "Property section ends early"},
      {"an alias kind among the values",
       {0x00, 0x01, 0x0A, 0x00, 0x00, 0x40, 0x40, 0x00},
       "Property kind 1 unknown"},
      {"a value index past the table",
       {0x00, 0x04, unknownIndex, 0x00, 0x00, 0x40, 0x40, 0x00},
       "Property Idx not found"},
      {"a negative string length",
       {0x00, 0x03, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
       "string of -1 bytes"},
      {"a string past the end",
       {0x00, 0x03, 0x08, 0x10, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00},
       "string of 16 bytes"},
      {"a string over the bound", overlong, "string of 65537 bytes"},
  };
  cl_SmartPointer<cl_CoreNode> other = new cl_CoreNode("other");
  for (Case const& c : cases) {
    cl_SmartPointer<cl_MessageAliasDataHolder> copy = new cl_MessageAliasDataHolder();
    // An alias set beforehand shows that a failed read also leaves existing content alone: the map
    // must still hold exactly this one entry, neither cleared nor extended.
    copy->AddAlias("Proto", other, true);
    cl_LogCapture capture;
    EXPECT_FALSE(Read(*copy, c.bytes)) << c.what;
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, c.log)) << c.what;
    EXPECT_EQ(copy->GetAliasMap().size(), 1u) << c.what;
    EXPECT_FALSE(copy->HasData()) << c.what;
    EXPECT_EQ(copy->GetKeptObjectCount(), 0) << c.what;
  }
}

TEST_F(MessageFixture, ObjectsThatCannotBeResolved) {
  // An object that no longer exists here sets no alias; the rest is read.
  Bytes const missing = {0x02, 0x06, 0xE7, 0x03, 0x00, 0x00, 0x00,
                         0x04, 0x0A, 0x00, 0x00, 0x40, 0x40, 0x00};
  // E7 03 00 00 is identifier 999, which no object in this world has. The entry is skipped after
  // its full length, so the float 3.0 behind it is still found at the right place.
  ASSERT_TRUE(Read(*holder, missing));
  EXPECT_FALSE(holder->HasAlias());
  EXPECT_FLOAT_EQ(holder->GetDataFloat("_MEMBER_CNT"), 3.0f);

  // Without a world nothing can be resolved.
  Bytes const present = {0x02, 0x06, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00};
  cl_MessageAliasDataHolder::SetWorld(nullptr);
  cl_LogCapture capture;
  cl_SmartPointer<cl_MessageAliasDataHolder> lost = new cl_MessageAliasDataHolder();
  // A missing world is logged as an error but does not fail the read, unlike damaged bytes.
  EXPECT_TRUE(Read(*lost, present));
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "WORLD NOT SET DURING NETLOAD"));
  EXPECT_FALSE(lost->HasAlias());

  // The world is held weakly: once it is gone, reading finds none.
  cl_MessageAliasDataHolder::SetWorld(world);
  {
    cl_SmartPointer<cl_SimWorld> passing = new cl_SimWorld();
    cl_MessageAliasDataHolder::SetWorld(passing);
  }
  EXPECT_EQ(cl_MessageAliasDataHolder::GetWorld(), nullptr);

  // An alias already present keeps its object, whatever the case of its name.
  cl_MessageAliasDataHolder::SetWorld(world);
  cl_SmartPointer<cl_CoreNode> other = new cl_CoreNode("other");
  holder->AddAlias("__target", other, true);
  // The world is set again, so 261 does resolve to the target here; it is the existing entry under
  // "__target" that wins, because the alias map ignores case.
  ASSERT_TRUE(Read(*holder, present));
  EXPECT_EQ(holder->GetAlias("__TARGET"), other.Get());
}

TEST_F(MessageFixture, SavegameForm) {
  cl_SmartPointer<cl_CoreNode> list = new cl_CoreNode("list");
  holder->AddAlias("TF0", Spot(4.0f, 5.0f, 6.0f, 2), true);
  holder->AddAlias("__TARGET", target, true);
  holder->AddAlias("Unsent", target, true);  // saved by name: no index is needed here
  holder->AddAlias("TF1", list, true);
  holder->AddAlias("TF2", cl_SmartPointer<cl_SimObject>(new cl_SimObject()), true);
  holder->SetDataString("Proto", "kept");

  cl_SerializeStream out;
  out.AddSerializeable(*holder);
  cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  // Every call opens a new stream over the same saved bytes, so the holder can be loaded once with
  // a world and once without.
  auto load = [&]() -> cl_SmartPointer<cl_MessageAliasDataHolder> {
    cl_MemStream source(memory.GetData(), memory.GetSize());
    cl_SerializeStream in;
    EXPECT_TRUE(in.Load(source));
    return yarvo::DynamicCast<cl_MessageAliasDataHolder>(in.GetSerializeable(0));
  };
  cl_SmartPointer<cl_MessageAliasDataHolder> loaded = load();
  ASSERT_TRUE(loaded);
  std::vector<std::string> names;
  for (auto const& [name, object] : loaded->GetAliasMap()) names.emplace_back(name.GetBuffer());
  // Of five aliases three come back. "TF1" is a plain node and the object of "TF2" is already
  // gone, so neither is saved, just as in the network form.
  EXPECT_EQ(names, (std::vector<std::string>{"__TARGET", "TF0", "Unsent"}));
  EXPECT_EQ(loaded->GetAlias("__TARGET"), target.Get());
  auto* spot = yarvo::DynamicCast<cl_Position>(loaded->GetAlias("TF0"));
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->GetPosition(), (yarvo::services::cl_Vector3{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(loaded->GetKeptObjectCount(), 1);
  EXPECT_STREQ(loaded->GetDataString("Proto"), "kept");

  cl_MessageAliasDataHolder::SetWorld(nullptr);
  cl_LogCapture capture;
  loaded = load();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "WORLD NOT SET DURING LOAD"));
  EXPECT_EQ(loaded->GetAlias("__TARGET"), nullptr);
  // The position survives without a world because its data is in the savegame itself; only aliases
  // that refer to an object by identifier depend on the world.
  EXPECT_NE(loaded->GetAlias("TF0"), nullptr);
}

}  // namespace
