// The HUD events: what a copy keeps, how they are made by name, and delivery with and without a
// HUD module.
#include <memory>

#include "HudDouble.h"
#include "OrvelWorldFixture.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OrvelTextObject.h"

namespace worldtest {
namespace {

using huddouble::cl_HudDouble;

// Builds HUD events in memory and checks them field by field after copying, creation by class name
// and sending. Text supplies the counted text objects that the copy test hangs on an event, so
// that shared ownership can be checked as well as plain values. The delivery test needs its steps
// in order, since it sends once before a HUD double is attached to the fixture's game and then
// reads what the double recorded.
class HUDEventsTest : public OrvelWorldFixture {};

// Returns a bare new object that nobody holds yet, so the caller must put it in a counted pointer
// at once, as the assignments to the event's members do.
cl_OrvelTextObject* Text(char const* text) {
  auto* object = new cl_OrvelTextObject();
  object->SetLocalizedText(kernel::cl_UnicodeString(text));
  return object;
}

TEST_F(HUDEventsTest, ACopyKeepsTextsSubjectAndPropertiesAfterTheOriginalGoes) {
  std::unique_ptr<cl_HUDNewsEvent> original =
      std::make_unique<cl_HUDNewsEvent>(cl_HUDGameEvent::EN_TYPE_NEWS);
  original->m_spBodyText = Text("body");
  original->m_spHeaderText = Text("head");
  original->m_spObject = Text("payload");
  cl_SmartPointer<kernel::cl_CoreNode> subject = new kernel::cl_CoreNode();
  subject->SetName("subject");
  original->m_spSubject = subject;
  // Drops the local handle so that only events hold the subject. The count then goes from 1
  // (original) to 3 with the copy and the assigned event, and back to 2 once the original is gone,
  // which is the number checked at the end.
  subject = nullptr;
  original->m_String1 = "politics";
  original->m_fDisplayTime = 120.0f;
  original->m_AnswerID = 7;
  original->SetValueInt("Mode", 2);

  // Copy construction and assignment are separate paths, so both are tried and go through the same
  // checks.
  cl_HUDNewsEvent copy(*original);
  cl_HUDNewsEvent assigned;
  assigned = *original;
  // The original must go before the checks; otherwise a copy that kept uncounted pointers into it
  // would still read well.
  original.reset();

  for (cl_HUDNewsEvent* kept : {&copy, &assigned}) {
    ASSERT_TRUE(kept->m_spBodyText && kept->m_spHeaderText && kept->m_spObject &&
                kept->m_spSubject);
    EXPECT_TRUE(kept->m_spBodyText->GetLocalizedText() == "body");
    EXPECT_TRUE(kept->m_spHeaderText->GetLocalizedText() == "head");
    EXPECT_TRUE(DynamicCast<cl_OrvelTextObject>(kept->m_spObject.Get())->GetLocalizedText() ==
                "payload");
    EXPECT_STREQ(kept->m_spSubject->GetName(), "subject");
    EXPECT_STREQ(kept->m_String1.GetBuffer(), "politics");
    EXPECT_EQ(kept->m_Type, cl_HUDGameEvent::EN_TYPE_NEWS);
    EXPECT_EQ(kept->m_fDisplayTime, 120.0f);
    EXPECT_EQ(kept->m_AnswerID, 7u);
    EXPECT_EQ(kept->GetValueInt("Mode"), 2);
  }
  // Both holders let go of the subject and texts: nothing is left behind or released twice.
  EXPECT_EQ(copy.m_spSubject->GetRefCnt(), 2);
}

TEST_F(HUDEventsTest, MadeByNameWithTheirDefaults) {
  cl_SmartPointer<cl_HUDNewsEvent> news =
      DynamicCast<cl_HUDNewsEvent>(cl_ClassRegistrar::CreateObject("cl_HUDNewsEvent"));
  ASSERT_TRUE(news);
  EXPECT_TRUE(cl_Root::IsKindOf(news->GetCreateStruct(), &cl_HUDGameEvent::m_cs));
  EXPECT_EQ(news->m_Type, cl_HUDGameEvent::EN_TYPE_NONE);
  // The object ID starts at 1, not 0 like the value below it.
  EXPECT_EQ(news->m_ObjectID, 1);
  EXPECT_EQ(news->m_Value1, 0);
  EXPECT_EQ(news->m_fDisplayTime, -1.0f);
  EXPECT_FALSE(news->m_bWaitForAnswer || news->m_bDialog || news->m_bFlag1);
  EXPECT_FALSE(news->m_spBodyText || news->m_spSubject || news->m_pSpeaker ||
               news->m_pEventReceiver);
  cl_SmartPointer<cl_HUDGameEvent> plain =
      DynamicCast<cl_HUDGameEvent>(cl_ClassRegistrar::CreateObject("cl_HUDGameEvent"));
  ASSERT_TRUE(plain);
  // The base class made by name must not turn out to be a news event, so the cast has to give
  // null.
  EXPECT_FALSE(DynamicCast<cl_HUDNewsEvent>(plain.Get()));
}

TEST_F(HUDEventsTest, SentToTheHudWhenThereIsOneAndDroppedQuietlyWhenNot) {
  cl_HUDGameEvent left(cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
  left.m_ObjectID = 12;
  // This has to run before Attach, while the game has no HUD to take the event.
  EXPECT_FALSE(left.SendToHud());

  cl_SmartPointer<cl_HudDouble> hud = cl_HudDouble::Attach(*m_spGame);
  EXPECT_TRUE(left.SendToHud());
  cl_HUDNewsEvent news(cl_HUDGameEvent::EN_TYPE_QUEST);
  EXPECT_TRUE(news.SendToHud());
  // Two, not three: the send that failed before the HUD came is not kept and delivered later.
  ASSERT_EQ(hud->m_Events.size(), 2u);
  EXPECT_FALSE(DynamicCast<cl_HUDNewsEvent>(hud->m_Events[0].Get()));
  EXPECT_EQ(hud->m_Events[0]->m_ObjectID, 12);
  EXPECT_EQ(hud->m_Events[0]->m_Type, cl_HUDGameEvent::EN_TYPE_OBJECT_LEFT);
  ASSERT_TRUE(hud->LastNews());
  EXPECT_EQ(hud->LastNews()->m_Type, cl_HUDGameEvent::EN_TYPE_QUEST);
}

}  // namespace
}  // namespace worldtest
