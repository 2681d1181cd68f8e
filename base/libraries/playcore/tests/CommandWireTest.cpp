// The net class table, the network and savegame forms of every framework command and of the
// frame, the frame's records with their sender stamps, and readers given damaged bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/Position.h"
#include "playcore/SimCommands.h"
#include "playcore/SimFrameCommand.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "SimFixture.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_LogCapture;
using yarvo::services::cl_MemStream;
using Bytes = std::vector<unsigned char>;

// Gives the stamp to a command as a dispatcher would.
class cl_StampingDispatcher : public cl_CommandDispatcher {
 public:
  // StampSender is reached through derivation; here it is opened to tests that have no running
  // dispatcher.
  static void Stamp(cl_SimCommand& command, int peer) { StampSender(command, peer); }
};

struct WireTest : ::testing::Test {
  // The net class table is shared state that some tests extend, fill or reset. Leaving and
  // entering the library again gives every test the framework's indexes 1 to 5.
  void SetUp() override {
    ExitLib();
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
  }
};

// The bytes begin with the net class index. They are copied out because the stream ends with this
// function.
Bytes NetBytes(cl_SimCommand& command) {
  cl_MemStream out;
  EXPECT_TRUE(command.NetSave(out));
  return {out.GetData(), out.GetData() + out.GetSize()};
}

// A frame carries no class index; its bytes begin directly with the frame ID.
Bytes FrameBytes(cl_SimFrameCommand& frame) {
  cl_MemStream out;
  EXPECT_TRUE(frame.NetSave(out));
  return {out.GetData(), out.GetData() + out.GetSize()};
}

cl_SmartPointer<cl_SimCommand> NetRead(Bytes const& bytes) {
  cl_MemStream in(bytes.data(), static_cast<int>(bytes.size()));
  // The first byte chooses the class to create, and that class then reads the rest.
  auto command = cl_SimCommand::NetLoadObject(in);
  // Refused bytes give a null command, which callers test for. What is left unread matters for a
  // successful read alone: a command must use up exactly the bytes it wrote.
  if (command) {
    EXPECT_EQ(in.GetBytesLeft(), 0);
  }
  return command;
}

// ---- the net class table

TEST_F(WireTest, NetClassTableKeepsClassHandlesInRegistrationOrder) {
  // These indexes are the numbers written to the wire, so both ends have to register in the same
  // order. Index 0 stands for a class that is not in the table: such a command can be saved but
  // not sent.
  struct {
    yarvo::st_ObjectCreateStruct const& cs;
    int index;
  } const framework[] = {
      {cl_SimCommand::m_cs, 1},
      {cl_SimUserInputCommand::m_cs, 2},
      {cl_SimCreateMeasureCommand::m_cs, 3},
      {cl_SimCancelMeasureCommand::m_cs, 4},
      {cl_SimMoveCommand::m_cs, 5},
      {cl_SimResultCommand::m_cs, 0},
      {cl_SetPositionCommand::m_cs, 0},
      {cl_SimCancelInitMeasureCommand::m_cs, 0},
  };
  for (auto const& c : framework) {
    EXPECT_EQ(cl_CommandDispatcher::GetNetClassIdx(c.cs), c.index) << c.cs.m_ClassName;
    // The way back from index to type exists for registered classes alone, since 0 is shared by
    // all the others.
    if (c.index) {
      EXPECT_EQ(cl_CommandDispatcher::GetNetClassRTTITypeID(c.index), static_cast<int>(c.cs));
    }
  }
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassRTTITypeID(0), 0);
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassRTTITypeID(6), 0);  // the next free index

  // The next library goes on from 6.
  EXPECT_TRUE(cl_CommandDispatcher::RegisterNetClass(cl_SetTransformCommand::m_cs));
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassIdx(cl_SetTransformCommand::m_cs), 6);

  // Only simulation commands may be made from peer bytes.
  cl_LogCapture log;
  EXPECT_FALSE(cl_CommandDispatcher::RegisterNetClass(yarvo::kernel::cl_CoreNode::m_cs));
  EXPECT_FALSE(cl_CommandDispatcher::RegisterNetClass(cl_SimFrameCommand::m_cs));
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassIdx(yarvo::kernel::cl_CoreNode::m_cs), 0);

  // Indexes 7 to 253 fill the table; the 254th registration is refused with a log line.
  for (int i = 7; i <= 253; ++i)
    ASSERT_TRUE(cl_CommandDispatcher::RegisterNetClass(cl_SetPositionCommand::m_cs));
  // The loop put the same class in 247 times, at 7 to 253. Repeated registration is accepted and
  // takes up an index each time, but lookup by class returns the first.
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassIdx(cl_SetPositionCommand::m_cs),
            7);  // the lowest index
  // Drops the lines of the refusals above, so the match below can come from this registration
  // alone.
  log.Clear();
  EXPECT_FALSE(cl_CommandDispatcher::RegisterNetClass(cl_SetPositionCommand::m_cs));
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "full"));
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassRTTITypeID(254), 0);
}

TEST_F(WireTest, AnEmptyTableKnowsNoClassAndTheFirstRegistrationStartsAtOne) {
  cl_CommandDispatcher::ResetNetClassTable();
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassIdx(cl_SimCommand::m_cs), 0);
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassRTTITypeID(1), 0);
  EXPECT_TRUE(cl_CommandDispatcher::RegisterNetClass(cl_SimMoveCommand::m_cs));
  // The same class has index 5 in the framework's table; the index depends on the order of
  // registration and on nothing in the class.
  EXPECT_EQ(cl_CommandDispatcher::GetNetClassIdx(cl_SimMoveCommand::m_cs), 1);
}

// ---- golden bytes

TEST_F(WireTest, MoveCommandBytes) {
  cl_SimMoveCommand move;
  // Four different bytes make the order visible: the lowest comes first on the wire.
  move.SetTarget(0x01020304);
  move.SetDestination(1.0f, -2.0f, 0.5f);
  move.SetMoveAreaID(-1);
  move.SetDestObjectID(77);
  move.SetFlags(3);
  // The whole command takes 1 + 4 + 12 + 4 + 4 + 1 = 26 bytes, the length the damaged frame
  // records further down are built around. A change to this layout breaks the exchange with peers
  // that still use the old one.
  Bytes const expected = {
      0x05,                    // net class index of the move command
      0x04, 0x03, 0x02, 0x01,  // target
      0x00, 0x00, 0x80, 0x3F,  // x 1.0
      0x00, 0x00, 0x00, 0xC0,  // y -2.0
      0x00, 0x00, 0x00, 0x3F,  // z 0.5
      0xFF, 0xFF, 0xFF, 0xFF,  // move area -1
      0x4D, 0x00, 0x00, 0x00,  // destination object 77
      0x03,                    // flags
  };
  EXPECT_EQ(NetBytes(move), expected);
}

TEST_F(WireTest, FrameHeadListsLengthBeforeTime) {
  // The constructor takes ID, time and length, while the wire has ID, length and time. Swapping
  // the two floats in either reader or writer would go unnoticed in a round trip if both changed,
  // so the bytes are fixed here.
  cl_SimFrameCommand frame(7, 12.5f, 0.1f);
  Bytes const expected = {
      0x07, 0x00, 0x00, 0x00,  // frame ID 7
      0xCD, 0xCC, 0xCC, 0x3D,  // length 0.1
      0x00, 0x00, 0x48, 0x41,  // time 12.5
      0x00,                    // no commands
  };
  EXPECT_EQ(FrameBytes(frame), expected);
}

TEST_F(WireTest, UserInputFlagByte) {
  // Check is bit 0 and result is bit 1, so both together give 1 + 2 = 3.
  struct {
    bool check, result;
    unsigned char flags;
  } const cases[] = {{true, false, 1}, {true, true, 3}, {false, true, 2}, {false, false, 0}};
  for (auto const& c : cases) {
    cl_SimUserInputCommand input;
    input.SetCheck(c.check);
    input.SetResult(c.result);
    Bytes const bytes = NetBytes(input);
    // index, target, source, unique ID, then the flag byte and the holder flag.
    ASSERT_GE(bytes.size(), 15u);
    // One byte of index and three four-byte fields come first: 1 + 3 * 4 = 13.
    EXPECT_EQ(bytes[13], c.flags);
    EXPECT_EQ(bytes[14], 1);  // the empty holder of a fresh command travels
  }
}

// ---- round trips: the network form and the savegame form give equal objects

struct st_Case {
  char const* name;
  // Builds a fresh command on each call, so that tests which stamp or save it do not share an
  // object.
  std::function<cl_SmartPointer<cl_SimCommand>()> make;
  // Compares the class's own fields, original first and copy second. Class and target are compared
  // by the tests themselves.
  std::function<void(cl_SimCommand const&, cl_SimCommand const&)> same;
  // False for classes without a net index; they are tried in the savegame form alone.
  bool travels = true;
};

template <class T>
T const& As(cl_SimCommand const& command) {
  auto const* typed = yarvo::DynamicCast<T>(&command);
  EXPECT_NE(typed, nullptr);
  return *typed;
}

// One entry for each command class tried. The values favour what a wrong width or sign would
// damage: negative numbers, the lowest 16-bit value, and unsigned IDs with the top bit set. A new
// command class should get an entry here.
std::vector<st_Case> Cases() {
  return {
      {"world command",
       [] {
         cl_SmartPointer<cl_SimCommand> c = new cl_SimCommand();
         c->SetValueString("Type", "CreateObj");
         c->SetValueString("ClassName", "cl_SimObject");
         c->SetValueInt("CallerSlot", -4);
         // 12.25 has an exact binary form, and the value is stored as it is, so the comparison can
         // be exact.
         c->SetValueFloat("X", 12.25f);
         return c;
       },
       [](cl_SimCommand const& a, cl_SimCommand const& b) {
         EXPECT_STREQ(a.GetValueString("Type"), b.GetValueString("Type"));
         EXPECT_STREQ(a.GetValueString("ClassName"), b.GetValueString("ClassName"));
         EXPECT_EQ(a.GetValueInt("CallerSlot"), b.GetValueInt("CallerSlot"));
         EXPECT_EQ(a.GetValueFloat("X"), b.GetValueFloat("X"));
         // The count also catches properties that were added or doubled on the way, which
         // comparing the four by name would miss.
         EXPECT_EQ(b.GetPropertyCount(), 4);
       }},
      {"move",
       [] {
         cl_SmartPointer<cl_SimMoveCommand> c = new cl_SimMoveCommand();
         c->SetTarget(9);
         c->SetDestination(1, 2, 3);
         c->SetMoveAreaID(4);
         c->SetDestObjectID(5);
         c->SetFlags(2);
         return cl_SmartPointer<cl_SimCommand>(c);
       },
       [](cl_SimCommand const& a, cl_SimCommand const& b) {
         auto const& x = As<cl_SimMoveCommand>(a);
         auto const& y = As<cl_SimMoveCommand>(b);
         EXPECT_EQ(x.GetX(), y.GetX());
         EXPECT_EQ(x.GetY(), y.GetY());
         EXPECT_EQ(x.GetZ(), y.GetZ());
         EXPECT_EQ(x.GetMoveAreaID(), y.GetMoveAreaID());
         EXPECT_EQ(x.GetDestObjectID(), y.GetDestObjectID());
         EXPECT_EQ(x.GetFlags(), y.GetFlags());
       }},
      {"cancel",
       [] {
         // An ID above the signed 32-bit range: it has to come back unsigned and whole.
         cl_SmartPointer<cl_SimCommand> c = new cl_SimCancelMeasureCommand(0xFFFFFFF0u);
         c->SetTarget(3);
         return c;
       },
       [](cl_SimCommand const& a, cl_SimCommand const& b) {
         EXPECT_EQ(As<cl_SimCancelMeasureCommand>(a).GetMeasureUniqueID(),
                   As<cl_SimCancelMeasureCommand>(b).GetMeasureUniqueID());
       }},
      {"create measure",
       [] {
         cl_SmartPointer<cl_SimCreateMeasureCommand> c = new cl_SimCreateMeasureCommand(-1);
         c->SetTarget(12);
         c->SetHostID(3);
         // The lowest value the 16-bit field can hold.
         c->SetPriorityModifier(-32768);
         // A create command has no data holder until one is set, unlike the user input command
         // below, which comes with an empty one.
         c->SetDataHolder(new cl_MessageAliasDataHolder());
         c->GetDataHolder()->SetDataFloat("CreditNumber", 4.5f);
         return cl_SmartPointer<cl_SimCommand>(c);
       },
       [](cl_SimCommand const& a, cl_SimCommand const& b) {
         auto const& x = As<cl_SimCreateMeasureCommand>(a);
         auto const& y = As<cl_SimCreateMeasureCommand>(b);
         EXPECT_EQ(x.GetMeasureDBID(), y.GetMeasureDBID());
         EXPECT_EQ(x.GetHostID(), y.GetHostID());
         EXPECT_EQ(x.GetPriorityModifier(), y.GetPriorityModifier());
         // Asserted first, because the next line reads through the pointer.
         ASSERT_NE(y.GetDataHolder(), nullptr);
         EXPECT_EQ(y.GetDataHolder()->GetDataFloat("CreditNumber"), 4.5f);
       }},
      {"user input",
       [] {
         cl_SmartPointer<cl_SimUserInputCommand> c = new cl_SimUserInputCommand();
         c->SetTarget(8);
         c->SetSourceCoreID(41);
         c->SetMeasureUniqueID(0x80000001u);
         // Check off and result on is the reverse of a fresh guess in both bits: the flag byte is
         // 2, and mixed-up bits would arrive as 1.
         c->SetCheck(false);
         c->SetResult(true);
         c->GetDataHolder()->SetDataString("Proto", "barn");
         return cl_SmartPointer<cl_SimCommand>(c);
       },
       [](cl_SimCommand const& a, cl_SimCommand const& b) {
         auto const& x = As<cl_SimUserInputCommand>(a);
         auto const& y = As<cl_SimUserInputCommand>(b);
         EXPECT_EQ(x.GetSourceCoreID(), y.GetSourceCoreID());
         EXPECT_EQ(x.GetMeasureUniqueID(), y.GetMeasureUniqueID());
         EXPECT_EQ(x.GetCheck(), y.GetCheck());
         EXPECT_EQ(x.GetResult(), y.GetResult());
         EXPECT_STREQ(y.GetDataHolder()->GetDataString("Proto"), "barn");
       }},
      {"result",
       [] {
         cl_SmartPointer<cl_SimResultCommand> c = new cl_SimResultCommand();
         c->SetSourceCoreID(17);
         return cl_SmartPointer<cl_SimCommand>(c);
       },
       [](cl_SimCommand const& a, cl_SimCommand const& b) {
         EXPECT_EQ(As<cl_SimResultCommand>(a).GetSourceCoreID(),
                   As<cl_SimResultCommand>(b).GetSourceCoreID());
       },
       false},
      {"set position", [] { return cl_SmartPointer<cl_SimCommand>(new cl_SetPositionCommand()); },
       [](cl_SimCommand const&, cl_SimCommand const& b) {
         // The command is made with its defaults and nothing is set on it, so what is checked is
         // that the right class comes back.
         EXPECT_EQ(b.GetCreateStruct(), &cl_SetPositionCommand::m_cs);
       },
       false},
  };
}

TEST_F(WireTest, EveryCommandRoundTripsThroughBothForms) {
  for (st_Case const& c : Cases()) {
    SCOPED_TRACE(c.name);
    cl_SmartPointer<cl_SimCommand> original = c.make();
    // The savegame form keeps every class, registered or not.
    auto saved = simtest::RoundTrip<cl_SimCommand>(*original);
    ASSERT_TRUE(saved);
    // Each class has one create struct, so comparing addresses proves that the copy has exactly
    // the original's class and not a base of it.
    EXPECT_EQ(saved->GetCreateStruct(), original->GetCreateStruct());
    EXPECT_EQ(saved->GetTarget(), original->GetTarget());
    c.same(*original, *saved);
    // Commands without a net index stop here, as NetSave() would refuse them.
    if (!c.travels) continue;
    auto read = NetRead(NetBytes(*original));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetCreateStruct(), original->GetCreateStruct());
    EXPECT_EQ(read->GetTarget(), original->GetTarget());
    // A command on its own carries no sender in its bytes. The stamp is written by the frame
    // around it, so a command read alone has none.
    EXPECT_EQ(read->GetSenderPeer(), cl_SimCommand::kNoSender);
    c.same(*original, *read);
  }
}

TEST_F(WireTest, FrameRoundTripsThroughBothFormsWithItsStamps) {
  cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand(41, 4.1f, 0.1f);
  std::vector<st_Case> const cases = Cases();
  // Peers are numbered by position among the travelling commands, 0 to 4 for the five of them,
  // which lets the check at the end compare a stamp with the index.
  int peer = 0;
  for (st_Case const& c : cases) {
    if (!c.travels) continue;
    cl_SmartPointer<cl_SimCommand> command = c.make();
    cl_StampingDispatcher::Stamp(*command, peer++);
    frame->GetCommands().Add(command);
  }
  Bytes const bytes = FrameBytes(*frame);
  // The frame is created first and then filled, since its bytes do not name a class to create.
  cl_SmartPointer<cl_SimFrameCommand> read = new cl_SimFrameCommand();
  cl_MemStream in(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(read->NetLoad(in));
  EXPECT_EQ(in.GetBytesLeft(), 0);
  auto saved = simtest::RoundTrip<cl_SimFrameCommand>(*frame);
  ASSERT_TRUE(saved);
  for (cl_SimFrameCommand* copy : {read.Get(), saved.Get()}) {
    EXPECT_EQ(copy->GetFrameID(), 41);
    // The floats are copied bit by bit in both forms, so even 4.1 and 0.1, which have no exact
    // binary form, must compare equal.
    EXPECT_EQ(copy->GetFrameTime(), 4.1f);
    EXPECT_EQ(copy->GetFrameLength(), 0.1f);
    ASSERT_EQ(copy->GetCommands().GetSize(), frame->GetCommands().GetSize());
  }
  // Counts the travelling cases alone, in step with the loop that filled the frame; counting the
  // skipped ones would pair the wrong commands.
  int i = 0;
  for (st_Case const& c : cases) {
    if (!c.travels) continue;
    SCOPED_TRACE(c.name);
    c.same(*frame->GetCommands()[i], *read->GetCommands()[i]);
    c.same(*frame->GetCommands()[i], *saved->GetCommands()[i]);
    EXPECT_EQ(read->GetCommands()[i]->GetSenderPeer(), i);  // the stamp travels beside the command
    ++i;
  }
}

TEST_F(WireTest, CreateMeasureArrivesWithPlayerDriverAndTheValidityCheckOn) {
  cl_SimCreateMeasureCommand command(300);
  command.SetMeasureDriver(4);
  command.SetUseValidCheck(false);
  auto read = NetRead(NetBytes(command));
  ASSERT_TRUE(read);
  auto const& created = As<cl_SimCreateMeasureCommand>(*read);
  // The sender had set driver 4 and switched the check off, yet the command arrives with driver 1
  // and the check on. A receiver cannot learn the sender's settings for these two from the network
  // form.
  EXPECT_EQ(created.GetMeasureDriver(), 1);
  EXPECT_TRUE(created.UseValidCheck());
  EXPECT_EQ(created.GetDataHolder(), nullptr);  // none was sent
  EXPECT_EQ(created.GetMeasureDBID(), 300);
}

TEST_F(WireTest, CreateMeasureRefusesValuesThe16BitWireWouldChange) {
  // The limits -32768 and 32767 pass and the values one beyond them do not. 65536 + 5 is the
  // telling case: cut to 16 bits it would arrive as a plausible 5, so saving has to fail instead.
  struct {
    int id, priority;
    bool travels;
  } const cases[] = {
      {-1, 0, true},      {32767, -32768, true}, {32768, 0, false},
      {-32769, 0, false}, {5, 65536 + 5, false},
  };
  for (auto const& c : cases) {
    cl_SimCreateMeasureCommand command(c.id);
    command.SetPriorityModifier(c.priority);
    cl_LogCapture log;
    cl_MemStream out;
    EXPECT_EQ(command.NetSave(out), c.travels) << c.id << " " << c.priority;
    if (!c.travels) {
      EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR, "does not fit"));
      continue;
    }
    cl_MemStream in(out.GetData(), out.GetSize());
    auto read = cl_SimCommand::NetLoadObject(in);
    ASSERT_TRUE(read);
    EXPECT_EQ(As<cl_SimCreateMeasureCommand>(*read).GetMeasureDBID(), c.id);
    EXPECT_EQ(As<cl_SimCreateMeasureCommand>(*read).GetPriorityModifier(), c.priority);
  }
}

TEST_F(WireTest, OlderSavedVersionsLoad) {
  cl_SmartPointer<cl_SimCreateMeasureCommand> create = new cl_SimCreateMeasureCommand(12);
  create->SetHostID(2);
  // Switched on so that a false after loading shows that the old version did not keep it.
  create->SetUseValidCheck(true);
  create->SetDataHolder(new cl_MessageAliasDataHolder());
  // Each version adds to what is restored: the ID from version 1, the holder from 2, the check
  // from 3. Below that the loaded command has its default, for example -1 as ID with version 0.
  struct {
    uint32_t version;
    int id;
    bool holder, check;
  } const createCases[] = {
      {0, -1, false, false}, {1, 12, false, false}, {2, 12, true, false}, {3, 12, true, true}};
  for (auto const& c : createCases) {
    // Saving and loading both happen inside the callback, so writer and reader work with the same
    // old version.
    simtest::WithVersion(cl_SimCreateMeasureCommand::m_cs, c.version, [&] {
      auto loaded = simtest::RoundTrip<cl_SimCreateMeasureCommand>(*create);
      ASSERT_TRUE(loaded) << c.version;
      EXPECT_EQ(loaded->GetMeasureDBID(), c.id) << c.version;
      EXPECT_EQ(loaded->GetDataHolder() != nullptr, c.holder) << c.version;
      EXPECT_EQ(loaded->UseValidCheck(), c.check) << c.version;
    });
  }
  cl_SmartPointer<cl_SimUserInputCommand> input = new cl_SimUserInputCommand();
  input->SetSourceCoreID(5);
  input->SetMeasureUniqueID(6);
  // With both classes at version 0 the 5 and the 6 set above are not restored: the loaded command
  // has -1 and 0. Its holder is still there, so code may go on using it.
  simtest::WithVersion(cl_SimResultCommand::m_cs, 0, [&] {
    simtest::WithVersion(cl_SimUserInputCommand::m_cs, 0, [&] {
      auto loaded = simtest::RoundTrip<cl_SimUserInputCommand>(*input);
      ASSERT_TRUE(loaded);
      EXPECT_EQ(loaded->GetSourceCoreID(), -1);
      EXPECT_EQ(loaded->GetMeasureUniqueID(), 0u);
      EXPECT_NE(loaded->GetDataHolder(), nullptr);
    });
  });
}

// ---- readers given foreign bytes

TEST_F(WireTest, AnUnknownIndexIsSkippedAloneAndADamagedRecordFailsTheFrame) {
  cl_SimMoveCommand move;
  move.SetTarget(4);
  Bytes const moveBytes = NetBytes(move);
  // The length is given apart from the body, so a case can claim a length that does not match its
  // bytes. On the wire a record is the length, the sender and then the command.
  auto record = [](Bytes body, int length, int sender) {
    cl_MemStream out;
    out << length << sender;
    out.WriteBuffer(body.data(), static_cast<int>(body.size()));
    return Bytes(out.GetData(), out.GetData() + out.GetSize());
  };
  // Writes ID 3, length 0.1 and time 0.3, then the count as one byte. The count too is given
  // freely and need not match the records.
  auto frame = [](int count, std::vector<Bytes> const& records) {
    cl_MemStream out;
    out << 3 << 0.1f << 0.3f << static_cast<unsigned char>(count);
    for (auto const& r : records)
      out.WriteBuffer(const_cast<unsigned char*>(r.data()), static_cast<int>(r.size()));
    return Bytes(out.GetData(), out.GetData() + out.GetSize());
  };
  Bytes unknown = moveBytes;
  // The fixture registered 1 to 5, so 200 is free.
  unknown[0] = 200;  // no class here
  Bytes tooLong = moveBytes;
  tooLong.push_back(0);  // one byte the command does not read
  // A right record has 26 bytes. With an unknown class the length still tells where the next
  // record begins, so the frame can go on. With 27 the command leaves a byte over, and with 20 it
  // would need six bytes from beyond its record; after either, length and content disagree and the
  // frame is given up.
  struct {
    char const* what;
    Bytes bytes;
    bool ok;
    int commands;
  } const cases[] = {
      {"unknown then known", frame(2, {record(unknown, 26, 1), record(moveBytes, 26, 2)}), true, 1},
      {"record longer than its command", frame(1, {record(tooLong, 27, 1)}), false, 0},
      {"record shorter than its command", frame(1, {record(moveBytes, 20, 1)}), false, 0},
      {"length beyond the bytes", frame(1, {record(moveBytes, 400, 1)}), false, 0},
      {"negative length", frame(1, {record(moveBytes, -26, 1)}), false, 0},
      {"count beyond the records", frame(2, {record(moveBytes, 26, 1)}), false, 0},
  };
  for (auto const& c : cases) {
    cl_SmartPointer<cl_SimFrameCommand> read = new cl_SimFrameCommand();
    cl_MemStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(read->NetLoad(in), c.ok) << c.what;
    // A failed frame holds no commands at all. In the last case the first record is whole and
    // could be read, but it must not remain, or half a frame would be carried out.
    EXPECT_EQ(read->GetCommands().GetSize(), c.commands) << c.what;
    if (c.ok) {
      // The command that is left came from the second record and has that record's sender, not the
      // 1 of the skipped one.
      EXPECT_EQ(read->GetCommands()[0]->GetSenderPeer(), 2);
    }
  }
}

TEST_F(WireTest, CommandReadersRefuseShortAndUnknownBytes) {
  cl_SmartPointer<cl_SimCommand> world = new cl_SimCommand();
  world->SetValueString("Type", "DelObj");
  world->SetValueInt("ID", 5);
  Bytes const whole = NetBytes(*world);
  // Tries every shorter length, from no bytes at all to one byte missing, so that each field is
  // cut off at some point. The loop stops before the full size, which would load.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_FALSE(NetRead(part)) << cut;
  }
  Bytes badKind = whole;
  // Index at 0, target at 1 to 4, property count at 5, so the first property begins at 6.
  badKind[6] = 9;  // the first property's kind
  EXPECT_FALSE(NetRead(badKind));
  Bytes tooMany = whole;
  tooMany[5] = 200;  // more properties than a command carries
  EXPECT_FALSE(NetRead(tooMany));
  EXPECT_FALSE(NetRead({0}));  // index 0 names no class
}

TEST_F(WireTest, AnUnregisteredClassCannotTravel) {
  // This class is not among those registered by the library, and the fixture's new start has
  // removed what another test may have added.
  cl_SetTransformCommand transform;
  cl_LogCapture log;
  cl_MemStream out;
  EXPECT_FALSE(transform.NetSave(out));
  ASSERT_GE(out.GetSize(), 1);
  // The index byte 0 is already written when saving fails. The stream is therefore not empty, and
  // a caller has to go by the return value before using its bytes.
  EXPECT_EQ(out.GetData()[0], 0);

  // Inside a frame it is left out; the count counts what was written.
  cl_SimFrameCommand frame(1, 0.1f, 0.1f);
  frame.GetCommands().Add(new cl_SetTransformCommand());
  frame.GetCommands().Add(new cl_SimMoveCommand());
  Bytes const bytes = FrameBytes(frame);
  // The count follows three four-byte fields, at 3 * 4 = 12. Two commands were added and one could
  // be written; a count of 2 would make the reader look for a record that is not there and refuse
  // the frame.
  EXPECT_EQ(bytes[12], 1);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "NetClassIdx not found for cl_SetTransformCommand"));
}

}  // namespace
