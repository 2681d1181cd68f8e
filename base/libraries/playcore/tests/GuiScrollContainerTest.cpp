// Scroll containers: a ring of elements in three slots, scrolled at once or with slides.
#include <cstdint>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "TestClock.h"
#include "kernel/WeakPointer.h"
#include "playcore/WinButton.h"
#include "playcore/WinScrollContainer.h"

namespace guitest {
namespace {

// Counts the calls, so that a test can tell one notice for a whole scroll from one for each
// sliding element.
class cl_CountChanges : public cl_WinScrollContainerChangeCallback {
 public:
  void ContainerChanged(cl_WinScrollContainer*) override { ++m_Count; }
  int m_Count = 0;
};

// W 40, H 30, buttons 10 x 20, spacing 5: slots at x0, x0 + 45 and x0 + 90.
class ScrollContainerTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    m_Clock.Start();
    m_spBox = new cl_WinScrollContainer(0, 0);
    m_spBox->Show();
    m_pManager->Register(*m_spBox, -1, 0);
    // One slot is 40 wide plus 5 spacing, hence the step of 45. x0 is 0 without buttons and 10 + 5
    // = 15 once the left button is there, which is why many expectations are written as 15 + 45 or
    // 15 + 90.
    m_spBox->SetParameters(40, 30, 10, 20, 5);
  }
  void TearDown() override {
    // The test's own references go first, elements before their container, while clock and manager
    // still exist.
    m_Elements.clear();
    m_spBox = nullptr;
    m_Clock.Stop();
    GuiFixture::TearDown();
  }

  // Moves time on and passes the manager along, so slides advance by known amounts and not by real
  // time.
  void Step(int ms) { m_Clock.Step(ms, *m_pManager); }

  // Elements named A, B, ... appended in order.
  void Append(int count) {
    for (int i = 0; i < count; ++i) {
      cl_SmartPointer<cl_WinContainer> element(new cl_WinContainer(0, 0, 1, 1));
      // The letter comes from the count before the push: the first element gets A, the second B.
      // Names go on from there if Append is called again without clearing the list.
      element->SetName(std::string(1, static_cast<char>('A' + m_Elements.size())).c_str());
      m_Elements.push_back(element);
      // A failed assertion leaves this helper, not the test that called it.
      ASSERT_TRUE(m_spBox->RegisterElement(element, false));
    }
  }
  // Reads the ring as a word: the first letter is the current element, the second the next one and
  // the last the previous one. BCDEA means B in the middle, C on the right and A on the left.
  std::string Ring() const {
    std::string out;
    for (cl_WinContainer* element : m_spBox->GetElements()) out += element->GetName(false);
    return out;
  }
  cl_SmartPointer<cl_WinButton> AddButtons() {
    m_spLeft = new cl_WinButton(0, 0, 1, 1);
    m_spRight = new cl_WinButton(0, 0, 1, 1);
    m_spBox->SetLeftButton(m_spLeft);
    m_spBox->SetRightButton(m_spRight);
    return m_spLeft;
  }

  cl_TestClock m_Clock;
  cl_SmartPointer<cl_WinScrollContainer> m_spBox;
  cl_SmartPointer<cl_WinButton> m_spLeft, m_spRight;
  std::vector<cl_SmartPointer<cl_WinContainer>> m_Elements;
};

TEST_F(ScrollContainerTest, ScrollingStopsAtTheEndsWithoutRepetition) {
  AddButtons();
  Append(5);
  EXPECT_EQ(Ring(), "ABCDE");
  EXPECT_FALSE(m_spLeft->IsOwnVisible())
      << "the last element is the previous one: nothing to its left";
  EXPECT_TRUE(m_spRight->IsOwnVisible());
  // False means without slides: the ring turns and the elements take their places within the call.
  // Scrolling left moves the front element to the back of the ring.
  m_spBox->ScrollLeft(false);
  EXPECT_EQ(Ring(), "BCDEA") << "B current, C next, A previous";
  EXPECT_EQ(m_Elements[1]->GetPosition().GetX(), 15 + 45);
  EXPECT_EQ(m_Elements[0]->GetPosition().GetX(), 15);
  EXPECT_EQ(m_Elements[2]->GetPosition().GetX(), 15 + 90);
  // Alpha tells the slots apart: 255 for the current element, 100 for the previous one. D has no
  // slot among the three and is hidden.
  EXPECT_EQ(m_Elements[1]->GetAlpha(), 255);
  EXPECT_EQ(m_Elements[0]->GetAlpha(), 100);
  EXPECT_FALSE(m_Elements[3]->IsOwnVisible());
  EXPECT_TRUE(m_spLeft->IsOwnVisible());
  // Three more turns: CDEAB, DEABC, EABCD. Now the element appended last is current, so the next
  // call leaves the ring alone and the right button, which would scroll left, is hidden.
  for (int i = 0; i < 3; ++i) m_spBox->ScrollLeft(false);
  EXPECT_EQ(Ring(), "EABCD");
  m_spBox->ScrollLeft(false);
  EXPECT_EQ(Ring(), "EABCD") << "E, appended last, is the end";
  EXPECT_FALSE(m_spRight->IsOwnVisible());
  m_spBox->ScrollRight(false);
  EXPECT_EQ(Ring(), "DEABC");
}

TEST_F(ScrollContainerTest, WithRepetitionTheRingTurnsForEver) {
  AddButtons();
  Append(2);
  m_spBox->RepeatElements(true);
  // Five turns of a two-element ring are an odd number, so the result differs from the start.
  // Without repetition the ring would have stopped after the first turn.
  for (int i = 0; i < 5; ++i) m_spBox->ScrollLeft(false);
  EXPECT_EQ(Ring(), "BA");
  EXPECT_TRUE(m_spLeft->IsOwnVisible());
  EXPECT_TRUE(m_spRight->IsOwnVisible());
  EXPECT_EQ(m_Elements[1]->GetPosition().GetX(), 15 + 45);
  EXPECT_EQ(m_Elements[0]->GetPosition().GetX(), 15 + 90) << "two elements: no previous slot";
  // The first flag allows scrolling left, the second scrolling right. The right button goes
  // because it is the one that scrolls left.
  m_spBox->SetScrollPosibilitys(false, true);
  EXPECT_FALSE(m_spRight->IsOwnVisible());
  m_spBox->ScrollLeft(false);
  EXPECT_EQ(Ring(), "BA") << "scrolling left is not allowed";
}

TEST_F(ScrollContainerTest, TheSlotsStartAfterTheLeftButton) {
  Append(3);
  EXPECT_EQ(m_Elements[2]->GetPosition().GetX(), 0) << "the previous slot without buttons";
  // Three slots and the two gaps between them: 3 * 40 + 2 * 5 = 130.
  EXPECT_EQ(m_spBox->GetClientAreaPosition().GetWidth(), 130);
  AddButtons();
  EXPECT_EQ(m_Elements[2]->GetPosition().GetX(), 15);
  EXPECT_EQ(m_Elements[0]->GetPosition().GetX(), 60);
  // The right button follows the last slot after one more gap: 15 + 130 + 5 = 150. Both buttons
  // are centred on the height: (30 - 20) / 2 = 5.
  EXPECT_EQ(m_spRight->GetPosition(), cl_WinCoordinates(150, 5, 10, 20));
  EXPECT_EQ(m_spLeft->GetPosition(), cl_WinCoordinates(0, 5, 10, 20));
  // The elements were made 1 x 1, so their size comes from the container's parameters.
  EXPECT_EQ(m_Elements[0]->GetPosition().GetWidth(), 40);
  EXPECT_EQ(m_Elements[0]->GetPosition().GetHeight(), 30);
}

// Three elements: C, entering the next slot, is still leaving on the left, so a copy of it slides
// in; when the slides end the real C stands in the copy's place at alpha 128.
TEST_F(ScrollContainerTest, WithThreeElementsACopySlidesIn) {
  AddButtons();
  Append(3);
  cl_CountChanges changes;
  m_spBox->RegisterCallback(changes);
  m_spBox->SetEffectTime(0.5f);
  m_spBox->ScrollLeft(true);
  // The ring has turned when the call returns; the slides merely bring the picture after it. Code
  // that reads the current element during a slide already gets the new one.
  EXPECT_EQ(Ring(), "BCA");
  cl_WinContainer* copy = m_spBox->GetCopy();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsRegistered());
  EXPECT_FALSE(m_spLeft->IsEnabled()) << "no second press during the slide";
  // A step of no time draws a first frame in which the slides can begin. The 20 steps of 50 ms
  // then make 1000 ms, twice the effect time of 0.5 s.
  Step(0);
  for (int i = 0; i < 20; ++i) Step(50);
  // Several elements slid, yet the callback ran once, for the scroll as a whole.
  EXPECT_EQ(changes.m_Count, 1);
  EXPECT_TRUE(m_spLeft->IsEnabled());
  EXPECT_FALSE(copy->IsRegistered()) << "the copy is gone";
  cl_WinContainer* c = m_Elements[2];
  EXPECT_EQ(c->GetPosition().GetX(), 15 + 90) << "C stands in the next slot, where its copy ended";
  EXPECT_EQ(c->GetAlpha(), 128);
  EXPECT_TRUE(c->IsOwnVisible());
  EXPECT_EQ(m_Elements[1]->GetPosition().GetX(), 15 + 45);
  EXPECT_EQ(m_Elements[1]->GetAlpha(), 255);
  EXPECT_EQ(m_Elements[0]->GetPosition().GetX(), 15);
  EXPECT_EQ(m_Elements[0]->GetAlpha(), 100);
  // The counter lives on the stack and the container outlives the test body, so it must be taken
  // out here. Removing a callback that was not registered is allowed and does nothing.
  m_spBox->RemoveCallback(changes);
  cl_CountChanges stranger;
  m_spBox->RemoveCallback(stranger);
}

TEST_F(ScrollContainerTest, TheLeftButtonScrollsRightWithSlides) {
  AddButtons();
  Append(4);
  m_spBox->RepeatElements(true);
  // The container's own handler sits behind the button's cursor-over listener. Calling it directly
  // stands for a press without needing a position on the screen.
  i_ActionEventListener* left = m_spLeft->GetCursorOverListener()->GetUserListener();
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->WM_ButtonPressed(0, 0, 0, 0));
  // Scrolling right takes the last element to the front: ABCD becomes DABC. D is current, A next
  // and C previous, which leaves B without a slot.
  EXPECT_EQ(Ring(), "DABC");
  Step(0);
  for (int i = 0; i < 20; ++i) Step(50);
  EXPECT_EQ(m_Elements[3]->GetPosition().GetX(), 15 + 45) << "D came in from the previous slot";
  EXPECT_EQ(m_Elements[3]->GetAlpha(), 255);
  EXPECT_EQ(m_Elements[0]->GetPosition().GetX(), 15 + 90);
  EXPECT_FALSE(m_Elements[1]->IsOwnVisible()) << "B slid out on the right and was hidden";
  EXPECT_EQ(m_Elements[1]->GetEffect(), nullptr);
}

// Two elements: the other one is next and previous at once; scrolled right it comes in from the
// previous slot and stays shown.
TEST_F(ScrollContainerTest, TwoElementsScrollRightIntoView) {
  AddButtons();
  Append(2);
  m_spBox->RepeatElements(true);
  m_spBox->ScrollRight(true);
  EXPECT_EQ(Ring(), "BA");
  Step(0);
  for (int i = 0; i < 20; ++i) Step(50);
  EXPECT_TRUE(m_Elements[1]->IsOwnVisible());
  EXPECT_EQ(m_Elements[1]->GetPosition().GetX(), 15 + 45);
  EXPECT_EQ(m_Elements[1]->GetAlpha(), 255);
}

// Not drawn, the slides are in no effect list: a stop reaches the callbacks at once, inside the
// stop call, and the finished slide must outlive that call.
TEST_F(ScrollContainerTest, ASlideStoppedOutsideTheFrameHidesItsElement) {
  // Out of the manager, the container is not drawn, so no frame runs or finishes its slides.
  m_pManager->Unregister(*m_spBox, true);
  Append(4);
  m_spBox->RepeatElements(true);
  m_spBox->ScrollRight(true);
  cl_WinContainer* b = m_Elements[1];
  ASSERT_TRUE(b->GetEffect());
  EXPECT_FALSE(b->GetEffect()->IsInList());
  // The ring is DABC by now and B is on its way out. Stopping its slide has to do what a normal
  // end would do: hide B and take the effect off it.
  b->StopEffect(false);
  EXPECT_FALSE(b->IsOwnVisible());
  EXPECT_EQ(b->GetEffect(), nullptr);
  m_Elements[0]->StopEffect(false);
  EXPECT_EQ(m_spBox->GetCurrentElement(), m_Elements[3].Get());
}

TEST_F(ScrollContainerTest, RemovingElementsKeepsTheEndMarker) {
  Append(3);
  // Null and the copy are answered with true and change nothing in the ring. An element the
  // container does not know is refused with false.
  EXPECT_TRUE(m_spBox->RemoveElement(nullptr));
  EXPECT_TRUE(m_spBox->RemoveElement(m_spBox->GetCopy()));
  cl_SmartPointer<cl_WinContainer> stranger(new cl_WinContainer(0, 0, 1, 1));
  EXPECT_FALSE(m_spBox->RemoveElement(stranger));
  // C was appended last and so was the end. If B became the new end, the first scroll would give
  // BA and the second would be stopped there; AB shows that both turned the ring.
  EXPECT_TRUE(m_spBox->RemoveElement(m_Elements[2]));
  EXPECT_EQ(Ring(), "AB");
  m_spBox->ScrollLeft(false);
  m_spBox->ScrollLeft(false);
  EXPECT_EQ(Ring(), "AB") << "the removed end no longer stops the scroll";
  m_spBox->RemoveAllElements();
  EXPECT_EQ(m_spBox->GetNumberOfElements(), 0);
  EXPECT_EQ(m_spBox->GetCurrentElement(), nullptr);
  // Scrolling an empty container must be harmless, as there is no current element to work with.
  m_spBox->ScrollLeft(false);
}

TEST_F(ScrollContainerTest, AnOwningContainerLetsGoOfWhatItRemovesAndNoMore) {
  // Set or not, the delete-subobjects flag takes no reference beyond the container's own: what
  // only the container held goes, what the test holds stays whole, and nothing goes twice.
  for (bool const owning : {false, true}) {
    m_spBox->SetDeleteSubobjectsState(owning);
    Append(2);
    // A weak pointer takes no ownership, so the reference the container takes in RegisterElement
    // is the one that keeps this element alive. It becomes null as soon as that reference goes,
    // which makes the release visible.
    cl_WeakPointer<cl_WinContainer> lone = new cl_WinContainer(0, 0, 1, 1);
    ASSERT_TRUE(m_spBox->RegisterElement(lone.Get(), true));
    m_spBox->RemoveAllElements();
    EXPECT_EQ(lone.Get(), nullptr) << owning;
    // These are held by the test as well. They must survive the removal, but with every tie to the
    // container cut, or they could not be registered again below.
    for (auto const& element : m_Elements) {
      EXPECT_FALSE(element->IsRegistered());
      EXPECT_EQ(element->GetParentWindow(), nullptr);
    }
    // The end marker still holds the element appended last, as without the flag.
    ASSERT_TRUE(m_spBox->RegisterElement(m_Elements[0], false));
    EXPECT_EQ(m_spBox->GetCurrentElement(), m_Elements[0].Get());
    m_spBox->RemoveAllElements();
    // Empties the list so that the second round starts again with A and with elements of its own.
    m_Elements.clear();

    AddButtons();
    cl_WeakPointer<cl_WinButton> loneButton = new cl_WinButton(0, 0, 1, 1);
    // Setting a button pushes out the one before it. m_spLeft survives through the test's pointer,
    // while the lone button, once replaced in turn, has no other holder and goes.
    m_spBox->SetLeftButton(loneButton.Get());
    EXPECT_FALSE(m_spLeft->IsRegistered());
    m_spBox->SetLeftButton(m_spLeft);
    EXPECT_EQ(loneButton.Get(), nullptr) << owning;
    EXPECT_EQ(m_spBox->GetLeftButton(), m_spLeft.Get());
    EXPECT_EQ(m_spLeft->GetParentWindow(), m_spBox.Get());
  }
}

}  // namespace
}  // namespace guitest
