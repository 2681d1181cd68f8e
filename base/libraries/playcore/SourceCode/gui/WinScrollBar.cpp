// Scroll bars: a slider between two arrow buttons that scrolls an owner container.
#include "playcore/WinScrollBar.h"

#include <cmath>

#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/FloatModel.h"
#include "playcore/WinButton.h"
#include "playcore/WinSlider.h"
#include "Saturate.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

// Places a slider between two square arrow buttons and turns changes of the slider's value into
// scrolling of an owner container. An arrow press adds one step to the slider's value; the bar
// shows the slider's model, so the change comes back through NotifyChange, which scrolls the owner
// by the difference from m_LastValue. Parts enter through the setters or through Register, and
// both renew the arrow listeners, because a listener holds the slider it was made with. When a
// layout is loaded, LinkObjects drops the constructor's parts before the loaded ones take their
// slots, and PostLoadObjects ties listeners and model together again.
YARVO_IMPLEMENT_CLASS(cl_WinScrollBar, cl_WinContainer, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinScrollBar)
YARVO_IMPLEMENT_CLASS(cl_WinScrollBar::cl_ScrollButtonListener, cl_ButtonListener, 0)

cl_PropertyID const* cl_WinScrollBar::ms_pSCROLLBAR_ALIGNMENT = nullptr;

namespace {

// Both arrows are of the same class, so these marks are what Register uses to tell which slot a
// button belongs to.
constexpr char kIsIncrement[] = "IsIncrement";
constexpr char kIsDecrement[] = "IsDecrement";

// All three states get the same black, so an arrow keeps its colour under the cursor and while
// pressed. The size is provisional: SetArrowButton makes the button as large as the bar is thick.
cl_WinButton* MakeArrowButton() {
  auto* button = new cl_WinButton(0, 0, 20, 20);
  cl_WinColor const black(0, 0, 0, 255);
  button->SetReleasedColor(black);
  button->SetPressedColor(black);
  button->SetCursorOverColor(black);
  button->Show();
  return button;
}

// A button without the property and one whose property is 0 both count as unmarked.
bool IsMarked(cl_Window const& button, char const* property) {
  int value = 0;
  return button.GetValueInt(property, value) && value != 0;
}

}  // namespace

void cl_WinScrollBar::CreateCallbacks(t_CallbackMap& map) {
  cl_WinContainer::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pSCROLLBAR_ALIGNMENT,
                                 &cl_WinScrollBar::ChangeScrollbarAlignment);
}

bool cl_WinScrollBar::cl_ScrollButtonListener::WM_ButtonPressed(int x, int y, int device,
                                                                int input) {
  // Without a slider the press ends here, and the base listener is not told.
  if (!m_pSlider) return false;
  // The slider works out the step for the given direction. The owner is not scrolled from here but
  // by the notice that follows from the slider's model.
  m_pSlider->AddValue(m_pSlider->GetNextStepWidth(m_Decrement));
  return cl_ButtonListener::WM_ButtonPressed(x, y, device, input);
}

// ---- construction ----

cl_WinScrollBar::cl_WinScrollBar() { InitMembers(); }

// InitMembers first builds a complete horizontal bar, so the size passed in is the size before any
// turn. SetAlignment then turns the bar and its slider, or returns at once for a horizontal one.
cl_WinScrollBar::cl_WinScrollBar(int x, int y, int width, int height, EN_2DC_ALIGNMENT alignment)
    : cl_WinContainer(x, y, width, height) {
  InitMembers();
  SetAlignment(alignment);
  CalcScreenCoordinates(true);
}

void cl_WinScrollBar::InitMembers() {
  // The id is looked up once and shared by all bars. It has to exist before SetValueInt below and
  // before InitCallbacks.
  if (!ms_pSCROLLBAR_ALIGNMENT)
    ms_pSCROLLBAR_ALIGNMENT =
        kernel::cl_PropertyIDFactory::GetInstance()->GetPropertyID("SCROLLBAR_ALIGNMENT");
  m_spIncrement = nullptr, m_spDecrement = nullptr, m_spSlider = nullptr;
  // The alignment is set before the parts are made, since SetSlider hands it to the slider and
  // SetArrowButton sizes the buttons by it.
  m_Alignment = EN_ALIGN_HORIZONTAL;
  SetValueInt(ms_pSCROLLBAR_ALIGNMENT, EN_ALIGN_HORIZONTAL);
  SetResizeSubwindows(false);
  m_pOwner = nullptr;
  // The slider comes before the buttons because their listeners are built with it. The local
  // pointer holds a reference while the setter works with a raw pointer.
  cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 0, 20, 20));
  slider->SetColor(128, 128, 128, 255);
  slider->Show();
  SetSlider(slider);
  cl_SmartPointer<cl_WinButton> decrement(MakeArrowButton());
  SetDecrementButton(decrement);
  cl_SmartPointer<cl_WinButton> increment(MakeArrowButton());
  SetIncrementButton(increment);
  SetColor(255, 255, 255, 255);
  InitCallbacks();
}

cl_WinScrollBar::~cl_WinScrollBar() {
  // The bar leaves the slider's model while the slider is still held.
  RemoveModel();
  m_spIncrement = nullptr;
  m_spDecrement = nullptr;
  m_spSlider = nullptr;
}

// ---- parts ----

void cl_WinScrollBar::BindSliderModel() {
  cl_NumericModel* model = m_spSlider ? m_spSlider->GetSliderModel() : nullptr;
  if (!model) return;
  // The starting value is taken before the model is attached, so scrolling is measured from it: a
  // model already at 30 that moves to 50 scrolls by 20 units, not 50.
  m_LastValue = model->GetData();
  SetModel(*model, true, false);
}

void cl_WinScrollBar::ListenToArrows() {
  // Without a slider the arrows keep the listeners they already have.
  if (!m_spSlider) return;
  if (m_spDecrement)
    m_spDecrement->SetActionEventListener(new cl_ScrollButtonListener(true, m_spSlider), true);
  if (m_spIncrement)
    m_spIncrement->SetActionEventListener(new cl_ScrollButtonListener(false, m_spSlider), true);
}

void cl_WinScrollBar::SetSlider(cl_WinSlider* slider) {
  if (m_spSlider) {
    // The bar must stop showing the old slider's model first, or that slider could go on scrolling
    // the owner.
    RemoveModel();
    // This reference keeps the old slider alive through Unregister once the member has been
    // emptied.
    cl_SmartPointer<cl_WinSlider> old = m_spSlider;
    m_spSlider = nullptr;
    old->Unregister();
  }
  m_spSlider = slider;
  if (!slider) return;
  slider->SetAlignment(static_cast<EN_2DC_ALIGNMENT>(m_Alignment));
  ListenToArrows();
  ForceCalculation();
  // This runs the override below, which stores the slider, renews the listeners and binds the
  // model if the bar shows none.
  Register(*slider, 0, 1, true);
  BindSliderModel();
  slider->SetName("Slider");
}

void cl_WinScrollBar::SetIncrementButton(cl_WinButton* button) {
  SetArrowButton(m_spIncrement, button, false);
}

void cl_WinScrollBar::SetDecrementButton(cl_WinButton* button) {
  SetArrowButton(m_spDecrement, button, true);
}

// The button before leaves the bar, so that no second arrow is left behind.
void cl_WinScrollBar::SetArrowButton(cl_SmartPointer<cl_WinButton>& slot, cl_WinButton* button,
                                     bool decrement) {
  // Setting the same button again skips the removal but still renews its size, listener and name.
  if (slot && slot != button) {
    cl_SmartPointer<cl_WinButton> old = slot;
    slot = nullptr;
    old->Unregister();
  }
  slot = button;
  if (!button) return;
  // The client area has to be up to date here, because its thickness gives the button's side: an
  // area of 200 by 20 gives a horizontal bar arrows of 20 by 20.
  CalcScreenCoordinates(true);
  cl_WinCoordinates const& area = GetClientAreaPosition();
  if (m_Alignment == EN_ALIGN_HORIZONTAL)
    button->SetSize(area.GetHeight(), area.GetHeight());
  else if (m_Alignment == EN_ALIGN_VERTICAL)
    button->SetSize(area.GetWidth(), area.GetWidth());
  button->SetActionEventListener(new cl_ScrollButtonListener(decrement, m_spSlider), true);
  button->SetName(decrement ? "DecrementButton" : "IncrementButton");
  Register(*button, 0, 1, true);
  ForceCalculation();
  // The slot was filled by hand above. The mark is for later calls of Register, which then
  // recognise the button by it.
  button->SetValueInt(decrement ? kIsDecrement : kIsIncrement, 1);
}

bool cl_WinScrollBar::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  bool part = true;
  if (auto* slider = ::yarvo::DynamicCast<cl_WinSlider>(&window)) {
    m_spSlider = slider;
  } else if (auto* button = ::yarvo::DynamicCast<cl_WinButton>(&window);
             button && IsMarked(*button, kIsDecrement)) {
    // The decrement mark is tested first, so a button with both marks becomes the decrement arrow.
    m_spDecrement = button;
  } else if (button && IsMarked(*button, kIsIncrement)) {
    m_spIncrement = button;
  } else {
    part = false;
  }
  // A part that comes back from a layout is laid out with the others at the next calculation.
  if (part) ForceCalculation();
  ListenToArrows();
  bool const registered = cl_WinContainer::Register(window, tabPosition, where, addChildNode);
  // A slider that comes back from a layout is shown again by the bar.
  if (registered && &window == m_spSlider.Get() && !GetModel()) BindSliderModel();
  return registered;
}

void cl_WinScrollBar::SetAlignment(EN_2DC_ALIGNMENT alignment) {
  // This return also keeps a repeated call from swapping width and height back.
  if (alignment == m_Alignment) return;
  cl_WinCoordinates const& at = GetPosition();
  // Turning the bar swaps its sides, 200 by 20 becoming 20 by 200. Both values are read before
  // SetSize runs, so the swap holds even if `at` refers to the live position.
  SetSize(at.GetHeight(), at.GetWidth());
  m_Alignment = alignment;
  if (m_spSlider) m_spSlider->SetAlignment(alignment);
  ForceCalculation();
}

bool cl_WinScrollBar::ChangeScrollbarAlignment(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Alignment)
    SetAlignment(static_cast<EN_2DC_ALIGNMENT>(value));
  return true;
}

// ---- scrolling ----

bool cl_WinScrollBar::NotifyChange(i_Model* model) {
  auto* numeric = ::yarvo::DynamicCast<cl_NumericModel>(model);
  // Leaving here keeps m_LastValue as it was, so a change that was not scrolled remains part of
  // the next distance.
  if (!m_pOwner || !numeric) return true;
  float const value = numeric->GetData();
  // Old minus new gives the opposite sign to the slider's move: from 30 to 50 the distance is -20.
  int const distance = TruncateToInt(m_LastValue - value);
  if (m_Alignment == EN_ALIGN_VERTICAL)
    m_pOwner->ScrollXY(0, distance, 0.0f);
  else if (m_Alignment == EN_ALIGN_HORIZONTAL)
    m_pOwner->ScrollXY(distance, 0, 0.0f);
  else
    return true;
  m_LastValue = value;
  return true;
}

// ---- layout ----

bool cl_WinScrollBar::CalcScreenCoordinates(bool deep) {
  // The base class goes first because everything below is measured from the client area.
  if (!cl_WinContainer::CalcScreenCoordinates(deep)) return false;
  cl_WinCoordinates const& area = GetClientAreaPosition();
  int const width = area.GetWidth(), height = area.GetHeight();
  int start = 0;
  if (m_Alignment == EN_ALIGN_HORIZONTAL) {
    // The arrow is as wide as the bar is high, so in an area of 200 by 20 it starts at 180.
    if (m_spIncrement) m_spIncrement->SetPosition(SaturatedSub(width, height), 0, -1, -1);
    if (m_spDecrement) {
      m_spDecrement->SetPosition(0, 0, -1, -1);
      start = height;
    }
  } else if (m_Alignment == EN_ALIGN_VERTICAL) {
    if (m_spIncrement) m_spIncrement->SetPosition(0, SaturatedSub(height, width), -1, -1);
    if (m_spDecrement) {
      m_spDecrement->SetPosition(0, 0, -1, -1);
      start = width;
    }
  }
  // Only a deep calculation resizes the parts and moves the slider; the arrows are placed either
  // way.
  if (m_spSlider && deep) {
    // Sizes are set before the slider is placed and calculated, so that it works with its final
    // length.
    ResizeSubwindows(width, height);
    if (m_Alignment == EN_ALIGN_VERTICAL)
      m_spSlider->SetPosition(0, start, -1, -1);
    else
      m_spSlider->SetPosition(start, 0, -1, -1);
    m_spSlider->CalcScreenCoordinates(true);
  }
  return true;
}

void cl_WinScrollBar::ResizeSubwindows(int, int) {
  cl_WinCoordinates const& area = GetClientAreaPosition();
  int const width = area.GetWidth(), height = area.GetHeight();
  // The slider gets what the arrows leave: 200 by 20 with two arrows gives 200 - 20 - 20 = 160,
  // and a missing arrow takes nothing off.
  int length = m_Alignment == EN_ALIGN_VERTICAL ? height : width;
  for (cl_WinButton* button : {m_spDecrement.Get(), m_spIncrement.Get()}) {
    if (!button) continue;
    if (m_Alignment == EN_ALIGN_VERTICAL) {
      button->SetSize(width, width);
      length = SaturatedSub(length, width);
    } else {
      button->SetSize(height, height);
      length = SaturatedSub(length, height);
    }
  }
  if (!m_spSlider) return;
  if (m_Alignment == EN_ALIGN_VERTICAL)
    m_spSlider->SetSize(width, length);
  else
    m_spSlider->SetSize(length, height);
  // The ranges are worked out after the slider has its new size.
  m_spSlider->CalcRanges();
}

// ---- layout record ----

bool cl_WinScrollBar::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Save(stream)) return false;
  stream << m_Alignment;
  return true;
}

// Records of a class version other than 0 link the three parts before the alignment.
bool cl_WinScrollBar::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::Load(stream)) return false;
  // The answer is kept in a member because LinkObjects needs it in a later step of loading.
  m_LinksInRecord = stream.GetClassVersion(m_cs) != 0;
  // The three ids must be read even though they are not used here, or the alignment would be read
  // from the wrong place.
  if (m_LinksInRecord)
    for (int i = 0; i < 3; ++i) stream.ReadLinkID();
  int alignment = EN_ALIGN_HORIZONTAL;
  stream >> alignment;
  if (alignment != m_Alignment) SetAlignment(static_cast<EN_2DC_ALIGNMENT>(alignment));
  return true;
}

// The parts made by the constructor leave: the loaded ones register again at post-load.
bool cl_WinScrollBar::LinkObjects(kernel::cl_SerializeStream& stream) {
  RemoveModel();
  UnregisterAll();
  m_spIncrement = nullptr, m_spDecrement = nullptr, m_spSlider = nullptr;
  if (!cl_Window::LinkObjects(stream)) return false;
  if (m_LinksInRecord) {
    // The order is decrement, increment, slider, and the number of links must match the three ids
    // read in Load.
    m_spDecrement = ::yarvo::DynamicCast<cl_WinButton>(stream.LinkSerializeable());
    m_spIncrement = ::yarvo::DynamicCast<cl_WinButton>(stream.LinkSerializeable());
    m_spSlider = ::yarvo::DynamicCast<cl_WinSlider>(stream.LinkSerializeable());
  }
  return true;
}

// A loaded bar shows its loaded slider's model again, so that its value scrolls the owner.
bool cl_WinScrollBar::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_WinContainer::PostLoadObjects(stream)) return false;
  // Parts that arrived as links did not pass through SetArrowButton, so their listeners are set
  // here.
  ListenToArrows();
  if (m_spSlider && GetModel() != m_spSlider->GetSliderModel()) BindSliderModel();
  return true;
}

}  // namespace yarvo::playcore
