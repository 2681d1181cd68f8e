// The base of every GUI element: sprites, windows, containers, labels, buttons, lists, borders.
// An element never draws at once: a setter stores the value, marks one of the change kinds
// below and queues the element with the window manager, which once per frame recalculates the
// queued elements' screen rectangles (parents first) and pushes exactly the pending changes to
// their polygons on the GUI's 2D layer. Every persistent setting is mirrored in a property of
// the element ("ABS_X", "COLOR", ...), so layouts, styles and scripts reach the same setters.
#pragma once

#include <vector>

#include "drawcore/Object2D.h"
#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/2DPoly.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinColor.h"
#include "playcore/WinCoordinates.h"
#include "playcore/WinTexture.h"

namespace yarvo::shellkit {
class i_Script;
}

namespace yarvo::playcore {

class cl_WinContainer;
class i_WinEffect;

// The pending changes of an element, consumed by its next UpdatePoly.
enum EN_2DOBJECT_CHANGES : int {
  EN_CHANGE_ALL = 0,
  EN_CHANGE_VISIBILITY = 1,
  EN_CHANGE_COLOR = 2,
  EN_CHANGE_ALPHA = 3,
  EN_CHANGE_POSITION = 4,
  EN_CHANGE_SIZE = 5,
  EN_CHANGE_TEXTURE = 6,
  EN_CHANGE_TEXTURECOORDINATES = 7,
  EN_CHANGE_FONT = 8,
  EN_CHANGE_BORDER = 9,
  EN_CHANGE_ALPHAMASK = 10,
  EN_CHANGE_FILTERMODE = 11,
  EN_CHANGE_CLIP = 12,
  EN_CHANGE_COUNT = 13,
};

// The moves of a z-order change, in a container and in the window manager.
enum EN_2DC_Z_ORDER : int {
  EN_ZORDER_FRONT = 0,     // to the front
  EN_ZORDER_BACK = 1,      // to the back
  EN_ZORDER_FORWARD = 2,   // steps places toward the front
  EN_ZORDER_BACKWARD = 3,  // steps places toward the back
};

class i_2DObject : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  i_2DObject();
  // The position; a width or height of -1 keeps the default.
  i_2DObject(int x, int y, int width, int height);
  i_2DObject(i_2DObject const& other);
  ~i_2DObject() override;

  char const* NameOfClass() const override { return "i_2DObject"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // ---- layout record ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // A copy made through a serialise stream in memory, of the element's own class. It comes with
  // one reference that belongs to the caller (release it, or Attach it to a smart pointer).
  // Null when the element cannot be saved or loaded.
  kernel::cl_Serializeable* Clone(bool deep) override;
  void SetName(char const* name) override;

  // ---- the operations every element class may refine ----
  virtual bool ChangeTextureMode(kernel::cl_Property const& property);
  virtual i_2DObject& operator=(i_2DObject const& other);
  virtual void SetRender(bool on);
  // Out of the update list; the queued flag stays, so later changes do not queue it again
  // until rendering is switched off or DeInit runs.
  virtual void StopUpdate();
  virtual void RecalcZOrder();
  virtual void UpdatePoly();
  virtual bool CalcScreenCoordinates(bool deep);
  virtual i_2DObject* GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all);
  virtual bool GetByRect(std::vector<i_2DObject*>& out, int left, int top, int right, int bottom,
                         bool overlap);
  virtual void Show();
  virtual void Hide();
  // The colour key, delimiter colour, the two plain numbers and the flag are not used here.
  virtual bool SetBackgroundTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                    cl_WinColor colourKey, int neighbourAlpha,
                                    cl_WinColor delimiter, int number, int x, int y, int width,
                                    int height, bool flag);
  virtual void SetColor(cl_WinColor colour);
  virtual void SetColor(short red, short green, short blue, short alpha);
  virtual cl_WinColor GetColor() const { return m_Color; }
  virtual void SetAlpha(int alpha, bool all);
  virtual void AddToAlpha(int change, bool all);
  virtual int GetAlpha() const { return m_Color.GetAlpha(); }
  virtual void ResetColor(bool all);
  virtual void ResetAlpha(bool all);
  virtual bool ChangeThisZOrder(EN_2DC_Z_ORDER order, int steps);
  virtual void Unregister() {}
  virtual void SetPosition(cl_WinCoordinates const& position);
  virtual void SetPosition(int x, int y, int width, int height);
  virtual void SetRotation(float degrees, bool all);
  virtual void AddToRotation(float degrees, bool all);
  virtual void SetRotateMode(drawcore::EN_2D_ROTATEMODE mode) { m_RotateMode = mode; }
  virtual void Scale(float factor);
  virtual void RemoveEffect(bool all);
  virtual void StopEffect(bool all);
  virtual void CallEffect(bool all);
  virtual int GetCurrentOrderValue();
  virtual i_2DObject* GetObjectByID(int id);
  virtual void DeInit();
  virtual void UseClipping(bool on);
  virtual void ProcessResolution(EN_2DC_ALIGNMENT size, EN_2DC_ALIGNMENT position, bool all);
  virtual void SetAlphaMask(char const* texture, char const* shader);
  virtual void SetFiltermode(drawcore::i_ScreenTexture::en_FilterMode mode);

  // ---- geometry ----
  cl_WinCoordinates const& GetPosition() const { return m_Position; }
  void GetPositionScript(cl_WinCoordinates& out) const { out = m_Position; }
  // Moves by (dx, dy); a move past the ends of int stops there.
  void Move(int dx, int dy);
  void SetSize(int width, int height) {
    SetPosition(m_Position.GetX(), m_Position.GetY(), width, height);
  }
  // The absolute, clipped rectangle of the last calculation.
  cl_WinCoordinates const& GetRelativePosition() const { return m_ScreenRect; }
  cl_WinCoordinates const& GetShape() const { return m_Shape; }
  cl_WinCoordinates const& GetRelativeShape() const { return m_VisibleRect; }
  cl_WinCoordinates const& GetClipArea() const { return m_ClipArea; }
  // Left cut, top cut, width change, height change of the last calculation, in texture pixels
  // when a background texture is set.
  cl_WinCoordinates const& GetClipOffsets() const { return m_ClipOffsets; }
  float GetRotation() const { return m_Rotation; }
  bool GetVertexPositions(float& x0, float& y0, float& x1, float& y1, float& x2, float& y2,
                          float& x3, float& y3);
  void ForceCalculation();
  // Queues the element for the next update without marking a change.
  void ForceUpdate();
  bool Calculate() const { return m_CalcPending; }
  bool GetUseClipping() const { return m_Clipping; }
  void SetZClippingState(bool on) { m_ZClipping = on; }
  bool GetZClippingState() const { return m_ZClipping; }

  // ---- state ----
  // Own flag and every parent's.
  bool IsVisible() const;
  bool IsOwnVisible() const { return m_Visible; }
  bool IsRendered() const { return m_Render; }
  bool CheckVisibility(bool recursive) const;
  bool CheckPolyVisibility(bool recursive) const;
  void SetIsRegistered(bool on) { m_Registered = on; }
  bool IsRegistered() const { return m_Registered; }
  void SetParentWindow(cl_WinContainer* parent) { m_pParent = parent; }
  cl_WinContainer* GetParentWindow() const { return m_pParent; }
  kernel::cl_String const& GetGUID() const { return m_GUID; }
  void SetGUID(kernel::cl_String const& guid) { m_GUID = guid; }
  i_2DPoly* GetPoly() const { return m_spPoly; }
  i_2DTextPoly* GetRepeatPoly() const { return m_spRepeatPoly; }
  // The polygon's render depth, -1 without a polygon.
  int GetOrderValue() const;
  bool IsQueued() const { return m_Queued; }
  bool HasPolyChange(EN_2DOBJECT_CHANGES kind) const { return m_Changes[kind]; }

  // ---- colour ----
  void GetColorScript(cl_WinColor& out) const { out = GetColor(); }
  void SetInitColor(cl_WinColor const& colour) { m_InitColor = colour; }
  void SetInitAlpha(int alpha) { m_InitColor.SetAlpha(alpha); }

  // ---- texture ----
  bool SetBackgroundTexture(cl_WinTexture* texture, bool flag);
  cl_WinTexture* GetBackgroundTexture() const { return m_spTexture; }
  void RemoveBackgroundTexture();
  bool HasTexture() const { return m_spTexture != nullptr; }
  void SetBackgroundTextureMode(EN_2DC_TEXTUREMODE mode);
  EN_2DC_TEXTUREMODE GetBackgroundTextureMode() const { return m_TextureMode; }
  void SetBackgroundTextureCoordinates(float left, float top, float right, float bottom);
  void HandleRepeatTexture();

  // ---- effects ----
  void SetEffect(i_WinEffect& effect, bool owns);
  i_WinEffect* GetEffect() const { return m_pEffect; }
  // The element forgets its effect and hands it over when it owned it (the caller deletes it
  // then); null otherwise. For a stop callback that must not delete the effect it is told of.
  i_WinEffect* ReleaseEffect();
  void StartEffect();
  // An effect running, or an effect script.
  bool HasRunningEffect() const;
  // Starts the function "StartEffect" of the script file with this element as its object and the
  // value as its argument, run every rendered frame; false for an empty name or no script.
  bool StartEffectScript(kernel::cl_String const& script, float value);
  void StopEffectScript();

  // ---- styles ----
  // Applies a style file under "gui/styles/"; false, with nothing changed, for an empty or
  // unsafe name or a file that does not hold exactly one property holder.
  bool SetStyleByName(char const* name);
  bool SetStyleByName(kernel::cl_String const& name) { return SetStyleByName(name.GetBuffer()); }

  // ---- change marking ----
  void SetPolyChange(EN_2DOBJECT_CHANGES kind);
  void ClearPolyChanges();

  // The property identities of the class, interned once.
  static kernel::cl_PropertyID const* ms_pABS_X;
  static kernel::cl_PropertyID const* ms_pABS_Y;
  static kernel::cl_PropertyID const* ms_pABS_WIDTH;
  static kernel::cl_PropertyID const* ms_pABS_HEIGHT;
  static kernel::cl_PropertyID const* ms_pVISIBILITY;
  static kernel::cl_PropertyID const* ms_pCOLOR;
  static kernel::cl_PropertyID const* ms_pCOLOR_A;
  static kernel::cl_PropertyID const* ms_pTEXTURE_FILENAME;
  static kernel::cl_PropertyID const* ms_pTEXTURE_MODE;
  static kernel::cl_PropertyID const* ms_pNODE_NAME;
  static kernel::cl_PropertyID const* ms_pROTATION;
  static kernel::cl_PropertyID const* ms_pSTYLE_FILENAME;
  static kernel::cl_PropertyID const* ms_pCLIP;
  static kernel::cl_PropertyID const* ms_pRENDER;
  static kernel::cl_PropertyID const* ms_pLOCALIZE_TEXTURE;
  // Interns the names; the library's start calls it, every constructor makes sure of it.
  static void InitPropertyIDs();

 protected:
  void InitMembers();
  // The visible screen rectangle touches the screen.
  bool CheckScreenVisibility() const;
  bool CheckParentVisibility(cl_WinContainer* parent, bool useClientArea, bool recursive) const;
  // Asks the texture manager to take the texture back; false when it refuses.
  bool ReturnTexture();
  // The clip amounts of the last calculation: left cut, width change from the right, height
  // change from the bottom, top cut, in screen pixels.
  int GetClipAmount(int index) const { return m_ClipAmounts[index]; }
  // Whether ProcessResolution has scaled the element already.
  bool IsResolutionProcessed() const { return m_ResolutionProcessed; }
  // Containers take their margins off the area their children are clipped to.
  void AddToClipArea(cl_WinCoordinates const& change);
  // Makes the polygon through the 2D library when there is none (its first update then sends
  // everything); the polygon, null when the library makes none.
  i_2DPoly* CreatePolyNow();
  // The rotation alone, with nothing marked or mirrored: for a subclass that places its quad
  // unrotated for the base update and turns it itself.
  void SetRotationValue(float degrees) { m_Rotation = degrees; }
  drawcore::i_ScreenTexture::en_FilterMode GetFilterMode() const { return m_FilterMode; }

  // Change callbacks.
  bool ChangeAbsX(kernel::cl_Property const& property);
  bool ChangeAbsY(kernel::cl_Property const& property);
  bool ChangeAbsWidth(kernel::cl_Property const& property);
  bool ChangeAbsHeight(kernel::cl_Property const& property);
  bool ChangeVisibility(kernel::cl_Property const& property);
  bool ChangeColor(kernel::cl_Property const& property);
  bool ChangeColorA(kernel::cl_Property const& property);
  bool ChangeTextureFilename(kernel::cl_Property const& property);
  bool ChangeNodeName(kernel::cl_Property const& property);
  bool ChangeRotation(kernel::cl_Property const& property);
  bool ChangeStyleFilename(kernel::cl_Property const& property);
  bool ChangeClip(kernel::cl_Property const& property);

 private:
  // The polygon-side steps of UpdatePoly; false when it stopped early.
  bool IsPolyVisible() const;
  void ReleasePolys();
  void MirrorColor();
  void CopyFrom(i_2DObject const& other, bool withInitColor);

  cl_SmartPointer<shellkit::i_Script> m_spEffectScript;
  cl_SmartPointer<i_2DPoly> m_spPoly;
  bool m_Render = false;
  bool m_Changes[EN_CHANGE_COUNT] = {};
  bool m_Queued = false;
  bool m_Visible = false;
  cl_WinCoordinates m_Position;
  cl_WinCoordinates m_ScreenRect;
  cl_WinCoordinates m_Shape;
  cl_WinCoordinates m_VisibleRect;
  cl_WinCoordinates m_ClipArea;
  cl_WinCoordinates m_ClipOffsets;
  cl_SmartPointer<cl_WinTexture> m_spTexture;
  cl_WinColor m_Color;
  cl_WinColor m_InitColor;
  float m_Rotation = 0.0f;
  bool m_ZClipping = true;
  bool m_Registered = false;
  cl_WinContainer* m_pParent = nullptr;  // not counted: the parent counts the element
  i_WinEffect* m_pEffect = nullptr;      // deleted with the element when m_OwnsEffect
  bool m_CalcPending = false;
  // Set while this element brings its parent up to date, so that a parent chain leading back here
  // (a damaged layout can link one) ends instead of recursing without end.
  bool m_InParentCalc = false;
  bool m_OwnsEffect = false;
  EN_2DC_TEXTUREMODE m_TextureMode = EN_TEXTUREMODE_STRETCH;
  bool m_Clipping = true;
  kernel::cl_String m_GUID;
  kernel::cl_String m_AlphaMaskTexture;
  kernel::cl_String m_AlphaMaskShader;
  bool m_ResolutionProcessed = false;
  drawcore::EN_2D_ROTATEMODE m_RotateMode = drawcore::EN_2D_ROTATE_CENTRE;
  drawcore::i_ScreenTexture::en_FilterMode m_FilterMode =
      drawcore::i_ScreenTexture::EN_FILTER_LINEAR;
  int m_ClipAmounts[4] = {0, 0, 0, 0};
  cl_SmartPointer<i_2DTextPoly> m_spRepeatPoly;
};

}  // namespace yarvo::playcore
