// Buttons: construction from a face and a caption, the structure operations, face textures and
// colours, sounds, and the layout record with what loading re-applies from the properties.
#include "playcore/WinButton.h"

#include <cstring>

#include "ColorRecord.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "playcore/TextSystem.h"
#include "playcore/WinBorder.h"
#include "playcore/WinConstants.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;

// Builds a push button from two windows inside a nearly invisible container: a face that takes
// input and shows the state textures and colours, and a disabled caption label above it. Most
// setters forward to the face or to the two listeners attached to it, and colours and sounds are
// also stored as properties. Loading runs in two steps: Load reads the plain record, then
// PostLoadObjects re-applies properties and record values to the face and caption. The class
// version given here, 2, is the one that adds the line-feed width to the record.
YARVO_IMPLEMENT_CLASS(cl_WinButton, cl_WinContainer, 2)

namespace {

// Both type and name must match, so a label added under another name is registered like any other
// window. A window without a name is rejected before strcmp sees the null pointer.
bool IsCaptionLabel(cl_Window& window) {
  char const* name = window.GetName(false);
  return ::yarvo::DynamicCast<cl_WinLabel>(&window) && name && std::strcmp(name, "Caption") == 0;
}

}  // namespace

// ---- construction ----

cl_WinButton::cl_WinButton() { InitMembers(); }

cl_WinButton::cl_WinButton(int x, int y, int width, int height)
    : cl_WinContainer(x, y, width, height) {
  InitMembers();
}

// Runs from both constructors, so virtual calls made here reach this class's own overrides and not
// those of a derived class. The members are set first, then the face with its listeners, then the
// caption, and last the properties and callbacks.
void cl_WinButton::InitMembers() {
  InitPropertyIDs();
  SetMargin(0, 0, 0, 0);
  m_spCaption = nullptr;
  m_Spacing = 5;
  if (cl_WindowManager* manager = cl_WindowManager::PeekInstance())
    if (cl_WinFont* font = manager->GetDefaultFont()) SetFont(font);
  // Subwindow resizing stays off until face and caption both exist; it is switched on again
  // further down.
  SetResizeSubwindows(false);
  for (int& value : m_Placement) value = EN_ALIGN_CENTER;
  m_ResizeToFit = false;

  CalcScreenCoordinates(true);
  m_spFace = nullptr;
  // The container itself is fully transparent. The face gets alpha 255 below, so what is seen of
  // the button comes from the face and not from this window.
  SetAlpha(0, false);
  SetInitAlpha(0);
  SetCanGetFocus(false);
  for (float& fade : m_CaptionFade) fade = 0.0f;
  for (cl_WinColor& colour : m_CaptionColor) colour = cl_WinColor(255, 255, 255, 255);
  m_LineFeedWidth = 0;

  m_pCursorOver = new cl_CursorOverListener();
  m_pFocus = new cl_ButtonFocusListener();
  cl_WinCoordinates const& client = GetClientAreaPosition();
  m_spFace = new cl_WinSimpleButton(0, 0, client.GetWidth(), client.GetHeight());
  m_spFace->Show();
  m_spFace->SetAlpha(255, false);
  m_spFace->SetInitAlpha(255);
  // The cursor-over listener occupies the face's action listener slot from the start.
  // SetActionEventListener relies on this: it finds this listener there and hangs the user's
  // listener behind it instead of replacing it.
  m_spFace->SetActionEventListener(m_pCursorOver, true);
  m_spFace->SetWinEventListener(m_pFocus, true);
  // Calls the base version directly with addChildNode false, so the face is registered as a window
  // without becoming a child node. Load depends on this split, since it takes the face out and
  // puts it back by itself.
  cl_WinContainer::Register(*m_spFace, 0, 1, false);

  cl_SmartPointer<cl_WinLabel> caption(new cl_WinLabel());
  // The name has to be set before Register, which recognises the caption by it.
  caption->SetName("Caption");
  caption->Show();
  caption->SetMargin(0, 0, 0, 0);
  caption->SetAlpha(0, false);
  caption->SetInitAlpha(0);
  // Input passes through the caption to the face.
  caption->Disable();
  caption->SetResizeAtChange(true);
  m_spCaption = caption;
  Register(*caption, -1, 0, false);

  // The owner is set only after both parts exist, so the listeners have no button to report to
  // while it is half built.
  m_pCursorOver->SetOwner(this);
  m_pFocus->SetOwner(this);
  SetResizeSubwindows(true);
  m_PlaySounds = false;
  m_UpdateCaptionColor = true;
  // Default properties are written before InitCallbacks sets up the callbacks.
  WriteDefaultProperties();
  InitCallbacks();
}

cl_WinButton::~cl_WinButton() {
  // The face may outlive the button through another reference: its listeners forget it.
  if (m_pCursorOver) m_pCursorOver->SetOwner(nullptr), m_pCursorOver->SetRadioGroup(nullptr);
  if (m_pFocus) m_pFocus->SetOwner(nullptr);
  // The listeners were cut loose above while the face still held them. They were handed to the
  // face as owned, so they must not be touched once the face is released.
  if (m_spFace) Unregister(*m_spFace);
  m_spFace = nullptr;
  if (m_spCaption) Unregister(*m_spCaption);
  m_spCaption = nullptr;
}

// ---- structure ----

// The caption is disabled and never takes the focus: it stays out of the tab ring, whatever tab
// order it is given (a loaded child registers itself with 0), so that its joining late cannot
// split the button's stretch of the ring.
bool cl_WinButton::Register(cl_Window& window, int tabPosition, int where, bool addChildNode) {
  if (IsCaptionLabel(window)) return cl_WinContainer::Register(window, -1, 0, true);
  return cl_WinContainer::Register(window, tabPosition, where, addChildNode);
}

// The face carries the button's name as well, so code that is handed the face, for instance by
// GetSubwindowByPoint, reads the same name.
void cl_WinButton::SetName(char const* name) {
  cl_WinContainer::SetName(name);
  if (m_spFace) m_spFace->SetName(name);
}

void cl_WinButton::Enable() {
  cl_WinContainer::Enable();
  // Besides the container, only the face is switched here. The caption is disabled at construction
  // and again after loading, so that it does not catch input meant for the face.
  if (m_spFace) m_spFace->Enable();
}

void cl_WinButton::Disable() {
  cl_WinContainer::Disable();
  if (m_spFace) m_spFace->Disable();
}

// The face is tested before the other subwindows and wins wherever it is hit. The point (-1, -1)
// stands for no position and returns the face without a hit test.
i_2DObject* cl_WinButton::GetSubwindowByPoint(int x, int y, bool deep) {
  if (m_spFace && ((x == -1 && y == -1) || m_spFace->GetByPoint(x, y, false, false, false)))
    return m_spFace;
  return cl_WinContainer::GetSubwindowByPoint(x, y, deep, false);
}

// A listener that no part takes is deleted when it was handed over owned, instead of being lost.
void cl_WinButton::SetActionEventListener(i_ActionEventListener* listener, bool owns) {
  i_ActionEventListener* present = m_spFace ? m_spFace->GetActionEventListener() : nullptr;
  // Normal case: the user's listener is chained behind the built-in one, which stays in place so
  // that sounds, radio group and interaction settings keep working. The listener is told the face
  // as its window, not the button.
  if (auto* cursorOver = ::yarvo::DynamicCast<cl_CursorOverListener>(present)) {
    cursorOver->SetUserListener(listener, owns);
    if (listener) listener->SetWindow(m_spFace);
    return;
  }
  if (m_spFace && !present) {
    m_spFace->SetActionEventListener(listener, owns);
    return;
  }
  // Reached when there is no face, or when the face holds a listener of another kind. After
  // passing owns as true the caller must not use the pointer again, because it may already be
  // deleted.
  if (owns && listener) delete listener;
}

void cl_WinButton::SetInteractionDevice(int device, int button) {
  if (m_pCursorOver) m_pCursorOver->SetInteraction(device, button);
}

// The group is kept by the listener, not by the button; the destructor clears it there.
void cl_WinButton::SetParentButtonGroup(cl_WinRadioButton* group) {
  if (m_pCursorOver) m_pCursorOver->SetRadioGroup(group);
}

// Returns false for a null border or a missing face, otherwise what the face reports.
bool cl_WinButton::SetButtonBorder(cl_WinBorder* border) {
  return m_spFace && border && m_spFace->SetBorder(*border);
}

void cl_WinButton::SetRemainPressed(bool on) {
  if (m_spFace) m_spFace->SetRemainPressed(on);
}

bool cl_WinButton::GetRemainPressed() const { return m_spFace && m_spFace->GetRemainPressed(); }

EN_2DC_BUTTONSTATE cl_WinButton::GetButtonState() const {
  return m_spFace ? m_spFace->GetButtonState() : EN_BUTTON_NOSTATE;
}

void cl_WinButton::PressButton(int device, int button) {
  if (m_spFace) m_spFace->PressButton(device, button);
}

// Changes the face's alpha and not the container's, which is 0 from construction on.
void cl_WinButton::SetButtonAlpha(short alpha, bool all) {
  if (m_spFace) m_spFace->SetAlpha(alpha, all);
}

// The two flags live in different places: the one for the face is kept by the face, the one for
// the caption here, where Save writes it to the record.
void cl_WinButton::SetUpdateButtonColor(bool face, bool caption) {
  if (m_spFace) m_spFace->UpdateButtonColor(face);
  m_UpdateCaptionColor = caption;
}

// ---- face textures and colours ----

bool cl_WinButton::SetFaceTexture(EN_2DC_BUTTONSTATE state, kernel::cl_String const& name,
                                  EN_2DC_TEXTUREMODE mode) {
  if (!m_spFace) return false;
  CalcScreenCoordinates(true);
  bool ok = false;
  if (state == EN_BUTTON_PRESSED)
    ok = m_spFace->SetPressedTexture(name, mode);
  else if (state == EN_BUTTON_CURSOROVER)
    ok = m_spFace->SetCursorOverTexture(name, mode);
  else
    ok = m_spFace->SetReleasedTexture(name, mode);
  // A texture that the face refuses ends the call before Resize. Any state other than pressed or
  // cursor-over has been treated as released above.
  if (!ok) return false;
  Resize();
  return true;
}

// Only the name and the mode reach the face; the unnamed arguments have no effect on the result.
bool cl_WinButton::SetReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                      cl_WinColor, int, int, int, int, int, cl_WinColor, int) {
  return SetFaceTexture(EN_BUTTON_RELEASED, name, mode);
}

bool cl_WinButton::SetPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                     cl_WinColor, int, int, int, int, int, cl_WinColor, int) {
  return SetFaceTexture(EN_BUTTON_PRESSED, name, mode);
}

bool cl_WinButton::SetCursorOverTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                        cl_WinColor, int, int, int, int, int, cl_WinColor, int) {
  return SetFaceTexture(EN_BUTTON_CURSOROVER, name, mode);
}

bool cl_WinButton::SetReleasedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode) {
  return SetFaceTexture(EN_BUTTON_RELEASED, name, mode);
}

bool cl_WinButton::SetPressedTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode) {
  return SetFaceTexture(EN_BUTTON_PRESSED, name, mode);
}

bool cl_WinButton::SetCursorOverTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode) {
  return SetFaceTexture(EN_BUTTON_CURSOROVER, name, mode);
}

bool cl_WinButton::SetButtonBackgroundTexture(kernel::cl_String const& name,
                                              EN_2DC_TEXTUREMODE mode, cl_WinColor delimiter,
                                              int number, int x, int y, int width, int height,
                                              cl_WinColor colourKey, int neighbourAlpha) {
  return m_spFace && m_spFace->SetBackgroundTexture(name, mode, colourKey, neighbourAlpha,
                                                    delimiter, number, x, y, width, height, false);
}

// Sets the face and the properties together, so that a saved property matches what is shown.
// Colour and alpha go into two separate properties, which is why PostLoadObjects handles the
// alphas on their own. EN_BUTTON_NOSTATE, like any state not tested here, ends up as released.
void cl_WinButton::SetFaceColor(EN_2DC_BUTTONSTATE state, cl_WinColor const& colour) {
  if (!m_spFace) return;
  if (state == EN_BUTTON_PRESSED) {
    m_spFace->SetPressedColor(colour);
    StoreColor(ms_pPCOLOR, ms_pPCOLOR_A, colour);
  } else if (state == EN_BUTTON_CURSOROVER) {
    m_spFace->SetCursorOverColor(colour);
    StoreColor(ms_pCOCOLOR, ms_pCOCOLOR_A, colour);
  } else {
    m_spFace->SetReleasedColor(colour);
    StoreColor(ms_pRCOLOR, ms_pRCOLOR_A, colour);
  }
}

void cl_WinButton::SetReleasedColor(cl_WinColor colour) {
  SetFaceColor(EN_BUTTON_RELEASED, colour);
}
void cl_WinButton::SetPressedColor(cl_WinColor colour) { SetFaceColor(EN_BUTTON_PRESSED, colour); }
void cl_WinButton::SetCursorOverColor(cl_WinColor colour) {
  SetFaceColor(EN_BUTTON_CURSOROVER, colour);
}

// Uses the same fallback as SetFaceColor: a state that is neither pressed nor cursor-over reads
// the released colour.
cl_WinColor cl_WinButton::GetColor(EN_2DC_BUTTONSTATE state) const {
  if (!m_spFace) return cl_WinContainer::GetColor();
  if (state == EN_BUTTON_PRESSED) return m_spFace->GetPressedColor();
  if (state == EN_BUTTON_CURSOROVER) return m_spFace->GetCursorOverColor();
  return m_spFace->GetReleasedColor();
}

cl_WinColor cl_WinButton::GetColor() const {
  return m_spFace ? m_spFace->GetColor() : cl_WinContainer::GetColor();
}

// ---- sounds ----

void cl_WinButton::SetPlaySounds(bool on) {
  // The value is held twice: the member is what Save writes to the record, the property is what
  // property users read. Change both together.
  m_PlaySounds = on;
  StoreInt(ms_pPLAY_SOUND, on ? 1 : 0);
}

// A null sample is treated as an empty name. The result true means that the listener was there to
// take the name; it does not say that the sample could be found.
bool cl_WinButton::SetSound(en_Sound kind, char const* sample) {
  if (!m_pCursorOver) return false;
  m_pCursorOver->SetSound(kind, kernel::cl_String(sample ? sample : ""));
  // The array is indexed by en_Sound, so its order must follow the enum. PostLoadObjects has a
  // second table in the same order; a new sound kind has to go into both.
  kernel::cl_PropertyID const* ids[] = {ms_pPRESSED_SOUND, ms_pRELEASED_SOUND,
                                        ms_pCURSORMOVEIN_SOUND, ms_pCURSORMOVEOUT_SOUND};
  StoreString(ids[kind], sample ? sample : "");
  return true;
}

bool cl_WinButton::SetPressedSound(char const* sample) {
  return SetSound(EN_SOUND_PRESSED, sample);
}
bool cl_WinButton::SetReleasedSound(char const* sample) {
  return SetSound(EN_SOUND_RELEASED, sample);
}
bool cl_WinButton::SetCursorMoveInSound(char const* sample) {
  return SetSound(EN_SOUND_MOVEIN, sample);
}
bool cl_WinButton::SetCursorMoveOutSound(char const* sample) {
  return SetSound(EN_SOUND_MOVEOUT, sample);
}

// ---- the layout record ----

// Caption colours go cursor-over, focus, pressed, released; fade times released, cursor-over,
// focus, pressed.
bool cl_WinButton::Save(kernel::cl_SerializeStream& stream) {
  // The container's part comes first, and each field after it must be read by Load in exactly this
  // order, since the stream carries no field names.
  if (!cl_WinContainer::Save(stream)) return false;
  stream << m_Spacing;
  for (int value : m_Placement) stream << value;
  WriteColorRecord(stream, m_CaptionColor[EN_CAPTION_CURSOROVER]);
  WriteColorRecord(stream, m_CaptionColor[EN_CAPTION_FOCUS]);
  WriteColorRecord(stream, m_CaptionColor[EN_CAPTION_PRESSED]);
  WriteColorRecord(stream, m_CaptionColor[EN_CAPTION_RELEASED]);
  stream << m_CaptionFade[EN_CAPTION_RELEASED] << m_CaptionFade[EN_CAPTION_CURSOROVER]
         << m_CaptionFade[EN_CAPTION_FOCUS] << m_CaptionFade[EN_CAPTION_PRESSED];
  stream << m_PlaySounds << m_UpdateCaptionColor << m_ResizeToFit;
  // The width comes from the caption itself, not from m_LineFeedWidth, which only carries a loaded
  // value to PostLoadObjects. Zero means no fixed width.
  if (m_cs.m_ClassVersion >= 2) stream << (m_spCaption ? m_spCaption->GetFixedWidth() : 0);
  return true;
}

// Records of version 1 and older end before the caption's line-feed width.
bool cl_WinButton::Load(kernel::cl_SerializeStream& stream) {
  // The face is made by the constructor, not loaded: it leaves the button and joins it again,
  // last of its windows as a loaded button's face has always been.
  if (m_spFace) Unregister(*m_spFace);
  bool const loaded = cl_WinContainer::Load(stream);
  // The face is registered again before the result is checked, so that a failed load still leaves
  // the button with its face.
  if (m_spFace) cl_WinContainer::Register(*m_spFace, 0, 1, false);
  if (!loaded) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  stream >> m_Spacing;
  for (int& value : m_Placement) stream >> value;
  m_CaptionColor[EN_CAPTION_CURSOROVER] = ReadColorRecord(stream);
  m_CaptionColor[EN_CAPTION_FOCUS] = ReadColorRecord(stream);
  m_CaptionColor[EN_CAPTION_PRESSED] = ReadColorRecord(stream);
  m_CaptionColor[EN_CAPTION_RELEASED] = ReadColorRecord(stream);
  stream >> m_CaptionFade[EN_CAPTION_RELEASED] >> m_CaptionFade[EN_CAPTION_CURSOROVER] >>
      m_CaptionFade[EN_CAPTION_FOCUS] >> m_CaptionFade[EN_CAPTION_PRESSED];
  stream >> m_PlaySounds >> m_UpdateCaptionColor >> m_ResizeToFit;
  // Reset first, so that an old record cannot leave a width from earlier. A version 1 record gives
  // 0 and no line feed; a version 2 record holding 120 gives a caption fixed at 120 in
  // PostLoadObjects.
  m_LineFeedWidth = 0;
  if (version >= 2) stream >> m_LineFeedWidth;
  return true;
}

// Second loading step, which needs the members Load has filled. It re-applies face colours and
// state, swaps in the loaded caption, then sets textures, text, caption colours, position and
// sounds. The caption must be swapped before any caption setter runs, or the settings would go to
// the label that is thrown away.
bool cl_WinButton::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const clipping = GetUseClipping();
  UseClipping(false);
  // The alphas are read before the colour handlers run and stored back afterwards, so the handlers
  // cannot leave other alpha values in the properties. Each starts at 255, fully opaque.
  int alphas[3] = {255, 255, 255};
  GetValueInt(ms_pRCOLOR_A, alphas[0]);
  GetValueInt(ms_pCOCOLOR_A, alphas[1]);
  GetValueInt(ms_pPCOLOR_A, alphas[2]);
  if (cl_Property* colour = GetProperty(ms_pRCOLOR)) ChangeRColor(*colour);
  if (cl_Property* colour = GetProperty(ms_pCOCOLOR)) ChangeCOColor(*colour);
  if (cl_Property* colour = GetProperty(ms_pPCOLOR)) ChangePColor(*colour);
  StoreInt(ms_pRCOLOR_A, alphas[0]);
  StoreInt(ms_pCOCOLOR_A, alphas[1]);
  StoreInt(ms_pPCOLOR_A, alphas[2]);
  if (cl_Property* remain = GetProperty(ms_pREMAINPRESSED)) ChangeRemainPressed(*remain);
  if (cl_Property* state = GetProperty(ms_pSTATE)) ChangeState(*state);
  // Here the record wins over the property: the loaded member is written to the property, not read
  // from it.
  StoreInt(ms_pBRESIZE, m_ResizeToFit ? 1 : 0);

  if (!cl_WinContainer::PostLoadObjects(stream)) return false;

  // The loaded caption replaces the one the constructor made.
  cl_WinLabel* loaded = nullptr;
  // The search stops at the first match and skips the present caption, which carries the same name
  // and is a child as well.
  for (int slot = 0; slot < GetChildCnt() && !loaded; ++slot) {
    auto* label = ::yarvo::DynamicCast<cl_WinLabel>(GetChildAt(slot));
    if (label && label != m_spCaption && IsCaptionLabel(*label)) loaded = label;
  }
  if (loaded) {
    // Holds a reference while windows and children are rearranged, so the loaded label cannot be
    // released before m_spCaption takes it.
    cl_SmartPointer<cl_WinLabel> const hold(loaded);
    if (m_spCaption) {
      Unregister(*m_spCaption);
      RemoveChild(*m_spCaption);
    }
    m_spCaption = loaded;
    // The name "Caption" sends this call through the special branch of Register, so the tab
    // position and the 1 passed here are replaced by -1 and 0.
    Register(*loaded, loaded->GetTabPosition(), 1, true);
  }

  cl_WinColor const noDelimiter = cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR;
  cl_WinColor const key = cl_WinConstants::DEFAULT_COLOR_KEY;
  int const neighbour = cl_WinConstants::NEIGHBOUR_ALPHA;
  kernel::cl_String name;
  GetValueString(ms_pRTEXTURE, name);
  SetReleasedTexture(name, EN_TEXTUREMODE_STRETCH, noDelimiter, -1, 0, 0, 0, 0, key, neighbour);
  // Cleared between the reads, so that a state without a texture property does not take over the
  // name read for the state before it.
  name = "";
  GetValueString(ms_pCOTEXTURE, name);
  SetCursorOverTexture(name, EN_TEXTUREMODE_STRETCH, noDelimiter, -1, 0, 0, 0, 0, key, neighbour);
  name = "";
  GetValueString(ms_pPTEXTURE, name);
  SetPressedTexture(name, EN_TEXTUREMODE_STRETCH, noDelimiter, -1, 0, 0, 0, 0, key, neighbour);

  // A saved caption is a text label: it is shown resolved. A later change of the property shows
  // the text as it stands (ChangeCaption).
  kernel::cl_String label;
  if (GetValueString(ms_pCAPTION, label) && !label.IsEmpty()) {
    kernel::cl_UnicodeString text;
    std::vector<services::cl_Variant> params(5);
    cl_TextSystem::GetInstance()->MakeText(text, label.GetBuffer(), m_spCaption, params);
    // The placement read from the record is passed along with the text; the two entries are used
    // again as the alignments for SetCaptionPosition below.
    SetCaption(text, m_Placement[0], m_Placement[1]);
  }

  SetCaptionColor(m_CaptionColor[EN_CAPTION_RELEASED], m_CaptionFade[EN_CAPTION_RELEASED]);
  SetCaptionPressedColor(m_CaptionColor[EN_CAPTION_PRESSED], m_CaptionFade[EN_CAPTION_PRESSED]);
  SetCaptionCursorOverColor(m_CaptionColor[EN_CAPTION_CURSOROVER],
                            m_CaptionFade[EN_CAPTION_CURSOROVER]);
  SetCaptionPosition(static_cast<EN_2DC_ALIGNMENT>(m_Placement[0]),
                     static_cast<EN_2DC_ALIGNMENT>(m_Placement[1]));

  if (m_spCaption) {
    // The caption may now be a loaded label, which did not go through InitMembers, so it is
    // disabled here again to let input through to the face.
    m_spCaption->Disable();
    m_spCaption->CalcScreenCoordinates(true);
    if (m_LineFeedWidth != 0) {
      m_spCaption->UseLineFeed(true);
      m_spCaption->SetFixedWidth(m_LineFeedWidth);
    }
  }

  kernel::cl_PropertyID const* sounds[] = {ms_pPRESSED_SOUND, ms_pRELEASED_SOUND,
                                           ms_pCURSORMOVEIN_SOUND, ms_pCURSORMOVEOUT_SOUND};
  for (int kind = EN_SOUND_PRESSED; kind <= EN_SOUND_MOVEOUT; ++kind) {
    kernel::cl_String sample;
    GetValueString(sounds[kind], sample);
    // SetSound gives the name to the listener and stores the property again with the same value.
    // The listener is made by the constructor and is not part of the record, so without this loop
    // it would not know the saved sounds.
    SetSound(static_cast<en_Sound>(kind), sample.GetBuffer());
  }

  UpdateCaptionColor();
  UseClipping(clipping);
  // The face is not in the record, so it has to be given the background texture mode that the
  // button holds after loading.
  if (m_spFace) m_spFace->SetBackgroundTextureMode(GetBackgroundTextureMode());
  return true;
}

}  // namespace yarvo::playcore
