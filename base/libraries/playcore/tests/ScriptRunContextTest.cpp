// The script run context (animation hand-over, debugger questions, savegame links) and the init
// callbacks (weak link back, their travel in the create-measure command, OnInitFinished).
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "MeasureRoadFixture.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Animation.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MeasureInitCallback.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "services/MemStream.h"
#include "shellkit/Message.h"
#include "SimFixture.h"

namespace roadtest {

// Counts how often an animation is ended. The run context tests read the count to tell whether
// SetGfx ended an animation or left it alone.
class cl_CountingAnimation : public cl_Animation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CountingAnimation"; }
  // The override does not pass the call on to cl_Animation, so the count is its whole effect. It
  // returns true, which reports the ending as done.
  bool Deinit() override {
    ++m_Deinits;
    return true;
  }
  int m_Deinits = 0;
};
// The class is registered in its own right so that a savegame can name it: SavegameKeepsItsLinks
// expects the loaded animation to come back as this type and not as a plain cl_Animation.
YARVO_IMPLEMENT_CLASS(cl_CountingAnimation, cl_Animation, 0)

// A side that follows a measure's initialisation and counts what it hears.
class cl_FollowingCallback : public cl_MeasureInitCallback {
  YARVO_DECLARE_CLASS()

 public:
  // Callbacks that a loader makes pass through here too, so ms_Made shows whether reading a
  // command constructed one, even when the load ends in null and there is no object to look at.
  cl_FollowingCallback() { ++ms_Made; }
  char const* NameOfClass() const override { return "cl_FollowingCallback"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureInitCallback"; }
  bool OnPanelRequest(char const*, char const*, char const*) override { return true; }
  // The answer can be switched per object, which lets a test have one callback of a measure refuse
  // while another agrees.
  bool OnSelectionRequest(char const*, char const*, char const*) override { return m_Answer; }
  void OnInitFinished() override { ++m_Finished; }
  int m_Finished = 0;
  bool m_Answer = true;
  // Static, because a refused load hands back nothing to ask. Tests compare the value before and
  // after a load and do not rely on its absolute size.
  static int ms_Made;
};
int cl_FollowingCallback::ms_Made = 0;
YARVO_IMPLEMENT_CLASS(cl_FollowingCallback, cl_MeasureInitCallback, 0)

namespace {

using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_MemStream;

// SetGfx has three cases here: the same animation again, another animation, and null. The last two
// count as a replacement and end the old animation exactly once.
TEST(ScriptRunContext, AnimationIsEndedOnlyWhenReplaced) {
  cl_SmartPointer<cl_CountingAnimation> first = new cl_CountingAnimation();
  cl_SmartPointer<cl_CountingAnimation> second = new cl_CountingAnimation();
  cl_SmartPointer<cl_ScriptRunContext> context = new cl_ScriptRunContext();
  context->SetGfx(first);
  // Handing over the animation already held must not end it, or a script that repeats its call
  // would kill its own running animation. The count therefore stays 0.
  context->SetGfx(first);
  EXPECT_EQ(first->m_Deinits, 0);
  context->SetGfx(second);
  EXPECT_EQ(first->m_Deinits, 1);
  EXPECT_TRUE(first->IsDestroyed());  // removed as a simulated object
  EXPECT_EQ(context->GetGfx(), second.Get());
  // Null replaces as well: the second animation goes from 0 to 1 Deinit and the context is left
  // without one.
  context->SetGfx(nullptr);
  EXPECT_EQ(second->m_Deinits, 1);
  EXPECT_EQ(context->GetGfx(), nullptr);
}

// The answers use the return value in different ways: for the name it is 1 and the text goes to
// the argument, for the ID it is the number itself, and for an unknown command it is 0.
TEST(ScriptRunContext, DebuggerQuestions) {
  cl_SmartPointer<cl_AliasDataHolder> holder = new cl_AliasDataHolder();
  cl_SmartPointer<cl_SimObject> object = new cl_SimObject();
  object->SetName("cart");
  object->SetID(17);
  cl_SmartPointer<cl_ScriptRunContext> context = new cl_ScriptRunContext(object, holder, nullptr);

  yarvo::kernel::cl_String name;
  EXPECT_EQ(context->ProcessCustomCommand(cl_ScriptRunContext::EN_DEBUG_OBJECT_NAME, &name), 1);
  EXPECT_STREQ(name.GetBuffer(), "cart");
  // The place for the name may be null; the question still counts as answered, with the text left
  // out.
  EXPECT_EQ(context->ProcessCustomCommand(cl_ScriptRunContext::EN_DEBUG_OBJECT_NAME, nullptr), 1);
  EXPECT_EQ(context->ProcessCustomCommand(cl_ScriptRunContext::EN_DEBUG_OBJECT_ID, nullptr), 17);
  EXPECT_EQ(context->ProcessCustomCommand(99, nullptr), 0);

  // An empty holder writes only the closing 0.
  yarvo::shellkit::CMessage empty;
  EXPECT_EQ(context->ProcessCustomCommand(cl_ScriptRunContext::EN_DEBUG_DATA_VALUES, &empty), 1);
  EXPECT_EQ(empty.ReadInt(), 0);
  // The closing 0 is one int of four bytes, so a reader can tell an empty holder from a message
  // without any content.
  EXPECT_EQ(empty.GetSize(), 4);

  holder->SetDataString("Goal", "market");
  holder->SetDataFloat("Gold", 2.5f);
  yarvo::shellkit::CMessage values;
  EXPECT_TRUE(context->GetDataValues(&values));
  // An entry is a 1, the name and the text, and a 0 ends the list. The two values here give 1,
  // "Goal", "market", 1, "Gold", "", 0. A float keeps its place in the list with an empty text, so
  // the reader stays in step.
  EXPECT_EQ(values.ReadInt(), 1);
  EXPECT_STREQ(values.ReadString(), "Goal");
  EXPECT_STREQ(values.ReadString(), "market");
  EXPECT_EQ(values.ReadInt(), 1);
  EXPECT_STREQ(values.ReadString(), "Gold");
  EXPECT_STREQ(values.ReadString(), "");  // not a string value
  EXPECT_EQ(values.ReadInt(), 0);

  // Dropping this pointer must be enough to end the object, so the context may not keep it alive.
  // The name then turns into a fixed text and the ID into -1, which differs from the 0 of an
  // unknown command.
  object = nullptr;  // the object has gone
  EXPECT_EQ(context->ProcessCustomCommand(cl_ScriptRunContext::EN_DEBUG_OBJECT_NAME, &name), 1);
  EXPECT_STREQ(name.GetBuffer(), "unknown context");
  EXPECT_EQ(context->ProcessCustomCommand(cl_ScriptRunContext::EN_DEBUG_OBJECT_ID, nullptr), -1);
  // A context without a holder reports failure, while the empty holder above succeeded and wrote
  // its closing 0.
  cl_SmartPointer<cl_ScriptRunContext> bare = new cl_ScriptRunContext();
  EXPECT_FALSE(bare->GetDataValues(&values));
}

// The context sits inside the measure it points to, so the links form a circle. After loading they
// have to lead to the new objects, not to the ones that were saved.
TEST(ScriptRunContext, SavegameKeepsItsLinks) {
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  cl_SmartPointer<cl_SimObject> object = new cl_SimObject();
  object->SetName("cart");
  measure->AddChild(*object);  // something holds the object in the savegame
  cl_SmartPointer<cl_ScriptRunContext> context =
      new cl_ScriptRunContext(object, measure->GetDataHolder(), measure);
  // The temporary pointer is gone after this statement, so from here on the context alone keeps
  // the animation alive, and the savegame has to carry it through the context.
  context->SetGfx(cl_SmartPointer<cl_CountingAnimation>(new cl_CountingAnimation()));
  measure->AddChild(*context);
  cl_SmartPointer<cl_Measure> loaded = simtest::RoundTrip<cl_Measure>(*measure);
  ASSERT_NE(loaded, nullptr);
  cl_ScriptRunContext* copy = nullptr;
  // The measure has the object as a child too, so the context is looked up by its type and not by
  // a fixed index.
  for (int i = 0; i < loaded->GetChildCnt(); ++i) {
    if (auto* found = yarvo::DynamicCast<cl_ScriptRunContext>(loaded->GetChildAt(i))) copy = found;
  }
  ASSERT_NE(copy, nullptr);
  // The saved measure still exists at this point, so comparing with the loaded one shows that the
  // link was set anew.
  EXPECT_EQ(copy->GetMeasure(), loaded.Get());
  EXPECT_EQ(copy->GetDataHolder(), loaded->GetDataHolder());
  ASSERT_NE(copy->GetObject(), nullptr);
  EXPECT_STREQ(copy->GetObject()->GetName(), "cart");
  EXPECT_NE(yarvo::DynamicCast<cl_CountingAnimation>(copy->GetGfx()), nullptr);
}

// A savegame may hold a context whose holder and measure nothing else holds: they are gone once
// the load ends, and the context must see them gone, never keep their addresses.
TEST(ScriptRunContext, AHolderAndMeasureThatNothingHoldsAreSeenGone) {
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  cl_SmartPointer<cl_ScriptRunContext> context =
      new cl_ScriptRunContext(nullptr, measure->GetDataHolder(), measure);
  // Here the context is the root of the stream. The original measure stays alive in this test, but
  // its loaded copy has no owner once loading is over.
  cl_SmartPointer<cl_ScriptRunContext> loaded = simtest::RoundTrip<cl_ScriptRunContext>(*context);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetDataHolder(), nullptr);
  EXPECT_EQ(loaded->GetMeasure(), nullptr);
  // Saving the loaded context once more goes through its links again, which would touch freed
  // memory if an address had been kept.
  cl_SerializeStream out;
  out.AddSerializeable(*loaded);
  cl_MemStream again;
  EXPECT_TRUE(out.Save(again));
}

// A callback knows its measure without owning it. The link is followed through adding, a savegame,
// the end of the measure, and a record written before the link was stored.
TEST(MeasureInitCallback, WeakLinkBackAndOlderRecords) {
  cl_SmartPointer<cl_FollowingCallback> callback = new cl_FollowingCallback();
  {
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    // Adding sets both sides: the measure lists the callback, and the callback learns its measure
    // and the peer, here 3.
    measure->AddInitCallback(callback, 3);
    EXPECT_EQ(callback->GetMeasure(), measure.Get());
    EXPECT_EQ(callback->GetPeer(), 3);

    cl_SmartPointer<cl_Measure> loaded = simtest::RoundTrip<cl_Measure>(*measure);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetInitCallbacks().size(), 1u);
    // The loaded callback must point to the loaded measure. The peer number comes back unchanged
    // from the savegame.
    EXPECT_EQ(loaded->GetInitCallbacks()[0]->GetMeasure(), loaded.Get());
    EXPECT_EQ(loaded->GetInitCallbacks()[0]->GetPeer(), 3);
  }
  EXPECT_EQ(callback->GetMeasure(), nullptr);  // the measure has gone; no dangling pointer

  // A record of version 0 names no measure (and no peer).
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  // The link is set again so that there is a measure which the old record can fail to mention;
  // otherwise the null below would prove nothing.
  callback->SetMeasure(measure);
  cl_SmartPointer<cl_FollowingCallback> old;
  // The round trip runs inside the call, while the class counts as version 0. The result is kept
  // outside so that it can be checked afterwards.
  simtest::WithVersion(cl_MeasureInitCallback::m_cs, 0,
                       [&] { old = simtest::RoundTrip<cl_FollowingCallback>(*callback); });
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetMeasure(), nullptr);
  EXPECT_EQ(old->GetPeer(), cl_MeasureInitCallback::kNoPeer);
}

// A dispatcher stamps the peer a command came from.
struct cl_Stamper : cl_CommandDispatcher {
  using cl_CommandDispatcher::StampSender;
};

// The command's network form as a peer receives it (the library's net classes registered).
cl_SmartPointer<cl_SimCreateMeasureCommand> Transfer(cl_SimCreateMeasureCommand& command,
                                                     bool* saved = nullptr) {
  // An index of 0 or less means the command class has no network number yet. The library is then
  // taken down and started again, which registers its net classes.
  if (cl_CommandDispatcher::GetNetClassIdx(cl_SimCreateMeasureCommand::m_cs) <= 0) {
    ExitLib();
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
  }
  cl_MemStream bytes;
  bool const ok = command.NetSave(bytes);
  // A refused save and a refused load both end in null; this flag lets the caller tell them apart.
  if (saved) *saved = ok;
  if (!ok) return nullptr;
  // A second stream over the written bytes starts reading at their beginning, as a receiver would.
  cl_MemStream source(bytes.GetData(), bytes.GetSize());
  return yarvo::DynamicCast<cl_SimCreateMeasureCommand>(cl_SimCommand::NetLoadObject(source).Get());
}

TEST(MeasureInitCallback, CallbacksTravelInTheCreateCommand) {
  cl_SmartPointer<cl_SimCreateMeasureCommand> command = new cl_SimCreateMeasureCommand(4);
  command->SetDataHolder(
      cl_SmartPointer<cl_MessageAliasDataHolder>(new cl_MessageAliasDataHolder()));
  // Kept in a variable so that the received callbacks can be compared with it: they must be new
  // objects.
  cl_SmartPointer<cl_FollowingCallback> hud = new cl_FollowingCallback();
  command->AddInitCallback(hud);
  command->AddInitCallback(cl_SmartPointer<cl_FollowingCallback>(new cl_FollowingCallback()));

  cl_SmartPointer<cl_SimCreateMeasureCommand> copy = Transfer(*command);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetInitCallbackVector().size(), 2u);
  for (auto const& callback : copy->GetInitCallbackVector()) {
    EXPECT_NE(yarvo::DynamicCast<cl_FollowingCallback>(callback.Get()), nullptr);
    EXPECT_NE(callback.Get(), hud.Get());
    // Neither the measure nor the peer is taken from the bytes. Both stay unset until a measure
    // takes the callbacks over.
    EXPECT_EQ(callback->GetMeasure(), nullptr);
    EXPECT_EQ(callback->GetPeer(), cl_MeasureInitCallback::kNoPeer);
  }

  // The measure takes them with the sender stamp, not with anything from the bytes.
  cl_Stamper::StampSender(*copy, 5);
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  // Taking over gives each callback this measure and the stamped peer 5, so the stamp has to be on
  // the command before this call.
  measure->TakeInitCallbacks(*copy);
  ASSERT_EQ(measure->GetInitCallbacks().size(), 2u);
  EXPECT_EQ(measure->GetInitCallbacks()[1]->GetPeer(), 5);
  EXPECT_EQ(measure->GetInitCallbacks()[1]->GetMeasure(), measure.Get());
  EXPECT_TRUE(measure->RequestSelection("Destination", "MEASUREINIT_SELECTION", "7"));
  // One refusal outweighs the other callback's consent, so the same request now fails.
  static_cast<cl_FollowingCallback*>(measure->GetInitCallbacks()[0].Get())->m_Answer = false;
  EXPECT_FALSE(measure->RequestSelection("Destination", "MEASUREINIT_SELECTION", "7"));

  // More than a measure takes are refused by the sender.
  for (int i = 0; i < cl_Measure::ms_MaxInitCallbacks - 1; ++i) {
    // The command already holds two, so this brings it to 2 + (ms_MaxInitCallbacks - 1), one above
    // the limit.
    command->AddInitCallback(cl_SmartPointer<cl_FollowingCallback>(new cl_FollowingCallback()));
  }
  bool saved = true;
  EXPECT_EQ(Transfer(*command, &saved), nullptr);
  EXPECT_FALSE(saved);
}

TEST(MeasureInitCallback, ReceiverChecksTheClassBeforeMakingAnything) {
  cl_SmartPointer<cl_SimCreateMeasureCommand> command = new cl_SimCreateMeasureCommand(4);
  command->AddInitCallback(cl_SmartPointer<cl_FollowingCallback>(new cl_FollowingCallback()));
  // The unchanged command must pass first, so that a later null can be put down to the changed
  // bytes. The call also sees to it that the net classes are registered before NetSave below.
  ASSERT_NE(Transfer(*command), nullptr);
  cl_MemStream bytes;
  ASSERT_TRUE(command->NetSave(bytes));
  std::vector<unsigned char> const good(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  // The callback's class handle follows the count byte, which follows the (absent) holder.
  auto handleAt = [&] {
    uint32_t const handle = static_cast<uint32_t>(static_cast<int>(cl_FollowingCallback::m_cs));
    // The handle may start at any byte, so the search moves on by one and not by four. The size of
    // the bytes as result means it was not found.
    for (size_t i = 0; i + 4 <= good.size(); ++i) {
      uint32_t value =
          good[i] | good[i + 1] << 8 | good[i + 2] << 16 | static_cast<uint32_t>(good[i + 3]) << 24;
      if (value == handle) return i;
    }
    return good.size();
  }();
  ASSERT_LT(handleAt, good.size());

  struct {
    char const* what;
    uint32_t handle;
  } const cases[] = {
      {"the interface itself",
       static_cast<uint32_t>(static_cast<int>(cl_MeasureInitCallback::m_cs))},
      {"a class that is no callback", static_cast<uint32_t>(static_cast<int>(cl_Measure::m_cs))},
      {"no class", 0x12345678u},
  };
  for (auto const& c : cases) {
    // Each case starts from the good bytes again, so the handle is the single difference.
    std::vector<unsigned char> bad = good;
    // The low byte goes first, as in the search above: 0x12345678 is written as 78 56 34 12.
    for (int b = 0; b < 4; ++b) bad[handleAt + b] = static_cast<unsigned char>(c.handle >> (8 * b));
    int const made = cl_FollowingCallback::ms_Made;
    cl_MemStream source(bad.data(), static_cast<int>(bad.size()));
    EXPECT_EQ(cl_SimCommand::NetLoadObject(source), nullptr) << c.what;
    // Null alone could also come from a callback that was made and then thrown away. The unchanged
    // count shows that none was constructed.
    EXPECT_EQ(cl_FollowingCallback::ms_Made, made) << c.what;
  }
  // A count above what a measure takes.
  std::vector<unsigned char> many = good;
  // The byte directly before the handle is the count, which is 1 in the good bytes.
  many[handleAt - 1] = 9;
  cl_MemStream source(many.data(), static_cast<int>(many.size()));
  EXPECT_EQ(cl_SimCommand::NetLoadObject(source), nullptr);
}

// Every peer runs its own copy of the command: each copy's callbacks hear the end of Init once.
TEST_F(RoadFixture, EveryPeersCallbacksHearTheEndOfInitOnce) {
  cl_SmartPointer<cl_SimCreateMeasureCommand> command = new cl_SimCreateMeasureCommand(1);
  command->AddInitCallback(cl_SmartPointer<cl_FollowingCallback>(new cl_FollowingCallback()));
  for (EN_MEASURE_DRIVER driver : {EN_MEASURE_DRIVER_AI, EN_MEASURE_DRIVER_GUI}) {
    // The command is sent afresh in each pass, so the two measures do not share a callback.
    cl_SmartPointer<cl_SimCreateMeasureCommand> copy = Transfer(*command);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetInitCallbackVector().size(), 1u);
    cl_SmartPointer<cl_Measure> measure = Make(1);
    measure->TakeInitCallbacks(*copy);
    ASSERT_EQ(measure->GetInitCallbacks().size(), 1u);
    auto* callback = static_cast<cl_FollowingCallback*>(measure->GetInitCallbacks()[0].Get());
    ASSERT_TRUE(m_spWalker->StartMeasure(*measure, nullptr, -1, driver, nullptr, false));
    Frame();
    // The second frame gives a repeated call the chance to show itself; the count must be 1 after
    // both.
    Frame();
    EXPECT_EQ(callback->m_Finished, 1) << driver;
  }
}

}  // namespace
}  // namespace roadtest
