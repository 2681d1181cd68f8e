// The game's network command classes: their wire indices after the framework's, the shift that
// one more class before them causes, their base wire form, and the remote key command's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "CommandBytes.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimCommands.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {
namespace {

using commandbytes::NetBytes;
using commandbytes::NetRead;
using commandbytes::PutFloat;
using commandbytes::PutLE32;
using commandbytes::t_Bytes;
using playcore::cl_CommandDispatcher;
using playcore::cl_SimCommand;

// The classes in the order of the network format, from index 6.
constexpr char const* kOrder[] = {
    "cl_SimTradeCommand",      "cl_OfficeCommand",        "cl_SimInventoryRemoveItemCommand",
    "cl_BuildingCommand",      "cl_DynastyCommand",       "cl_SimProductionCommand",
    "cl_CourtCommand",         "cl_BuildBuildingCommand", "cl_SimGameCommand",
    "cl_SimChangeNameCommand", "cl_SetImpactCommand",     "cl_ShipCommand",
    "cl_RemoteKeyCommand",
};

int IndexOf(char const* name) {
  return cl_CommandDispatcher::GetNetClassIdx(*cl_ClassRegistrar::FindCreateStruct(name));
}

// Each test starts the two libraries afresh, as a program does.
class GameCommands : public ::testing::Test {
 protected:
  void SetUp() override { Start(nullptr); }
  void TearDown() override {
    ExitLib();
    playcore::ExitLib();
    playcore::InitLib(*kernel::cl_Core::GetInstance());
  }
  // The framework's classes, then `extra` when given (a build with one class more), then ours.
  void Start(st_ObjectCreateStruct const* extra) {
    ExitLib();
    playcore::ExitLib();
    ASSERT_TRUE(playcore::InitLib(*kernel::cl_Core::GetInstance()));
    if (extra) cl_CommandDispatcher::RegisterNetClass(*extra);
    ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  }
};

TEST_F(GameCommands, TheThirteenClassesFollowTheFrameworksFiveInTheirOrder) {
  for (int i = 0; i < 13; ++i) EXPECT_EQ(IndexOf(kOrder[i]), 6 + i) << kOrder[i];
  // A second start of the library appends nothing.
  ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  EXPECT_EQ(IndexOf("cl_RemoteKeyCommand"), 18);
  // The polls' command comes after the thirteen.
  EXPECT_EQ(IndexOf("cl_EventCommand"), 19);
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassRTTITypeID(20), 0);
}

// A program that starts the game library before the framework's gets the same indexes.
TEST_F(GameCommands, TheGameLibraryStartedFirstStillFollowsTheFrameworksFive) {
  ExitLib();
  playcore::ExitLib();
  ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  ASSERT_TRUE(playcore::InitLib(*kernel::cl_Core::GetInstance()));
  EXPECT_EQ(IndexOf("cl_SimCommand"), 1);
  EXPECT_EQ(IndexOf("cl_SimMoveCommand"), 5);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(IndexOf(kOrder[i]), 6 + i) << kOrder[i];
}

TEST_F(GameCommands, OneClassMoreBeforeThemShiftsEveryIndexAndPeersMisreadEachOther) {
  cl_RemoteKeyCommand key;
  key.SetTarget(5);
  t_Bytes const sent = NetBytes(key);  // a peer whose table has the thirteen from 6
  ASSERT_EQ(sent[0], 18);

  Start(&playcore::cl_SetTransformCommand::m_cs);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(IndexOf(kOrder[i]), 7 + i) << kOrder[i];
  // Index 18 is the ship command here: the bytes are read as the wrong class.
  auto read = NetRead(sent);
  EXPECT_TRUE(read == nullptr || yarvo::DynamicCast<cl_RemoteKeyCommand>(read.Get()) == nullptr);
}

TEST_F(GameCommands, EachClassTravelsInTheBaseFormOfItsKind) {
  // Classes with fields of their own: the key and build commands below, the economy's and the
  // sim's and the ship's in their own tests.
  constexpr char const* kOwnRecords[] = {"cl_RemoteKeyCommand",
                                         "cl_BuildBuildingCommand",
                                         "cl_BuildingCommand",
                                         "cl_SimTradeCommand",
                                         "cl_SimInventoryRemoveItemCommand",
                                         "cl_DynastyCommand",
                                         "cl_SimProductionCommand",
                                         "cl_SetImpactCommand",
                                         "cl_SimGameCommand",
                                         "cl_SimChangeNameCommand",
                                         "cl_OfficeCommand",
                                         "cl_CourtCommand",
                                         "cl_ShipCommand"};
  for (char const* name : kOrder) {
    if (std::any_of(std::begin(kOwnRecords), std::end(kOwnRecords),
                    [name](char const* own) { return std::strcmp(name, own) == 0; })) {
      continue;
    }
    cl_SmartPointer<cl_SimCommand> command =
        yarvo::DynamicCast<cl_SimCommand>(cl_ClassRegistrar::CreateObject(name));
    ASSERT_NE(command, nullptr) << name;
    command->SetTarget(0x01020304);
    command->SetValueInt("Local", 9);  // properties stay on the peer that made the command
    t_Bytes expected{static_cast<unsigned char>(IndexOf(name))};
    PutLE32(expected, 0x01020304);
    auto* result = yarvo::DynamicCast<playcore::cl_SimResultCommand>(command.Get());
    if (result) {
      result->SetSourceCoreID(77);
      PutLE32(expected, 77);
    }
    EXPECT_EQ(NetBytes(*command), expected) << name;
    auto read = NetRead(expected);
    ASSERT_NE(read, nullptr) << name;
    EXPECT_STREQ(read->NameOfClass(), name);
    EXPECT_EQ(read->GetTarget(), 0x01020304);
    EXPECT_EQ(read->GetProperty("Local"), nullptr) << name;
  }
}

TEST_F(GameCommands, RemoteKeyCommandSendsFourKeysAndTheVectorButNotTheExtra) {
  cl_RemoteKeyCommand key;
  key.SetTarget(0);
  key.m_aiKeyValues[0] = 12;
  key.m_aiKeyValues[1] = -1;
  key.m_aiKeyValues[2] = 0x7FFFFFFF;
  key.m_aiKeyValues[3] = 3;
  key.m_iKeyExtra = 99;
  key.m_KeyVector = services::cl_Vector3(1.5f, -2.0f, 0.25f);
  t_Bytes golden{18};           // net class index
  PutLE32(golden, 0);           // target
  PutLE32(golden, 12);          // key value 1
  PutLE32(golden, 0xFFFFFFFF);  // key value 2
  PutLE32(golden, 0x7FFFFFFF);  // key value 3
  PutLE32(golden, 3);           // key value 4
  PutFloat(golden, 1.5f);       // vector x
  PutFloat(golden, -2.0f);      // vector y
  PutFloat(golden, 0.25f);      // vector z
  EXPECT_EQ(NetBytes(key), golden);

  auto read = NetRead(golden);
  auto* copy = yarvo::DynamicCast<cl_RemoteKeyCommand>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_aiKeyValues[2], 0x7FFFFFFF);
  EXPECT_FLOAT_EQ(copy->m_KeyVector.y, -2.0f);
  EXPECT_EQ(copy->m_iKeyExtra, 1);  // never sent: the default

  // A record one byte short is no command, and leaves the command as it was.
  cl_RemoteKeyCommand kept;
  services::cl_MemStream cut(golden.data() + 1, static_cast<int>(golden.size()) - 2, false);
  EXPECT_FALSE(kept.NetLoad(cut));
  EXPECT_EQ(kept.m_aiKeyValues[0], -1);
}

// The build order: owner, town, prototype in 16 bits, area in 8 bits, position and rotation.
TEST_F(GameCommands, BuildBuildingCommandSendsTheOrderAndTheWholePlace) {
  cl_BuildBuildingCommand build;
  build.SetOwnerID(-1);
  build.SetCity(7);
  build.SetProto(-2);
  build.SetAreaID(200);
  build.SetPosition({1.5f, -2.0f, 3.0f});
  build.SetRotation({0.0f, 90.0f, -0.5f});
  t_Bytes golden{13};                              // net class index
  PutLE32(golden, 0);                              // target
  PutLE32(golden, 0xFFFFFFFF);                     // owner
  PutLE32(golden, 7);                              // town
  golden.insert(golden.end(), {0xFE, 0xFF, 200});  // prototype, area
  for (float value : {1.5f, -2.0f, 3.0f, 0.0f, 90.0f, -0.5f}) PutFloat(golden, value);
  EXPECT_EQ(NetBytes(build), golden);

  auto read = NetRead(golden);
  auto* copy = yarvo::DynamicCast<cl_BuildBuildingCommand>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOwnerID(), -1);
  EXPECT_EQ(copy->GetActingSimID(), -1);
  EXPECT_EQ(copy->GetCity(), 7);
  EXPECT_EQ(copy->GetProto(), -2);
  EXPECT_EQ(copy->GetAreaID(), 200);
  EXPECT_EQ(copy->GetPosition(), services::cl_Vector3(1.5f, -2.0f, 3.0f));
  EXPECT_EQ(copy->GetRotation(), services::cl_Vector3(0.0f, 90.0f, -0.5f));

  // One byte short is no command, and leaves the command as it was.
  cl_BuildBuildingCommand kept;
  services::cl_MemStream cut(golden.data() + 1, static_cast<int>(golden.size()) - 2, false);
  EXPECT_FALSE(kept.NetLoad(cut));
  EXPECT_EQ(kept.GetOwnerID(), 0);
  EXPECT_EQ(kept.GetPosition(), services::cl_Vector3());
}

TEST_F(GameCommands, RemoteKeyCommandSavegameRecordRoundTrips) {
  cl_SmartPointer<cl_RemoteKeyCommand> key = new cl_RemoteKeyCommand();
  key->SetTarget(4);
  key->m_aiKeyValues[1] = 42;
  key->m_KeyVector = services::cl_Vector3(3.0f, 2.0f, 1.0f);
  key->SetValueInt("Kept", 5);
  auto save = [](kernel::cl_Serializeable& root) {
    kernel::cl_SerializeStream out;
    out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
    out.AddSerializeable(root);
    services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  t_Bytes const first = save(*key);
  services::cl_MemStream source(first.data(), static_cast<int>(first.size()), false);
  kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  cl_RemoteKeyCommand* loaded = nullptr;
  for (int i = 0; i < in.GetSerializeableCnt() && !loaded; ++i) {
    loaded = yarvo::DynamicCast<cl_RemoteKeyCommand>(in.GetSerializeable(i));
  }
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTarget(), 4);
  EXPECT_EQ(loaded->m_aiKeyValues[1], 42);
  EXPECT_EQ(loaded->GetValueInt("Kept"), 5);
  EXPECT_EQ(save(*loaded), first);
}

TEST_F(GameCommands, TheHostOfAGameIsTheGamesServer) {
  auto host = playcore::cl_CommandServer::CreateHost();
  EXPECT_NE(yarvo::DynamicCast<cl_OrvelCommandServer>(host.Get()), nullptr);
  ExitLib();
  EXPECT_EQ(
      yarvo::DynamicCast<cl_OrvelCommandServer>(playcore::cl_CommandServer::CreateHost().Get()),
      nullptr);
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
