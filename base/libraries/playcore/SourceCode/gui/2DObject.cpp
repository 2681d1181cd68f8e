// The GUI element base: construction and copies, change marking, the setters and their mirrored
// properties, effects, the layout record and clones.
#include "playcore/2DObject.h"

#include "Saturate.h"

#include <algorithm>
#include <cmath>

#include "drawcore/VectorProperty.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/Sprite.h"
#include "playcore/TextureManager.h"
#include "playcore/WinConstants.h"
#include "playcore/WinContainer.h"
#include "playcore/WinEffect.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "services/Maths.h"
#include "kernel/Core.h"
#include "services/MemStream.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;
using kernel::cl_SerializeStream;
using kernel::cl_String;

// Holds the common state of a GUI element and mirrors much of it in named node properties. A
// setter stores the member, marks the change with SetPolyChange or requests a new layout with
// ForceCalculation, and often writes the property too; that property's change callback leads back
// to the setter and ends once value and member agree. The window manager keeps the update,
// calculation and effect lists, with m_Queued and m_CalcPending guarding against double entries in
// the first two. Load, LinkObjects and PostLoadObjects build on each other in that order, and
// Clone copies an element through the same record.
YARVO_IMPLEMENT_CLASS(i_2DObject, kernel::cl_CoreNode, 2)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(i_2DObject)

cl_PropertyID const* i_2DObject::ms_pABS_X = nullptr;
cl_PropertyID const* i_2DObject::ms_pABS_Y = nullptr;
cl_PropertyID const* i_2DObject::ms_pABS_WIDTH = nullptr;
cl_PropertyID const* i_2DObject::ms_pABS_HEIGHT = nullptr;
cl_PropertyID const* i_2DObject::ms_pVISIBILITY = nullptr;
cl_PropertyID const* i_2DObject::ms_pCOLOR = nullptr;
cl_PropertyID const* i_2DObject::ms_pCOLOR_A = nullptr;
cl_PropertyID const* i_2DObject::ms_pTEXTURE_FILENAME = nullptr;
cl_PropertyID const* i_2DObject::ms_pTEXTURE_MODE = nullptr;
cl_PropertyID const* i_2DObject::ms_pNODE_NAME = nullptr;
cl_PropertyID const* i_2DObject::ms_pROTATION = nullptr;
cl_PropertyID const* i_2DObject::ms_pSTYLE_FILENAME = nullptr;
cl_PropertyID const* i_2DObject::ms_pCLIP = nullptr;
cl_PropertyID const* i_2DObject::ms_pRENDER = nullptr;
cl_PropertyID const* i_2DObject::ms_pLOCALIZE_TEXTURE = nullptr;

namespace {

cl_WindowManager* Manager() { return cl_WindowManager::GetInstance(); }

// Writes a colour into "COLOR" (red, green, blue as floats) and "COLOR_A".
void WriteColor(i_2DObject& element, cl_WinColor const& colour) {
  // Callers store m_Color before they come here. Both writes can reach ChangeColor and
  // ChangeColorA, which compare with m_Color; with the old colour still in the member they would
  // set the colour a second time.
  drawcore::cl_VectorProperty::SetValueVector(
      element, i_2DObject::ms_pCOLOR,
      services::cl_Vector3(colour.GetRed(), colour.GetGreen(), colour.GetBlue()));
  element.SetValueInt(i_2DObject::ms_pCOLOR_A, colour.GetAlpha());
}

}  // namespace

// Fills the static IDs that all elements share. ms_pABS_X doubles as the "already done" mark, so
// the lookups run for the first element and later calls return at once.
void i_2DObject::InitPropertyIDs() {
  if (ms_pABS_X) return;
  kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
  ms_pABS_X = ids->GetPropertyID("ABS_X");
  ms_pABS_Y = ids->GetPropertyID("ABS_Y");
  ms_pABS_WIDTH = ids->GetPropertyID("ABS_WIDTH");
  ms_pABS_HEIGHT = ids->GetPropertyID("ABS_HEIGHT");
  ms_pVISIBILITY = ids->GetPropertyID("VISIBILITY");
  ms_pCOLOR = ids->GetPropertyID("COLOR");
  ms_pCOLOR_A = ids->GetPropertyID("COLOR_A");
  ms_pTEXTURE_FILENAME = ids->GetPropertyID("TEXTURE_FILENAME");
  ms_pTEXTURE_MODE = ids->GetPropertyID("TEXTURE_MODE");
  ms_pNODE_NAME = ids->GetPropertyID("NODE_NAME");
  ms_pROTATION = ids->GetPropertyID("ROTATION");
  ms_pSTYLE_FILENAME = ids->GetPropertyID("STYLE_FILENAME");
  ms_pCLIP = ids->GetPropertyID("CLIP");
  ms_pRENDER = ids->GetPropertyID("RENDER");
  ms_pLOCALIZE_TEXTURE = ids->GetPropertyID("LOCALIZE_TEXTURE");
}

// RENDER and LOCALIZE_TEXTURE get no callback here: writing RENDER from outside does not switch
// rendering, and LOCALIZE_TEXTURE is merely read back by PostLoadObjects. A new mirrored property
// needs its ID in InitPropertyIDs as well as a line here.
void i_2DObject::CreateCallbacks(t_CallbackMap& map) {
  cl_CoreNode::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pABS_X, &i_2DObject::ChangeAbsX);
  RegisterChangePropertyCallback(map, ms_pABS_Y, &i_2DObject::ChangeAbsY);
  RegisterChangePropertyCallback(map, ms_pABS_WIDTH, &i_2DObject::ChangeAbsWidth);
  RegisterChangePropertyCallback(map, ms_pABS_HEIGHT, &i_2DObject::ChangeAbsHeight);
  RegisterChangePropertyCallback(map, ms_pVISIBILITY, &i_2DObject::ChangeVisibility);
  RegisterChangePropertyCallback(map, ms_pCOLOR, &i_2DObject::ChangeColor);
  RegisterChangePropertyCallback(map, ms_pCOLOR_A, &i_2DObject::ChangeColorA);
  RegisterChangePropertyCallback(map, ms_pTEXTURE_FILENAME, &i_2DObject::ChangeTextureFilename);
  RegisterChangePropertyCallback(map, ms_pTEXTURE_MODE, &i_2DObject::ChangeTextureMode);
  RegisterChangePropertyCallback(map, ms_pNODE_NAME, &i_2DObject::ChangeNodeName);
  RegisterChangePropertyCallback(map, ms_pROTATION, &i_2DObject::ChangeRotation);
  RegisterChangePropertyCallback(map, ms_pSTYLE_FILENAME, &i_2DObject::ChangeStyleFilename);
  RegisterChangePropertyCallback(map, ms_pCLIP, &i_2DObject::ChangeClip);
}

// ---- construction ----

i_2DObject::i_2DObject() {
  InitMembers();
  InitCallbacks();
}

// The members get the position before the properties do, so the callbacks, which are on by now,
// find nothing to move. With a width of 100, ChangeAbsWidth sees a difference from m_Shape and
// calls SetPosition, but that compares with m_Position, finds 100 and does nothing.
i_2DObject::i_2DObject(int x, int y, int width, int height) {
  InitMembers();
  InitCallbacks();
  m_Position.SetScreenCoordinates(x, y, width, height);
  SetValueInt(ms_pABS_X, m_Position.GetX());
  SetValueInt(ms_pABS_Y, m_Position.GetY());
  SetValueInt(ms_pABS_WIDTH, m_Position.GetWidth());
  SetValueInt(ms_pABS_HEIGHT, m_Position.GetHeight());
}

// A copy starts with a property map of its own (the core node's copy would share the source's).
i_2DObject::i_2DObject(i_2DObject const& other) : cl_CoreNode(other) {
  // Must come before InitMembers, which writes defaults into the property map: with the shared map
  // still in place, those writes would reset the source's properties.
  m_spOwnMap = nullptr;
  InitMembers();
  InitCallbacks();
  CopyFrom(other, true);
  // Colour effects refuse to be copied: the copy then has no effect. The clone is the copy's
  // own, whoever owned the original.
  if (other.m_pEffect) {
    // SetEffect takes a reference but, with true, also the ownership, so the clone is deleted
    // through RemoveEffect and not here.
    i_WinEffect* clone = nullptr;
    if (other.m_pEffect->Clone(&clone) && clone) SetEffect(*clone, true);
  }
  // InitMembers left the copy hidden, and CopyFrom does not carry visibility over. Going through
  // Show keeps the member and the VISIBILITY property in step.
  if (other.m_Visible) Show();
}

// Unlike the copy constructor, assignment leaves the target's own effect and its initial colour
// (the one ResetColor returns to) as they were.
i_2DObject& i_2DObject::operator=(i_2DObject const& other) {
  if (this != &other) CopyFrom(other, false);
  if (other.m_Visible) Show();
  return *this;
}

void i_2DObject::CopyFrom(i_2DObject const& other, bool withInitColor) {
  // Calculated when rendering is switched on, not before.
  m_CalcPending = true;
  m_Position = other.m_Position;
  m_Rotation = other.m_Rotation;
  m_Color = other.m_Color;
  if (withInitColor) m_InitColor = other.m_InitColor;
  m_ClipOffsets = other.m_ClipOffsets;
  m_ZClipping = other.m_ZClipping;
  m_TextureMode = other.m_TextureMode;
  // The members above are set first, so the callbacks of these writes compare equal values and
  // request no further change.
  SetValueInt(ms_pABS_X, m_Position.GetX());
  SetValueInt(ms_pABS_Y, m_Position.GetY());
  SetValueInt(ms_pABS_WIDTH, m_Position.GetWidth());
  SetValueInt(ms_pABS_HEIGHT, m_Position.GetHeight());
  SetValueFloat(ms_pROTATION, m_Rotation);
  SetValueInt(ms_pTEXTURE_MODE, m_TextureMode);
  WriteColor(*this, m_Color);
  if (other.m_spTexture) SetBackgroundTexture(other.m_spTexture, false);
}

void i_2DObject::InitMembers() {
  // Has to be first, since the SetValue calls below need the IDs.
  InitPropertyIDs();
  ReleasePolys();
  m_spTexture = nullptr;
  // With rendering off, SetPolyChange returns early, so the SetFiltermode call at the end stores
  // the mode without queueing a half-built element at the window manager.
  m_Render = false;
  ClearPolyChanges();
  m_Visible = false;
  m_Position = m_ScreenRect = m_Shape = m_VisibleRect = m_ClipArea = m_ClipOffsets =
      cl_WinCoordinates();
  m_Color = m_InitColor = cl_WinColor();
  m_Rotation = 0.0f;
  m_ZClipping = true;
  m_Registered = false;
  m_pParent = nullptr;
  m_pEffect = nullptr;
  m_CalcPending = false;
  m_OwnsEffect = false;
  m_TextureMode = EN_TEXTUREMODE_STRETCH;
  m_Clipping = true;
  m_GUID.Empty();
  m_AlphaMaskTexture.Empty();
  m_AlphaMaskShader.Empty();
  m_ResolutionProcessed = false;
  m_RotateMode = drawcore::EN_2D_ROTATE_CENTRE;
  for (int& amount : m_ClipAmounts) amount = 0;
  // The defaults are written while the callbacks are still off.
  SetValueInt(ms_pABS_X, 0);
  SetValueInt(ms_pABS_Y, 0);
  SetValueInt(ms_pABS_WIDTH, 0);
  SetValueInt(ms_pABS_HEIGHT, 0);
  SetValueInt(ms_pVISIBILITY, 0);
  WriteColor(*this, m_Color);
  SetValueString(ms_pTEXTURE_FILENAME, "");
  SetValueInt(ms_pTEXTURE_MODE, 0);
  SetValueString(ms_pNODE_NAME, "No Name");
  SetValueFloat(ms_pROTATION, 0.0f);
  SetValueString(ms_pSTYLE_FILENAME, "");
  SetValueInt(ms_pCLIP, 1);
  SetValueInt(ms_pRENDER, 0);
  SetValueInt(ms_pLOCALIZE_TEXTURE, 0);
  SetFiltermode(drawcore::i_ScreenTexture::EN_FILTER_LINEAR);
}

i_2DObject::~i_2DObject() {
  if (m_spTexture) RemoveBackgroundTexture();
  // A listed effect outlives the element until the window manager takes it out: it must not
  // reach back to the element, owned or not.
  if (m_pEffect && m_pEffect->IsInList()) m_pEffect->ForgetWindow();
  // Follows ForgetWindow because RemoveEffect clears m_pEffect. An owned effect that is not listed
  // is deleted here; a borrowed one is just let go. It also stops a running effect script.
  RemoveEffect(false);
  // PeekInstance may give null, and then there are no lists to leave. While a manager exists, the
  // element has to be taken out of both lists, or they would keep a pointer to a destroyed object.
  if (cl_WindowManager* manager = cl_WindowManager::PeekInstance()) {
    manager->RemoveFromCalculateVector(this);
    if (m_Queued) manager->RemoveFromUpdateVector(this);
  }
  m_Queued = false;
  m_Render = false;
  ReleasePolys();
}

void i_2DObject::ReleasePolys() {
  m_spPoly = nullptr;
  m_spRepeatPoly = nullptr;
}

// ---- change marking ----

void i_2DObject::SetPolyChange(EN_2DOBJECT_CHANGES kind) {
  // Marks are dropped while the element is not rendered. Nothing is lost by it: SetRender marks
  // EN_CHANGE_ALL when it switches a visible element on.
  if (!m_Render) return;
  m_Changes[kind] = true;
  // Several changes before the next update share one list entry; the single kinds are collected in
  // m_Changes.
  if (!m_Queued) {
    Manager()->AddToUpdateVector(this);
    m_Queued = true;
  }
}

void i_2DObject::ClearPolyChanges() {
  for (bool& change : m_Changes) change = false;
}

// Queues the element without marking any kind of change and, unlike SetPolyChange, even when it is
// not rendered.
void i_2DObject::ForceUpdate() {
  if (m_Queued) return;
  Manager()->AddToUpdateVector(this);
  m_Queued = true;
}

void i_2DObject::ForceCalculation() {
  // A pending request covers all later ones, so moving an element ten times in a row enters it in
  // the calculation list once.
  if (m_CalcPending) return;
  m_CalcPending = true;
  Manager()->ForceCalculation(this);
}

void i_2DObject::StopUpdate() {
  // Peeks instead of creating, so that this can also run when there is no window manager.
  if (cl_WindowManager* manager = cl_WindowManager::PeekInstance())
    manager->RemoveFromUpdateVector(this);
}

// ---- setters ----

void i_2DObject::SetRender(bool on) {
  if (on && !m_Render) {
    if (m_Visible) {
      // Set ahead of the common assignment at the end because SetPolyChange ignores elements that
      // are not rendered.
      m_Render = true;
      SetPolyChange(EN_CHANGE_ALL);
      // An effect may have been started while the element was not drawn. StartEffect did not list
      // it then, so it is listed now.
      if (m_pEffect && m_pEffect->IsRunning()) Manager()->AddToEffectVector(m_pEffect);
      // Catches up on a calculation requested while rendering was off, such as the one CopyFrom
      // leaves behind.
      if (m_CalcPending) CalcScreenCoordinates(true);
    }
  } else if (!on && m_Render) {
    ReleasePolys();
    ClearPolyChanges();
    if (cl_WindowManager* manager = cl_WindowManager::PeekInstance()) {
      if (m_Queued) manager->RemoveFromUpdateVector(this);
      // m_CalcPending itself stays set. The list entry is gone, but the next switch-on sees the
      // flag and does the calculation.
      if (m_CalcPending) manager->RemoveFromCalculateVector(this);
    }
    m_Queued = false;
  }
  m_Render = on;
  SetValueInt(ms_pRENDER, on ? 1 : 0);
}

void i_2DObject::SetPosition(cl_WinCoordinates const& position) {
  SetPosition(position.GetX(), position.GetY(), position.GetWidth(), position.GetHeight());
}

void i_2DObject::SetPosition(int x, int y, int width, int height) {
  // A width or height of -1 counts as "no change of size"; Move and the ABS_X and ABS_Y callbacks
  // use it to shift an element alone.
  bool const sized = (width != -1 && width != m_Position.GetWidth()) ||
                     (height != -1 && height != m_Position.GetHeight());
  bool const moved = x != m_Position.GetX() || y != m_Position.GetY();
  m_Position.SetScreenCoordinates(x, y, width, height);
  // A pure move marks no polygon change here and just requests the calculation; a new size does
  // both.
  if (sized) SetPolyChange(EN_CHANGE_SIZE);
  if (sized || moved) ForceCalculation();
}

// Degrees above 360 wrap into 0..360 (720 gives 0, 360 stays); negative ones into 0..360 with a
// full turn added (-30 gives 330, -360 gives 360).
void i_2DObject::SetRotation(float degrees, bool) {
  // NaN equals nothing, itself included, so it passes this test and is caught by the next one.
  if (degrees == m_Rotation) return;
  // No turn is NaN or infinite (a style, layout or script may say so): the element keeps its own.
  if (!std::isfinite(degrees)) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@GUI #W SetRotation: '%s' refuses the rotation %f", GetName(true),
        static_cast<double>(degrees));
    return;
  }
  if (degrees > 360.0f) {
    // Takes off the whole turns: for 750, trunc(750 / 360) is 2, and 750 - 720 leaves 30.
    degrees -= 360.0f * std::trunc(degrees / 360.0f);
  } else if (degrees < 0.0f) {
    // Adds the whole turns and one more: for -750, trunc(750 / 360) is 2, and -750 + 720 + 360
    // gives 330.
    degrees += 360.0f * std::trunc(-degrees / 360.0f) + 360.0f;
  }
  m_Rotation = degrees;
  SetPolyChange(EN_CHANGE_POSITION);
  // Writes the wrapped value. If a property write of 750 started this, the property now reads 30,
  // and the callback of this second write ends because m_Rotation is already 30.
  SetValueFloat(ms_pROTATION, m_Rotation);
  ForceCalculation();
}

void i_2DObject::AddToRotation(float degrees, bool all) { SetRotation(m_Rotation + degrees, all); }

void i_2DObject::Move(int dx, int dy) {
  SetPosition(SaturatedAdd(m_Position.GetX(), dx), SaturatedAdd(m_Position.GetY(), dy), -1, -1);
}

// Products that no int can hold (a huge factor from a script) end at the limits of int.
void i_2DObject::Scale(float factor) {
  // The top left corner stays where it is; width and height alone are multiplied. The fraction of
  // a pixel is not kept, so scaling down and up again need not restore the old size.
  if (factor == 1.0f) return;
  SetPosition(m_Position.GetX(), m_Position.GetY(),
              TruncateToInt(static_cast<float>(m_Position.GetWidth()) * factor),
              TruncateToInt(static_cast<float>(m_Position.GetHeight()) * factor));
}

void i_2DObject::SetColor(cl_WinColor colour) {
  SetColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue(),
           static_cast<short>(colour.GetAlpha()));
}

void i_2DObject::SetColor(short red, short green, short blue, short alpha) {
  cl_WinColor const colour(red, green, blue, alpha);
  if (colour == m_Color) return;
  // Stored before WriteColor so that the callbacks of its two property writes find the new colour
  // and stop.
  m_Color = colour;
  SetPolyChange(EN_CHANGE_COLOR);
  WriteColor(*this, m_Color);
}

void i_2DObject::SetAlpha(int alpha, bool) {
  m_Color.SetAlpha(alpha);
  SetPolyChange(EN_CHANGE_ALPHA);
  SetValueInt(ms_pCOLOR_A, alpha);
}

void i_2DObject::AddToAlpha(int change, bool all) {
  // The qualified name calls this class's SetAlpha directly and passes by any override in a
  // derived class.
  i_2DObject::SetAlpha(SaturatedAdd(m_Color.GetAlpha(), change), all);
}

// Goes back to m_InitColor, alpha included, whereas ResetAlpha restores the alpha and leaves red,
// green and blue alone.
void i_2DObject::ResetColor(bool) {
  m_Color = m_InitColor;
  SetPolyChange(EN_CHANGE_COLOR);
  WriteColor(*this, m_Color);
}

void i_2DObject::ResetAlpha(bool) {
  m_Color.SetAlpha(m_InitColor.GetAlpha());
  SetPolyChange(EN_CHANGE_ALPHA);
  SetValueInt(ms_pCOLOR_A, m_Color.GetAlpha());
}

void i_2DObject::Show() {
  // Also ends the round trip through the property: the write below calls ChangeVisibility, which
  // finds m_Visible already set.
  if (m_Visible) return;
  m_Visible = true;
  SetValueInt(ms_pVISIBILITY, 1);
  SetPolyChange(EN_CHANGE_VISIBILITY);
  // Effects are listed while an element is both rendered and visible. Whichever of Show and
  // SetRender comes second therefore has to list a running one.
  if (m_Render && m_pEffect && m_pEffect->IsRunning()) Manager()->AddToEffectVector(m_pEffect);
}

void i_2DObject::Hide() {
  if (!m_Visible) return;
  m_Visible = false;
  SetValueInt(ms_pVISIBILITY, 0);
  SetPolyChange(EN_CHANGE_VISIBILITY);
}

void i_2DObject::SetAlphaMask(char const* texture, char const* shader) {
  // Without a texture nothing changes, not even the shader. A null shader with a valid texture
  // keeps the shader set earlier.
  if (!texture) return;
  if (shader) m_AlphaMaskShader = shader;
  m_AlphaMaskTexture = texture;
  SetPolyChange(EN_CHANGE_ALPHAMASK);
}

void i_2DObject::SetFiltermode(drawcore::i_ScreenTexture::en_FilterMode mode) {
  m_FilterMode = mode;
  SetPolyChange(EN_CHANGE_FILTERMODE);
}

void i_2DObject::UseClipping(bool on) {
  m_Clipping = on;
  SetValueInt(ms_pCLIP, on ? 1 : 0);
  ForceCalculation();
}

void i_2DObject::SetName(char const* name) {
  cl_CoreNode::SetName(name);
  char const* text = name ? name : "";
  char const* mirrored = GetValueString(ms_pNODE_NAME);
  // SetName and ChangeNodeName call each other through the property; comparing the texts on both
  // sides ends the loop. A null name is mirrored as an empty text.
  if (!mirrored || cl_String(mirrored) != cl_String(text)) SetValueString(ms_pNODE_NAME, text);
}

void i_2DObject::DeInit() {
  if (!m_spPoly) return;
  m_spPoly = nullptr;
  m_Queued = false;
  SetRender(true);
}

// ---- z-order ----

bool i_2DObject::ChangeThisZOrder(EN_2DC_Z_ORDER order, int steps) {
  // An unregistered element has no place in any order. A registered one is moved among its
  // siblings by its container or, without a parent, by the window manager.
  if (!m_Registered) return false;
  if (m_pParent) return m_pParent->ChangeZOrder(*this, order, steps);
  return Manager()->ChangeZOrder(*this, order, steps);
}

// Asks the container or window manager for the element's place in its order, while GetOrderValue
// reads the value from the polygon. Both give -1 when there is none.
int i_2DObject::GetCurrentOrderValue() {
  if (!m_Registered) return -1;
  int index = -1;
  bool const found =
      m_pParent ? m_pParent->GetZOrderValue(this, index) : Manager()->GetZOrderValue(this, index);
  return found ? index : -1;
}

void i_2DObject::RecalcZOrder() {
  if (m_spRepeatPoly) m_spRepeatPoly->RecalcZOrder();
  if (m_spPoly) m_spPoly->RecalcZOrder();
}

int i_2DObject::GetOrderValue() const { return m_spPoly ? m_spPoly->GetOrderValue() : -1; }

// Returns false and leaves the eight outputs untouched while no polygon exists.
bool i_2DObject::GetVertexPositions(float& x0, float& y0, float& x1, float& y1, float& x2,
                                    float& y2, float& x3, float& y3) {
  return m_spPoly && m_spPoly->GetVertexPositions(x0, y0, x1, y1, x2, y2, x3, y3);
}

i_2DObject* i_2DObject::GetObjectByID(int id) {
  return static_cast<int>(GetOID()) == id ? this : nullptr;
}

// ---- effects ----

void i_2DObject::SetEffect(i_WinEffect& effect, bool owns) {
  // Deletes an owned effect that is not listed, so the new effect must not be the one this element
  // still owns; take that out with ReleaseEffect first. An effect script is stopped here as well.
  RemoveEffect(false);
  m_pEffect = &effect;
  effect.Init(*this);
  m_OwnsEffect = owns;
}

void i_2DObject::RemoveEffect(bool) {
  // The element forgets the effect first: a stop callback may set the next effect.
  i_WinEffect* effect = m_pEffect;
  bool const owned = m_OwnsEffect;
  m_pEffect = nullptr;
  m_OwnsEffect = false;
  if (effect && owned) {
    if (effect->IsInList()) {
      // The window manager deletes it when it takes it out of its list, after the step that
      // may be running now.
      effect->SetDelete();
      effect->Stop();
    } else {
      // Not in the manager's list, so nobody else would delete it later.
      delete effect;
    }
  }
  // Runs even if no effect was set, since a script may be active on its own.
  StopEffectScript();
}

// Hands an owned effect to the caller, who must delete it from then on. A borrowed effect is
// forgotten too, but the result is null, so the caller never gets something it does not own.
i_WinEffect* i_2DObject::ReleaseEffect() {
  i_WinEffect* effect = m_OwnsEffect ? m_pEffect : nullptr;
  m_pEffect = nullptr;
  m_OwnsEffect = false;
  return effect;
}

void i_2DObject::StopEffect(bool) {
  if (m_pEffect) m_pEffect->Stop();
}

void i_2DObject::CallEffect(bool) {
  if (m_pEffect) m_pEffect->ExecuteEffect();
}

void i_2DObject::StartEffect() {
  if (!m_pEffect) return;
  m_pEffect->Start();
  // For an element that is not drawn the effect is started but not listed; Show or SetRender does
  // that later because IsRunning is then true.
  if (m_Render && m_Visible) Manager()->AddToEffectVector(m_pEffect);
}

// A script counts for as long as its pointer is held, which StopEffectScript ends.
bool i_2DObject::HasRunningEffect() const {
  return (m_pEffect && m_pEffect->IsRunning()) || m_spEffectScript;
}

// Calls the script's StartEffect function with this element and one number, scheduled per rendered
// frame. False means an empty name, no script manager under that node path, or a script that did
// not start.
bool i_2DObject::StartEffectScript(cl_String const& script, float value) {
  if (script.IsEmpty()) return false;
  auto* scripts = ::yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(
      kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"));
  if (!scripts) return false;
  m_spEffectScript = scripts->StartScript(script.GetBuffer(), "StartEffect", this,
                                          shellkit::i_Script::EN_SCHEDULE_RENDERFRAME, "%f",
                                          static_cast<double>(value));
  return m_spEffectScript != nullptr;
}

void i_2DObject::StopEffectScript() {
  if (!m_spEffectScript) return;
  m_spEffectScript->Stop();
  m_spEffectScript = nullptr;
}

// ---- property callbacks ----

bool i_2DObject::ChangeAbsX(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Position.GetX())
    SetPosition(value, m_Position.GetY(), -1, -1);
  return true;
}

bool i_2DObject::ChangeAbsY(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Position.GetY())
    SetPosition(m_Position.GetX(), value, -1, -1);
  return true;
}

bool i_2DObject::ChangeAbsWidth(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Shape.GetWidth())
    SetPosition(m_Position.GetX(), m_Position.GetY(), value, -1);
  return true;
}

bool i_2DObject::ChangeAbsHeight(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Shape.GetHeight())
    SetPosition(m_Position.GetX(), m_Position.GetY(), -1, value);
  return true;
}

bool i_2DObject::ChangeVisibility(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value)) return true;
  // Any positive number shows the element; zero and negative numbers hide it.
  if (value > 0 && !m_Visible) Show();
  if (value <= 0 && m_Visible) Hide();
  return true;
}

bool i_2DObject::ChangeColor(cl_Property const& property) {
  services::cl_Vector3 rgb;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, rgb)) return true;
  short const red = ChannelOf(rgb.x), green = ChannelOf(rgb.y), blue = ChannelOf(rgb.z);
  // COLOR carries no alpha, so the present one is put in; without it, a change of COLOR would
  // overwrite the transparency.
  cl_WinColor const colour(red, green, blue, static_cast<short>(m_Color.GetAlpha()));
  if (colour != m_Color) SetColor(red, green, blue, static_cast<short>(m_Color.GetAlpha()));
  return true;
}

bool i_2DObject::ChangeColorA(cl_Property const& property) {
  int value = 0;
  if (property.GetValueInt(value) && value != m_Color.GetAlpha()) SetAlpha(value, false);
  return true;
}

bool i_2DObject::ChangeTextureFilename(cl_Property const& property) {
  char const* value = property.GetValueString();
  cl_String const name(value ? value : "");
  // A first texture uses the stored mode, while a replacement passes EN_TEXTUREMODE_KEEP. An empty
  // name removes the present texture, and the name already loaded does not load it again.
  if (!m_spTexture) {
    if (!name.IsEmpty())
      SetBackgroundTexture(name, m_TextureMode, cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                           cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0, false);
  } else if (name != m_spTexture->GetFilename()) {
    if (!name.IsEmpty())
      SetBackgroundTexture(name, EN_TEXTUREMODE_KEEP, cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                           cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0, false);
    else
      RemoveBackgroundTexture();
  }
  ForceCalculation();
  return true;
}

bool i_2DObject::ChangeTextureMode(cl_Property const& property) {
  int value = 0;
  // A number outside the range from EN_TEXTUREMODE_STRETCH to EN_TEXTUREMODE_REPEAT is ignored,
  // which makes the cast below valid.
  if (property.GetValueInt(value) && value != m_TextureMode && value >= EN_TEXTUREMODE_STRETCH &&
      value <= EN_TEXTUREMODE_REPEAT)
    SetBackgroundTextureMode(static_cast<EN_2DC_TEXTUREMODE>(value));
  return true;
}

bool i_2DObject::ChangeNodeName(cl_Property const& property) {
  char const* value = property.GetValueString();
  char const* current = GetName(false);
  if (value && (!current || cl_String(current) != cl_String(value))) SetName(value);
  return true;
}

bool i_2DObject::ChangeRotation(cl_Property const& property) {
  float value = 0.0f;
  if (!property.GetValueFloat(value) || value == m_Rotation) return true;
  SetRotation(value, false);
  // A refused value does not stay in the property.
  if (!std::isfinite(value)) SetValueFloat(ms_pROTATION, m_Rotation);
  return true;
}

bool i_2DObject::ChangeStyleFilename(cl_Property const& property) {
  SetStyleByName(property.GetValueString());
  return true;
}

bool i_2DObject::ChangeClip(cl_Property const& property) {
  int value = 0;
  // Any number but zero means on. Comparing as bool keeps a change from 1 to 5 from requesting a
  // calculation.
  if (property.GetValueInt(value) && (value != 0) != m_Clipping) UseClipping(value != 0);
  return true;
}

// ---- layout record ----

bool i_2DObject::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  // Save writes the parent as a link, so the parent has to be in the stream for that link to be
  // resolved.
  if (m_pParent) m_pParent->CollectObjects(stream);
  return true;
}

// The clipping flag came with class version 2; older layouts keep clipping on.
bool i_2DObject::Save(cl_SerializeStream& stream) {
  // The order and types of these fields must match Load. Place, rotation, current colour and
  // texture name are not among them: PostLoadObjects takes those from the node's properties.
  if (!cl_CoreNode::Save(stream)) return false;
  stream.WriteLinkID(m_pParent);
  stream << m_Visible;
  stream << m_ClipOffsets.GetX() << m_ClipOffsets.GetY() << m_ClipOffsets.GetWidth()
         << m_ClipOffsets.GetHeight();
  stream << m_InitColor.GetRed() << m_InitColor.GetGreen() << m_InitColor.GetBlue();
  stream << m_InitColor.GetAlpha();
  stream << m_ZClipping << m_CalcPending << m_OwnsEffect << static_cast<int>(m_TextureMode);
  if (m_cs.m_ClassVersion >= 2) stream << m_Clipping;
  return true;
}

bool i_2DObject::Load(cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Each ReadLinkID here is answered by one LinkSerializeable in LinkObjects, in the same order:
  // one for current records, two for version 0. Changing one side alone would shift the links.
  stream.ReadLinkID();
  // Version 0 stored a second link here, which nothing uses.
  if (version == 0) stream.ReadLinkID();
  int offsets[4] = {0, 0, 0, 0};
  short red = 255, green = 255, blue = 255;
  int alpha = 255, mode = 0;
  bool calcPending = false;
  stream >> m_Visible;
  stream >> offsets[0] >> offsets[1] >> offsets[2] >> offsets[3];
  stream >> red >> green >> blue >> alpha;
  // calcPending and the ownership flag are read to keep the stream in step, and neither value is
  // used.
  stream >> m_ZClipping >> calcPending >> m_OwnsEffect >> mode;
  if (version >= 2) stream >> m_Clipping;
  m_ClipOffsets = cl_WinCoordinates(offsets[0], offsets[1], offsets[2], offsets[3]);
  m_InitColor = cl_WinColor(red, green, blue, 0);
  // The record holds alpha as an int, so it goes in through SetAlpha and not through the
  // constructor.
  m_InitColor.SetAlpha(alpha);
  m_TextureMode = mode >= EN_TEXTUREMODE_STRETCH && mode <= EN_TEXTUREMODE_REPEAT
                      ? static_cast<EN_2DC_TEXTUREMODE>(mode)
                      : EN_TEXTUREMODE_STRETCH;
  // No effect comes with a record; a pending calculation is asked for again after loading.
  m_OwnsEffect = false;
  // Stays null until LinkObjects can turn the stored link into a pointer.
  m_pParent = nullptr;
  return true;
}

bool i_2DObject::LinkObjects(cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // A linked object that is not a cl_WinContainer gives null, and the element then has no parent.
  m_pParent = ::yarvo::DynamicCast<cl_WinContainer>(stream.LinkSerializeable());
  if (version == 0) stream.LinkSerializeable();
  return true;
}

bool i_2DObject::PostLoadObjects(cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  // Read up front, because the setters and the texture loading below may write these same
  // properties.
  int x = GetValueInt(ms_pABS_X), y = GetValueInt(ms_pABS_Y);
  int width = GetValueInt(ms_pABS_WIDTH), height = GetValueInt(ms_pABS_HEIGHT);
  float const rotation = GetValueFloat(ms_pROTATION);
  services::cl_Vector3 rgb(255, 255, 255);
  drawcore::cl_VectorProperty::GetValueVector(*this, ms_pCOLOR, rgb);
  SetColor(ChannelOf(rgb.x), ChannelOf(rgb.y), ChannelOf(rgb.z),
           static_cast<short>(GetValueInt(ms_pCOLOR_A)));
  SetPosition(x, y, width, height);
  cl_String name;
  if (GetValueString(ms_pTEXTURE_FILENAME, name) && !name.IsEmpty()) {
    // A localised name is cut at its last "_" so the language now current is found again.
    if (GetValueInt(ms_pLOCALIZE_TEXTURE) != 0) {
      // For example "logo_de.tga" is cut to "logo" and becomes "logo.tga". A name without "_" is
      // used as it stands.
      std::string text(name.GetBuffer());
      std::size_t const cut = text.rfind('_');
      if (cut != std::string::npos) name = (text.substr(0, cut) + ".tga").c_str();
    }
    SetBackgroundTexture(name, m_TextureMode, cl_WinConstants::DEFAULT_COLOR_KEY, 32,
                         cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, -1, 0, 0, 0, 0, false);
  }
  // Repeated with the saved numbers so that they hold whatever loading the texture did to the
  // size.
  SetPosition(x, y, width, height);
  SetRotation(rotation, false);
  if (!std::isfinite(rotation)) SetValueFloat(ms_pROTATION, m_Rotation);
  bool const visible = m_Visible;
  // Show and Hide return at once when the state already fits. Flipping the flag first makes the
  // matching one run in full: a loaded true becomes false, and Show sets it again and writes the
  // property.
  m_Visible = !visible;
  if (visible)
    Show();
  else
    Hide();
  // The link restored just the pointer, so the element still has to be registered with its
  // container. The local copy keeps the container at hand across Unregister, whatever that does to
  // m_pParent.
  if (cl_WinContainer* parent = m_pParent) {
    if (auto* sprite = ::yarvo::DynamicCast<cl_Sprite>(this)) {
      sprite->Unregister();
      parent->Register(*sprite, 1, true);
    } else if (auto* window = ::yarvo::DynamicCast<cl_Window>(this)) {
      window->Unregister();
      parent->Register(*window, 0, 1, true);
    }
  }
  cl_String style;
  // Comes after placing and registering, so the style is applied to a complete element and before
  // the final calculation.
  if (GetValueString(ms_pSTYLE_FILENAME, style) && !style.IsEmpty()) SetStyleByName(style);
  CalcScreenCoordinates(true);
  return true;
}

// Saved and loaded again through memory. The loading stream's hold ends with this function, so
// the copy is handed out with a reference of its own, never as an object nobody holds.
kernel::cl_Serializeable* i_2DObject::Clone(bool) {
  services::cl_MemStream memory;
  cl_SerializeStream out;
  out.SetSerializeFlags(kernel::EN_SERIALIZE_CLONE);
  out.AddSerializeable(*this);
  if (!out.Save(memory)) return nullptr;
  // Saving left the position behind the written bytes; loading has to start at the front.
  memory.Seek(0);
  cl_SerializeStream in;
  if (!in.Load(memory) || in.GetSerializeableCnt() < 1) return nullptr;
  // Index 0 is the element added above. The record holds no effect, so a clone made this way
  // starts without one, unlike a copy from the copy constructor.
  cl_SmartPointer<i_2DObject> copy(::yarvo::DynamicCast<i_2DObject>(in.GetSerializeable(0)));
  return copy.Detach();
}

}  // namespace yarvo::playcore
