// The building's orders and the build order as records: exact network bytes (code 6 with the two
// properties it reads behind the order's fields), one byte short is no command, and the savegame
// records round trip with their fields after the base's; a build order of version 0 loads empty.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CommandBytes.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/PlaycoreLib.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {

// The build order as version 0 wrote it: the framework's part alone.
class cl_OldBuildOrderRecord : public cl_BuildBuildingCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OldBuildOrderRecord"; }
  char const* NameOfBaseClass() const override { return "cl_BuildBuildingCommand"; }
  // Calls the framework's Save directly and so passes over cl_BuildBuildingCommand's own: owner,
  // city, prototype, area, position and rotation do not reach the stream, whatever the object
  // holds.
  bool Save(kernel::cl_SerializeStream& stream) override {
    return playcore::cl_SimCommand::Save(stream);
  }
};
YARVO_IMPLEMENT_CLASS(cl_OldBuildOrderRecord, cl_BuildBuildingCommand, 0)

namespace {

using commandbytes::LoadRoot;
using commandbytes::NetBytes;
using commandbytes::NetRead;
using commandbytes::PutLE32;
using commandbytes::SaveRoot;
using commandbytes::t_Bytes;

// The index that opens a command's network bytes. It is asked of the dispatcher here, while the
// order test below also pins it as a plain number.
int IndexOf(st_ObjectCreateStruct const& cs) {
  return playcore::cl_CommandDispatcher::GetNetClassIdx(cs);
}

// The object's own Save written straight into memory.
t_Bytes RecordBytes(playcore::cl_SimCommand& command) {
  // The stream is detached before the bytes are copied out, and the copy is needed because the
  // memory stream ends with this function. A failed Save is reported but does not stop the test.
  services::cl_MemStream memory;
  kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  EXPECT_TRUE(command.Save(stream));
  stream.SetStream(nullptr);
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

class BuildingCommandRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // playcore comes first because this library's commands derive from its classes. The
    // unqualified InitLib and ExitLib are those of orvelgameobjects.
    ASSERT_TRUE(playcore::InitLib(*kernel::cl_Core::GetInstance()));
    ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  }
  void TearDown() override { ExitLib(); }
};

// The default target 0x0102 has two different low bytes, 02 then 01 in little endian, so a swapped
// byte order shows. The source -1 goes out as 0xFFFFFFFF, which the credit test writes into its
// expected bytes.
cl_SmartPointer<cl_BuildingCommand> Order(int code, uint32_t param, int target = 0x0102) {
  cl_SmartPointer<cl_BuildingCommand> order = new cl_BuildingCommand();
  order->SetTarget(target);
  order->SetSourceCoreID(-1);
  order->m_Code = code;
  order->m_Param = param;
  return order;
}

// Builds the 15 expected bytes by hand (index 1, target 4, source 4, param 4, code 1, result 1)
// and checks both directions against them, so writer and reader cannot drift together unnoticed.
TEST_F(BuildingCommandRecords, TheOrderTravelsAsParamCodeAndResultAfterTheHead) {
  cl_SmartPointer<cl_BuildingCommand> order = Order(cl_BuildingCommand::EN_CODE_AI_SETTING, 0x0E05);
  order->SetSourceCoreID(33);
  order->SetValueInt("GUIIdx", 4);  // a sheet's own property stays on its peer
  t_Bytes golden{static_cast<unsigned char>(IndexOf(cl_BuildingCommand::m_cs))};
  PutLE32(golden, 0x0102);  // target
  PutLE32(golden, 33);      // the module told of the result
  PutLE32(golden, 0x0E05);  // param: index 14, value 5
  golden.push_back(9);      // code
  golden.push_back(0);      // result
  // The computed index would follow a change in the order of the classes; the literal makes such a
  // change fail here. The credit test writes the same 9 straight into its bytes.
  ASSERT_EQ(golden[0], 9);
  EXPECT_EQ(NetBytes(*order), golden);
  auto read = NetRead(golden);
  auto* copy = yarvo::DynamicCast<cl_BuildingCommand>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTarget(), 0x0102);
  EXPECT_EQ(copy->GetSourceCoreID(), 33);
  EXPECT_EQ(copy->m_Param, 0x0E05u);
  EXPECT_EQ(copy->m_Code, 9);
  EXPECT_FALSE(copy->m_bResult);
  EXPECT_EQ(copy->GetProperty("GUIIdx"), nullptr);

  // Any result byte above 0 is true; a negative one false.
  for (auto const& [byte, result] :
       std::vector<std::pair<unsigned char, bool>>{{1, true}, {5, true}, {0xFF, false}}) {
    // Each case changes the last byte alone. 0xFF is read as a signed -1 and so counts as false,
    // while 5 is as true as 1.
    t_Bytes bytes = golden;
    bytes.back() = byte;
    auto held = NetRead(bytes);
    auto* read = yarvo::DynamicCast<cl_BuildingCommand>(held.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_bResult, result) << int(byte);
  }
  // One byte short is no command; a code one byte cannot carry is not sent.
  EXPECT_EQ(NetRead(t_Bytes(golden.begin(), golden.end() - 1)), nullptr);
  // Cut to one byte, 300 would arrive as 44, another order altogether, so NetSave has to report
  // failure.
  order->m_Code = 300;
  services::cl_MemStream out;
  EXPECT_FALSE(order->NetSave(out));
}

TEST_F(BuildingCommandRecords, ACreditOrderCarriesItsSimAndCreditNumberBehindTheOrder) {
  struct st_Case {
    char const* what;
    bool sim, number;
    // A bit for each property: 1 for the sim, 2 for the credit number, so both together give 3.
    unsigned char has;
  } const cases[] = {
      {"both", true, true, 3},
      {"no credit number", true, false, 1},
      {"neither", false, false, 0},
  };
  for (auto const& c : cases) {
    cl_SmartPointer<cl_BuildingCommand> order = Order(cl_BuildingCommand::EN_CODE_TAKE_CREDIT, 0);
    if (c.sim) order->SetValueInt(cl_BuildingCommand::kSimID, 4711);
    if (c.number) order->SetValueInt(cl_BuildingCommand::kCreditNumber, 2);
    t_Bytes golden{9};
    PutLE32(golden, 0x0102);
    PutLE32(golden, 0xFFFFFFFF);
    PutLE32(golden, 0);
    golden.insert(golden.end(), {6, 0, c.has});
    // Both numbers take their four bytes even when absent, filled with 0; the byte before them
    // tells a missing property from one whose value is 0. The command is 24 bytes long in all
    // three cases.
    PutLE32(golden, c.sim ? 4711 : 0);
    PutLE32(golden, c.number ? 2 : 0);
    EXPECT_EQ(NetBytes(*order), golden) << c.what;
    auto read = NetRead(golden);
    auto* copy = yarvo::DynamicCast<cl_BuildingCommand>(read.Get());
    ASSERT_NE(copy, nullptr) << c.what;
    EXPECT_EQ(copy->GetProperty(cl_BuildingCommand::kSimID) != nullptr, c.sim) << c.what;
    EXPECT_EQ(copy->GetProperty(cl_BuildingCommand::kCreditNumber) != nullptr, c.number) << c.what;
    EXPECT_EQ(copy->GetActingSimID(), c.sim ? 4711 : 0) << c.what;
    EXPECT_EQ(NetRead(t_Bytes(golden.begin(), golden.end() - 1)), nullptr) << c.what;
  }
  // Bits beyond the two properties make no command.
  t_Bytes odd{9};
  PutLE32(odd, 1);
  PutLE32(odd, 0xFFFFFFFF);
  PutLE32(odd, 0);
  // The length is that of a full credit order, so the refusal can come only from the 4, a bit that
  // stands for neither property.
  odd.insert(odd.end(), {6, 0, 4});
  PutLE32(odd, 0);
  PutLE32(odd, 0);
  EXPECT_EQ(NetRead(odd), nullptr);
}

TEST_F(BuildingCommandRecords, TheOrdersRecordKeepsCodeResultAndParamAfterTheBase) {
  // The record differs from the network form: here the code comes first and takes four bytes, then
  // the result, then the param. The param has its top bit set to show that all 32 bits survive.
  cl_SmartPointer<cl_BuildingCommand> order =
      Order(cl_BuildingCommand::EN_CODE_SELL_CART, 0x80000001u, 21);
  order->SetSourceCoreID(12);
  order->m_bResult = true;
  // The base's part is that of a plain result command; the order's fields follow.
  cl_SmartPointer<playcore::cl_SimResultCommand> base = new playcore::cl_SimResultCommand();
  base->SetTarget(21);
  base->SetSourceCoreID(12);
  t_Bytes expected = RecordBytes(*base);
  PutLE32(expected, 3);           // code
  expected.push_back(1);          // result
  PutLE32(expected, 0x80000001);  // param
  EXPECT_EQ(RecordBytes(*order), expected);

  // Set only after the comparison above, since the plain base command it is measured against
  // carries no property.
  order->SetValueInt(cl_BuildingCommand::kSimID, 8);  // properties stay with the saved command
  t_Bytes const first = SaveRoot(*order);
  auto copy = LoadRoot<cl_BuildingCommand>(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_Code, 3);
  EXPECT_TRUE(copy->m_bResult);
  EXPECT_EQ(copy->m_Param, 0x80000001u);
  EXPECT_EQ(copy->GetSourceCoreID(), 12);
  EXPECT_EQ(copy->GetValueInt(cl_BuildingCommand::kSimID), 8);
  // Saving the copy again must give the same bytes, which also covers saved fields not compared
  // one by one.
  EXPECT_EQ(SaveRoot(*copy), first);
}

TEST_F(BuildingCommandRecords, APendingBuildOrderKeepsItsPlaceAndVersion0LoadsEmpty) {
  cl_SmartPointer<cl_BuildBuildingCommand> build = new cl_BuildBuildingCommand();
  build->SetTarget(0);
  build->SetOwnerID(-1);
  build->SetCity(7);
  build->SetProto(-2);
  build->SetAreaID(200);
  // The coordinates are all exact as floats, so the loaded vectors can be compared for equality
  // below.
  build->SetPosition({1.5f, -2.0f, 3.0f});
  build->SetRotation({0.0f, 90.0f, -0.5f});
  t_Bytes const first = SaveRoot(*build);
  auto copy = LoadRoot<cl_BuildBuildingCommand>(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOwnerID(), -1);
  EXPECT_EQ(copy->GetCity(), 7);
  EXPECT_EQ(copy->GetProto(), -2);
  EXPECT_EQ(copy->GetAreaID(), 200);
  EXPECT_EQ(copy->GetPosition(), services::cl_Vector3(1.5f, -2.0f, 3.0f));
  EXPECT_EQ(copy->GetRotation(), services::cl_Vector3(0.0f, 90.0f, -0.5f));
  EXPECT_EQ(SaveRoot(*copy), first);

  cl_SmartPointer<cl_OldBuildOrderRecord> old = new cl_OldBuildOrderRecord();
  old->SetTarget(5);
  old->SetOwnerID(99);
  unsigned const current = cl_BuildBuildingCommand::m_cs.m_ClassVersion;
  // The class version is static and shared, so it is lowered for this one save and put back before
  // loading: the loader then runs at the current version and meets data marked 0. Left at 0, it
  // would spoil later saves.
  cl_BuildBuildingCommand::m_cs.m_ClassVersion = 0;
  t_Bytes const version0 = SaveRoot(*old);
  cl_BuildBuildingCommand::m_cs.m_ClassVersion = current;
  auto empty = LoadRoot<cl_BuildBuildingCommand>(version0);
  ASSERT_NE(empty, nullptr);
  // The target lies in the framework's part and survives. The owner 99 set above was not written,
  // so it comes back as 0 and not as 99.
  EXPECT_EQ(empty->GetTarget(), 5);
  EXPECT_EQ(empty->GetOwnerID(), 0);
  EXPECT_EQ(empty->GetProto(), 0);
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
