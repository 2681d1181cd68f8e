// The records of the economy's commands: savegame records round trip and older versions keep the
// defaults of what they lack; network forms carry their fields after the framework's head, read
// one-byte values back sign-extended and refuse to send a value one byte cannot carry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CommandBytes.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/TradeCommands.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"

namespace yarvo::orvelgameobjects {

// Records as older versions wrote them: the base's record, then what the test writes.
#define ORVELII_OLD_RECORD(name, real, base)                                \
  class name : public real {                                                \
    YARVO_DECLARE_CLASS()                                                   \
                                                                            \
   public:                                                                  \
    char const* NameOfClass() const override { return #name; }              \
    char const* NameOfBaseClass() const override { return #real; }          \
    bool Save(kernel::cl_SerializeStream& stream) override {                \
      if (!base::Save(stream)) return false;                                \
      if (ms_Tail) ms_Tail(stream);                                         \
      return true;                                                          \
    }                                                                       \
    static inline std::function<void(kernel::cl_SerializeStream&)> ms_Tail; \
  };                                                                        \
  YARVO_IMPLEMENT_CLASS(name, real, 0)

// Each of these classes derives from the real command but leaves the real class out when saving:
// Save runs the Save of the class named last and then writes whatever ms_Tail puts on the stream.
// Load is not overridden, so reading such a record back runs the real command's own loading code,
// which is what the version tests are after.
ORVELII_OLD_RECORD(cl_OldTradeRecord, cl_SimTradeCommand, playcore::cl_SimResultCommand)
ORVELII_OLD_RECORD(cl_OldProductionRecord, cl_SimProductionCommand, playcore::cl_SimCommand)
ORVELII_OLD_RECORD(cl_OldDynastyCommandRecord, cl_DynastyCommand, playcore::cl_SimResultCommand)
ORVELII_OLD_RECORD(cl_OldTaskFinishedRecord, cl_CommandTaskFinished, playcore::cl_SimCommand)
#undef ORVELII_OLD_RECORD

namespace {

using commandbytes::LoadRoot;
using commandbytes::NetBytes;
using commandbytes::NetRead;
using commandbytes::PutFloat;
using commandbytes::PutLE32;
using commandbytes::SaveRoot;
using commandbytes::t_Bytes;
using playcore::cl_SimCommand;

// Saved as the class version `version` wrote it: the real class's version set aside meanwhile.
template <class Old>
t_Bytes SaveAsVersion(st_ObjectCreateStruct& real, unsigned version,
                      std::function<void(kernel::cl_SerializeStream&)> tail,
                      std::function<void(Old&)> fill = nullptr) {
  // The tail is static to the Old class and the version belongs to the real class's shared create
  // struct, so both are set just before the save and put back right after it. A version left
  // behind would make later saves of the real command carry the wrong number, and a tail left
  // behind would leak into the next record of the same Old class.
  cl_SmartPointer<Old> old = new Old();
  // A field of the base's record, which comes before the tail. The version 2 trade checks that 21
  // comes back, so the base part is still read correctly in front of the hand-written ints.
  old->SetTarget(21);
  // Runs on the object and not on the stream, so a value set here reaches the record only if the
  // base's Save or the tail writes it.
  if (fill) fill(*old);
  Old::ms_Tail = std::move(tail);
  unsigned const current = real.m_ClassVersion;
  real.m_ClassVersion = version;
  t_Bytes bytes = SaveRoot(*old);
  real.m_ClassVersion = current;
  Old::ms_Tail = nullptr;
  return bytes;
}

// Reads a network form and casts it to the expected class; callers check for null before they use
// the result. The returned pointer takes hold of the object before the temporary from NetRead goes
// at the end of the statement, which a raw pointer kept in a local would not do.
template <class T>
cl_SmartPointer<T> NetReadAs(t_Bytes const& bytes) {
  return yarvo::DynamicCast<T>(NetRead(bytes).Get());
}

// The class's number as the dispatcher knows it, the first byte of a network form. It is looked up
// at run time so that the expected bytes don't depend on the order in which classes were
// registered. The tests narrow it to one byte.
int IndexOf(st_ObjectCreateStruct const& cs) {
  return playcore::cl_CommandDispatcher::GetNetClassIdx(cs);
}

// Sets up the libraries around each test, since the records need their classes registered to be
// created by name or number.
class EconomyCommandRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base library comes first, then this one. A failed ASSERT here keeps the test body from
    // running. TearDown leaves only this library, so playcore's InitLib has to return true again
    // when several tests run in one process.
    ASSERT_TRUE(playcore::InitLib(*kernel::cl_Core::GetInstance()));
    ASSERT_TRUE(InitLib(*kernel::cl_Core::GetInstance()));
  }
  void TearDown() override { ExitLib(); }
};

// Saves, loads and saves again, and compares the two byte strings. That alone would miss a field
// that Save leaves out, as both strings would lack it, so the getters are checked afterwards as
// well.
TEST_F(EconomyCommandRecords, EverySavegameRecordRoundTripsByteForByte) {
  // Item 12, count 40, from 101 to 202. The range check is switched off because a new command has
  // it on: a flag lost on the way would come back as true and be noticed.
  cl_SmartPointer<cl_SimTradeCommand> trade =
      new cl_SimTradeCommand(12, 40, 101, INVENTORY_SELL, 202, INVENTORY_EQUIPMENT, false);
  trade->SetTarget(5);
  trade->SetSourceCoreID(33);
  trade->SetResult(TRANSFER_ERROR_NOT_ENOUGH_MONEY);
  cl_SmartPointer<cl_SimProductionCommand> production = new cl_SimProductionCommand(17, 303);
  cl_SmartPointer<cl_SimInventoryRemoveItemCommand> removal =
      new cl_SimInventoryRemoveItemCommand(8, 3, INVENTORY_SELL);
  cl_SmartPointer<cl_SetImpactCommand> impact = new cl_SetImpactCommand(296, 1.5f, 250.0f, 2);
  cl_SmartPointer<cl_DynastyCommand> dynasty = new cl_DynastyCommand();
  dynasty->m_eAction = cl_DynastyCommand::EN_ACTION_CREDIT_STOP;
  dynasty->m_bFlag = true;
  dynasty->m_iParam = 404;
  dynasty->SetValueInt("CreditNumber", 2);  // a property: kept with the command's record
  cl_SmartPointer<playcore::cl_SimObject> object = new playcore::cl_SimObject();
  cl_SmartPointer<kernel::cl_CoreNode> task = new kernel::cl_CoreNode();
  task->SetName("Task");
  // Refers to both an object and a named node, so the record has to bring back more than plain
  // numbers.
  cl_SmartPointer<cl_CommandTaskFinished> finished = new cl_CommandTaskFinished(object, task);

  cl_SmartPointer<cl_SimCommand> const commands[] = {trade,  production, removal,
                                                     impact, dynasty,    finished};
  for (auto const& command : commands) {
    // Moves the target away from what it was, for the trade from 5 to 14, so that the base's field
    // takes part in the comparison too.
    command->SetTarget(command->GetTarget() + 9);
    t_Bytes const first = SaveRoot(*command);
    // Loaded through the common base: the class to create has to come from the record itself,
    // which the name check below confirms.
    auto loaded = LoadRoot<cl_SimCommand>(first);
    ASSERT_NE(loaded, nullptr) << command->NameOfClass();
    EXPECT_STREQ(loaded->NameOfClass(), command->NameOfClass());
    EXPECT_EQ(SaveRoot(*loaded), first) << command->NameOfClass();
  }

  auto tradeCopy = LoadRoot<cl_SimTradeCommand>(SaveRoot(*trade));
  ASSERT_NE(tradeCopy, nullptr);
  EXPECT_EQ(tradeCopy->GetSourceID(), 101);
  EXPECT_EQ(tradeCopy->GetDestID(), 202);
  EXPECT_EQ(tradeCopy->GetSourceInventoryType(), INVENTORY_SELL);
  EXPECT_EQ(tradeCopy->GetDestInventoryType(), INVENTORY_EQUIPMENT);
  EXPECT_EQ(tradeCopy->GetItemID(), 12);
  EXPECT_EQ(tradeCopy->GetItemCnt(), 40);
  EXPECT_EQ(tradeCopy->GetResult(), TRANSFER_ERROR_NOT_ENOUGH_MONEY);
  EXPECT_FALSE(tradeCopy->CheckLoadingDistance());
  EXPECT_EQ(tradeCopy->GetSourceCoreID(), 33);
  auto impactCopy = LoadRoot<cl_SetImpactCommand>(SaveRoot(*impact));
  ASSERT_NE(impactCopy, nullptr);
  EXPECT_EQ(impactCopy->GetImpactID(), 296);
  EXPECT_FLOAT_EQ(impactCopy->GetValue(), 1.5f);
  EXPECT_FLOAT_EQ(impactCopy->GetPrice(), 250.0f);
  EXPECT_EQ(impactCopy->GetSlot(), 2);
  auto dynastyCopy = LoadRoot<cl_DynastyCommand>(SaveRoot(*dynasty));
  ASSERT_NE(dynastyCopy, nullptr);
  // Compared with the plain number and not with EN_ACTION_CREDIT_STOP, so renumbering the enum,
  // which would change the meaning of existing savegames, fails here.
  EXPECT_EQ(dynastyCopy->m_eAction, 1);
  EXPECT_TRUE(dynastyCopy->m_bFlag);
  EXPECT_EQ(dynastyCopy->m_iParam, 404);
  EXPECT_EQ(dynastyCopy->GetValueInt("CreditNumber"), 2);
  auto finishedCopy = LoadRoot<cl_CommandTaskFinished>(SaveRoot(*finished));
  ASSERT_NE(finishedCopy, nullptr);
  ASSERT_NE(finishedCopy->GetSimObject(), nullptr);
  ASSERT_NE(finishedCopy->GetTask(), nullptr);
  EXPECT_STREQ(finishedCopy->GetTask()->GetName(), "Task");
  // Without what it names, the command still saves and loads.
  cl_SmartPointer<cl_CommandTaskFinished> empty = new cl_CommandTaskFinished();
  // Both references are null here, and they have to come back as null without the load failing.
  auto emptyCopy = LoadRoot<cl_CommandTaskFinished>(SaveRoot(*empty));
  ASSERT_NE(emptyCopy, nullptr);
  EXPECT_EQ(emptyCopy->GetSimObject(), nullptr);
  EXPECT_EQ(emptyCopy->GetTask(), nullptr);
}

TEST_F(EconomyCommandRecords, OlderVersionsLoadWithTheDefaultsOfWhatTheyLack) {
  // Makes a tail that writes the given ints in order. The values are captured by copy because the
  // tail runs later, inside SaveRoot, when the parameter is long gone.
  auto ints = [](std::vector<int> values) {
    return [values](kernel::cl_SerializeStream& stream) {
      for (int value : values) stream << value;
    };
  };
  // Trade: version 0 holds nothing of its own; 1 the five ints (types 0 and 0, range check on);
  // 2 also the types.
  auto trade0 = LoadRoot<cl_SimTradeCommand>(
      SaveAsVersion<cl_OldTradeRecord>(cl_SimTradeCommand::m_cs, 0, nullptr));
  ASSERT_NE(trade0, nullptr);
  EXPECT_EQ(trade0->GetSourceID(), 0);
  EXPECT_EQ(trade0->GetItemID(), -1);
  EXPECT_EQ(trade0->GetResult(), TRANSFER_RESULT_UNKNOWN);
  EXPECT_TRUE(trade0->CheckLoadingDistance());
  // The ints are source 7, destination 8, item 9, count 10 and result 5, which is
  // TRANSFER_ERROR_OUT_OF_RANGE.
  auto trade1 = LoadRoot<cl_SimTradeCommand>(
      SaveAsVersion<cl_OldTradeRecord>(cl_SimTradeCommand::m_cs, 1, ints({7, 8, 9, 10, 5})));
  ASSERT_NE(trade1, nullptr);
  EXPECT_EQ(trade1->GetSourceID(), 7);
  EXPECT_EQ(trade1->GetDestID(), 8);
  EXPECT_EQ(trade1->GetItemID(), 9);
  EXPECT_EQ(trade1->GetItemCnt(), 10);
  EXPECT_EQ(trade1->GetResult(), TRANSFER_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(trade1->GetSourceInventoryType(), INVENTORY_STD);
  EXPECT_EQ(trade1->GetDestInventoryType(), INVENTORY_STD);
  EXPECT_TRUE(trade1->CheckLoadingDistance());
  // The fifth int is the result, and the last two are the types: 1 is INVENTORY_SELL and 2 is
  // INVENTORY_EQUIPMENT. The range check is still missing from this version and so stays on.
  auto trade2 = LoadRoot<cl_SimTradeCommand>(
      SaveAsVersion<cl_OldTradeRecord>(cl_SimTradeCommand::m_cs, 2, ints({7, 8, 9, 10, 1, 1, 2})));
  ASSERT_NE(trade2, nullptr);
  EXPECT_EQ(trade2->GetSourceInventoryType(), INVENTORY_SELL);
  EXPECT_EQ(trade2->GetDestInventoryType(), INVENTORY_EQUIPMENT);
  EXPECT_TRUE(trade2->CheckLoadingDistance());
  EXPECT_EQ(trade2->GetTarget(), 21);

  auto production0 = LoadRoot<cl_SimProductionCommand>(
      SaveAsVersion<cl_OldProductionRecord>(cl_SimProductionCommand::m_cs, 0, nullptr));
  ASSERT_NE(production0, nullptr);
  EXPECT_EQ(production0->GetItemID(), -1);
  EXPECT_EQ(production0->GetWorkplaceID(), 0);
  // Version 1 knows the item alone; the workplace keeps its default of 0.
  auto production1 = LoadRoot<cl_SimProductionCommand>(
      SaveAsVersion<cl_OldProductionRecord>(cl_SimProductionCommand::m_cs, 1, ints({14})));
  ASSERT_NE(production1, nullptr);
  EXPECT_EQ(production1->GetItemID(), 14);
  EXPECT_EQ(production1->GetWorkplaceID(), 0);

  // Version 1 holds the action and the flag but no parameter. The 77 is set on the saved object
  // and never written, so reading 0 shows that the parameter was left at its default.
  auto dynasty1 = LoadRoot<cl_DynastyCommand>(SaveAsVersion<cl_OldDynastyCommandRecord>(
      cl_DynastyCommand::m_cs, 1, [](kernel::cl_SerializeStream& stream) { stream << 3 << true; },
      [](cl_OldDynastyCommandRecord& command) { command.m_iParam = 77; }));
  ASSERT_NE(dynasty1, nullptr);
  EXPECT_EQ(dynasty1->m_eAction, 3);
  EXPECT_TRUE(dynasty1->m_bFlag);
  EXPECT_EQ(dynasty1->m_iParam, 0);

  auto finished0 = LoadRoot<cl_CommandTaskFinished>(
      SaveAsVersion<cl_OldTaskFinishedRecord>(cl_CommandTaskFinished::m_cs, 0, nullptr));
  ASSERT_NE(finished0, nullptr);
  EXPECT_EQ(finished0->GetSimObject(), nullptr);
  EXPECT_EQ(finished0->GetTask(), nullptr);
}

// The expected bytes are put together by hand, which pins the order and width of each field. Peers
// exchange these bytes, so a change to the order has to be made in NetSave and its reading
// counterpart alike.
TEST_F(EconomyCommandRecords, NetworkFormsCarryTheFieldsAfterTheHead) {
  cl_SmartPointer<cl_SimTradeCommand> trade = new cl_SimTradeCommand(
      12, 40, 101, INVENTORY_SELL, 202, static_cast<en_InventoryType>(-3), true);
  trade->SetTarget(5);
  trade->SetSourceCoreID(33);
  trade->SetResult(TRANSFER_SUCCESS);  // computed by each peer: never sent
  // The head is the class number, the target 5 and the source core 33; the two IDs follow.
  // Commands with a result, the trade and the dynasty command, carry the source core, while the
  // others go straight from the target to their own fields.
  t_Bytes tradeBytes{static_cast<unsigned char>(IndexOf(cl_SimTradeCommand::m_cs))};
  for (uint32_t value : {5u, 33u, 101u, 202u}) PutLE32(tradeBytes, value);
  tradeBytes.push_back(1);
  // The destination type -3 as one byte: 256 - 3 = 253 = 0xFD.
  tradeBytes.push_back(0xFD);
  PutLE32(tradeBytes, 12);
  PutLE32(tradeBytes, 40);
  tradeBytes.push_back(1);

  cl_SmartPointer<cl_SimProductionCommand> production = new cl_SimProductionCommand(17, 303);
  production->SetTarget(6);
  t_Bytes productionBytes{static_cast<unsigned char>(IndexOf(cl_SimProductionCommand::m_cs))};
  // Target 6, item 17 and workplace 303, with no source core in between.
  for (uint32_t value : {6u, 17u, 303u}) PutLE32(productionBytes, value);

  cl_SmartPointer<cl_SimInventoryRemoveItemCommand> removal =
      new cl_SimInventoryRemoveItemCommand(8, 3, static_cast<en_InventoryType>(127));
  removal->SetTarget(7);
  t_Bytes removalBytes{static_cast<unsigned char>(IndexOf(cl_SimInventoryRemoveItemCommand::m_cs))};
  for (uint32_t value : {7u, 8u, 3u}) PutLE32(removalBytes, value);
  // The largest value a signed byte holds, so it still goes out unchanged.
  removalBytes.push_back(127);

  cl_SmartPointer<cl_SetImpactCommand> impact = new cl_SetImpactCommand(296, 1.5f, 250.0f, 2);
  impact->SetTarget(8);
  t_Bytes impactBytes{static_cast<unsigned char>(IndexOf(cl_SetImpactCommand::m_cs))};
  PutLE32(impactBytes, 8);
  PutLE32(impactBytes, 296);
  PutFloat(impactBytes, 1.5f);
  // On the wire the slot stands before the price, the other way round from the constructor's
  // arguments.
  PutLE32(impactBytes, 2);
  PutFloat(impactBytes, 250.0f);

  cl_SmartPointer<cl_DynastyCommand> dynasty = new cl_DynastyCommand();
  dynasty->SetTarget(9);
  dynasty->m_eAction = -128;
  dynasty->m_bFlag = true;
  dynasty->m_iParam = 404;
  t_Bytes dynastyBytes{static_cast<unsigned char>(IndexOf(cl_DynastyCommand::m_cs))};
  // The source core was never set and is -1, hence 0xFFFFFFFF. The parameter goes ahead of the
  // action, which follows as one byte: -128, the lowest value that fits, is 0x80.
  for (uint32_t value : {9u, 0xFFFFFFFFu, 404u}) PutLE32(dynastyBytes, value);
  dynastyBytes.push_back(0x80);
  dynastyBytes.push_back(1);

  struct st_Case {
    cl_SmartPointer<cl_SimCommand> command;
    t_Bytes golden;
  } const cases[] = {{trade, tradeBytes},
                     {production, productionBytes},
                     {removal, removalBytes},
                     {impact, impactBytes},
                     {dynasty, dynastyBytes}};
  for (auto const& c : cases) {
    char const* name = c.command->NameOfClass();
    EXPECT_EQ(NetBytes(*c.command), c.golden) << name;
    // Reads the hand-made bytes and not the output of NetBytes, so a mistake shared by writer and
    // reader can't cancel itself out.
    auto read = NetRead(c.golden);
    ASSERT_NE(read, nullptr) << name;
    EXPECT_STREQ(read->NameOfClass(), name);
    EXPECT_EQ(NetBytes(*read), c.golden) << name;
    // One byte short is no command.
    EXPECT_EQ(NetRead(t_Bytes(c.golden.begin(), c.golden.end() - 1)), nullptr) << name;
  }
  auto tradeCopy = NetReadAs<cl_SimTradeCommand>(tradeBytes);
  ASSERT_NE(tradeCopy, nullptr);
  EXPECT_EQ(tradeCopy->GetDestInventoryType(), -3);  // sign-extended
  // The sender had TRANSFER_SUCCESS set, yet the copy still has the value of a new command.
  EXPECT_EQ(tradeCopy->GetResult(), TRANSFER_RESULT_UNKNOWN);
  EXPECT_EQ(tradeCopy->GetSourceCoreID(), 33);
  auto dynastyCopy = NetReadAs<cl_DynastyCommand>(dynastyBytes);
  ASSERT_NE(dynastyCopy, nullptr);
  EXPECT_EQ(dynastyCopy->m_eAction, -128);
  EXPECT_EQ(dynastyCopy->GetSourceCoreID(), -1);

  // The range check and the flag are true for a byte above 0 only.
  for (unsigned char byte : {0x00, 0x05, 0xFF}) {
    // The range check is the trade's last byte. Read as signed, 0xFF is -1 and so counts as false,
    // whereas 0x05 counts as true although it isn't 1.
    t_Bytes bytes = tradeBytes;
    bytes.back() = byte;
    auto read = NetReadAs<cl_SimTradeCommand>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CheckLoadingDistance(), byte == 0x05) << int(byte);
  }
  // 0xC8 is -56, never 200.
  t_Bytes high = removalBytes;
  // The inventory type is the removal's last byte; as a signed byte it reads 200 - 256 = -56.
  high.back() = 0xC8;
  auto highCopy = NetReadAs<cl_SimInventoryRemoveItemCommand>(high);
  ASSERT_NE(highCopy, nullptr);
  EXPECT_EQ(highCopy->GetInventoryType(), -56);
}

// One signed byte carries -128 to 127. Beyond that NetSave has to return false, for a shortened
// value would reach the peer as a different one: 200 would arrive as -56. The cases sit on both
// sides of each limit.
TEST_F(EconomyCommandRecords, AValueOneByteCannotCarryIsNotSent) {
  // Returns the base pointer so that commands of different classes fit in one table; the casts
  // allow types outside the named enum values.
  auto trade = [](int sourceType, int destType) {
    return cl_SmartPointer<cl_SimCommand>(
        new cl_SimTradeCommand(1, 1, 2, static_cast<en_InventoryType>(sourceType), 3,
                               static_cast<en_InventoryType>(destType), true));
  };
  auto action = [](int value) {
    cl_SmartPointer<cl_DynastyCommand> command = new cl_DynastyCommand();
    command->m_eAction = value;
    return cl_SmartPointer<cl_SimCommand>(command);
  };
  struct st_Case {
    char const* what;
    cl_SmartPointer<cl_SimCommand> command;
    bool sent;
  } const cases[] = {
      {"trade, source type 200", trade(200, 0), false},
      {"trade, destination type 128", trade(0, 128), false},
      {"trade, destination type -129", trade(0, -129), false},
      {"trade, types 127 and -128", trade(127, -128), true},
      {"removal, type 200",
       new cl_SimInventoryRemoveItemCommand(1, 1, static_cast<en_InventoryType>(200)), false},
      {"dynasty, action 200", action(200), false},
      {"dynasty, action 127", action(127), true},
      {"task finished: no network form", new cl_CommandTaskFinished(), false},
  };
  for (auto const& c : cases) {
    services::cl_MemStream out;
    EXPECT_EQ(c.command->NetSave(out), c.sent) << c.what;
  }
}

// The credit's slot is a property on the command, and the network form has no field of its own for
// it. For EN_ACTION_CREDIT_STOP it travels where m_iParam would, and the reader turns it back into
// the property.
TEST_F(EconomyCommandRecords, PayingBackACreditSendsItsSlotInTheParameter) {
  cl_SmartPointer<cl_DynastyCommand> command = new cl_DynastyCommand();
  command->SetTarget(9);
  command->m_eAction = cl_DynastyCommand::EN_ACTION_CREDIT_STOP;
  command->m_iParam = 55;  // unused by action 1: the slot takes its place
  command->SetValueInt("CreditNumber", 2);
  // The parameter's place holds 2 here and not 55. Sending the copy on gives the same bytes, so
  // the slot survives a second hop.
  t_Bytes const sent = NetBytes(*command);
  auto read = NetReadAs<cl_DynastyCommand>(sent);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetValueInt("CreditNumber"), 2);
  EXPECT_EQ(NetBytes(*read), sent);
  // Without the property the first slot is meant, and the receiver hears so.
  command->RemoveProperty("CreditNumber");
  // The place holds 0 now, and the 55 still in m_iParam must not be taken for a slot.
  read = NetReadAs<cl_DynastyCommand>(NetBytes(*command));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetValueInt("CreditNumber"), 0);
  // Checks that the property really was set on the copy, so the 0 above can't merely stand for a
  // missing one.
  EXPECT_NE(read->GetProperty("CreditNumber"), nullptr);
  // Other actions send the parameter and no slot.
  command->m_eAction = cl_DynastyCommand::EN_ACTION_ADD_MEMBER;
  // Set again on purpose: the sender has both a slot and a parameter, and the copy must show 55
  // and no property, since the action decides which of them is sent.
  command->SetValueInt("CreditNumber", 2);
  read = NetReadAs<cl_DynastyCommand>(NetBytes(*command));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_iParam, 55);
  EXPECT_EQ(read->GetProperty("CreditNumber"), nullptr);
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
