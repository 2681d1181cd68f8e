// The frame drawn around a window: four corners and four edges, each a core node that computes
// its rectangle from the window's and draws itself as one multi-quad polygon. Edges repeat their
// picture along their length, corners show theirs once. The window owns its border (one counted
// reference) and lays it out after its own coordinates; the GUI input asks it which part lies
// under the cursor (the upper edge drags, the lower right grip resizes).
#pragma once

#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinColor.h"
#include "playcore/WinCoordinates.h"

namespace yarvo::playcore {

class cl_Window;
class cl_WinTexture;
class i_2DTextPoly;

// Border positions; also the order of the parts and of the search by point.
enum EN_2DC_BORDER : int {
  EN_BORDER_LEFTUPPER = 0,
  EN_BORDER_UPPER = 1,
  EN_BORDER_RIGHTUPPER = 2,
  EN_BORDER_LEFT = 3,
  EN_BORDER_RIGHT = 4,
  EN_BORDER_LEFTLOWER = 5,
  EN_BORDER_LOWER = 6,
  EN_BORDER_RIGHTLOWER = 7,
  EN_BORDER_NONE = 8,
};

class i_Border : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  i_Border(EN_2DC_BORDER position, char const* nodeName);
  // A copy takes only the position and the four border sizes.
  i_Border(i_Border const& other);
  i_Border& operator=(i_Border const& other);
  ~i_Border() override;
  char const* NameOfClass() const override { return "i_Border"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual void UpdatePoly();
  // The part's rectangle from the owner's; then the tiles.
  virtual void CalcPartShape();
  virtual i_Border* GetBorderPartByPoint(int x, int y);
  virtual void SetBorderSize(int left, int right, int top, int bottom);

  void SetAlpha(int alpha, bool) { m_Color.SetAlpha(alpha); }
  void AddToAlpha(int change, bool);
  void SetRotation(float degrees, bool) { m_Rotation = degrees; }
  void AddToRotation(float degrees, bool) { m_Rotation += degrees; }
  // True when the colour changed.
  bool SetColor(cl_WinColor const& colour);
  cl_WinColor GetColor() const { return m_Color; }
  void SetBorderPosition(EN_2DC_BORDER position) { m_Position = position; }
  EN_2DC_BORDER GetPosition() const { return m_Position; }
  cl_WinCoordinates GetShape() const { return m_Shape; }
  std::vector<cl_WinCoordinates> const& GetTiles() const { return m_Tiles; }
  std::vector<cl_WinCoordinates> const& GetTextureCuts() const { return m_Cuts; }
  // Null is ignored.
  void SetOwner(cl_Window* owner);
  void SetShow(bool on) { m_Shown = on; }
  bool IsShown() const { return m_Shown && m_Visible; }
  void SetVisible(bool on) { m_Visible = on; }
  void SetClipping(bool on) { m_Clipping = on; }
  // True when the texture manager knows the name.
  bool SetTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode);
  void RemoveTexture();
  bool HasTexture() const { return m_spTexture != nullptr; }
  cl_WinTexture* GetTexture() const { return m_spTexture; }
  void RecalcZOrder();
  // Whether the part's rectangle reaches into the screen and, when the window sits in a
  // container, into that container's client area.
  bool CheckViewVisibility(cl_Window& window) const;
  // Releases the polygon (the part disappears until drawn again).
  void ReleasePoly();

  // The part's own properties: shown, colour (red, green, blue) and alpha.
  static kernel::cl_PropertyID const* ms_pBORDERPARTVISIBLE;
  static kernel::cl_PropertyID const* ms_pBORDERPARTCOLOR;
  static kernel::cl_PropertyID const* ms_pBORDERPARTCOLORA;

 protected:
  bool ChangePartVisible(kernel::cl_Property const& property);
  bool ChangePartColor(kernel::cl_Property const& property);
  bool ChangePartColorA(kernel::cl_Property const& property);
  // The owner window redraws its border.
  void NotifyOwner();

  // The rectangle of the part in the frame (x, y, w, h) with border sizes L, R, T, B.
  virtual cl_WinCoordinates PartRect(cl_WinCoordinates const& frame) const = 0;
  // Splits an edge into tiles of the picture's size, the last ones cut rather than squeezed.
  void DevideBorderPart(int x, int y, int width, int height, cl_WinCoordinates const& cut);
  bool IsEdge() const;

  cl_SmartPointer<i_2DTextPoly> m_spPoly;
  cl_WinColor m_Color;
  float m_Rotation = 0.0f;
  cl_WinCoordinates m_Shape;
  std::vector<cl_WinCoordinates> m_Tiles;
  std::vector<cl_WinCoordinates> m_Cuts;
  cl_SmartPointer<cl_WinTexture> m_spTexture;
  bool m_Shown = true;
  bool m_Visible = true;
  bool m_Clipping = false;
  EN_2DC_BORDER m_Position = EN_BORDER_NONE;
  int m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;
  cl_Window* m_pOwner = nullptr;  // not counted
};

// One class per position; each lays out its own rectangle.
#define YARVO_BORDER_PART(cls)                                                 \
  class cls : public i_Border {                                                \
    YARVO_DECLARE_CLASS()                                                      \
                                                                               \
   public:                                                                     \
    cls();                                                                     \
    char const* NameOfClass() const override { return #cls; }                  \
    char const* NameOfBaseClass() const override { return "i_Border"; }        \
                                                                               \
   protected:                                                                  \
    cl_WinCoordinates PartRect(cl_WinCoordinates const& frame) const override; \
  };

YARVO_BORDER_PART(cl_LeftUpperBorder)
YARVO_BORDER_PART(cl_TopBorder)
YARVO_BORDER_PART(cl_RightUpperBorder)
YARVO_BORDER_PART(cl_LeftBorder)
YARVO_BORDER_PART(cl_RightBorder)
YARVO_BORDER_PART(cl_LeftLowerBorder)
YARVO_BORDER_PART(cl_BottomBorder)

#undef YARVO_BORDER_PART

// The lower right corner also holds the resize grip: the 15 x 15 square at its lower right.
class cl_RightLowerBorder : public i_Border {
  YARVO_DECLARE_CLASS()

 public:
  cl_RightLowerBorder();
  char const* NameOfClass() const override { return "cl_RightLowerBorder"; }
  char const* NameOfBaseClass() const override { return "i_Border"; }
  void CalcPartShape() override;
  i_Border* GetBorderPartByPoint(int x, int y) override;
  cl_WinCoordinates const& GetGrip() const { return m_Grip; }

 protected:
  cl_WinCoordinates PartRect(cl_WinCoordinates const& frame) const override;

 private:
  cl_WinCoordinates m_Grip;
};

class cl_WinBorder : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_WinBorder();
  cl_WinBorder(int width, int height);
  // Takes the sizes and the shown state only: unregistered, no owner, default colour, no
  // textures, eight fresh parts.
  cl_WinBorder(cl_WinBorder const& other);
  cl_WinBorder& operator=(cl_WinBorder const&) = delete;
  ~cl_WinBorder() override;
  char const* NameOfClass() const override { return "cl_WinBorder"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  virtual void UpdatePoly();

  // Null outside 0 to 7.
  static cl_SmartPointer<i_Border> CreateBorderPart(EN_2DC_BORDER position);
  i_Border* GetBorderPart(EN_2DC_BORDER position) const;
  cl_WinTexture* GetTexture(EN_2DC_BORDER position) const;
  bool HasTexture(EN_2DC_BORDER position) const;
  // The set's pictures "<set>0" to "<set>8" without 4; with mode 1 the sizes follow the corners.
  bool SetTextures(kernel::cl_String const& set, EN_2DC_TEXTUREMODE mode);
  // A name ending in "a" gets the position's digit appended.
  bool SetTexture(EN_2DC_BORDER position, kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode);
  void RemoveTexture(EN_2DC_BORDER position);
  void RemoveTextures();

  void SetLeftWidth(int value);
  void SetRightWidth(int value);
  void SetTopHeight(int value);
  void SetBottomHeight(int value);
  int GetLeftWidth() const { return m_Left; }
  int GetRightWidth() const { return m_Right; }
  int GetTopHeight() const { return m_Top; }
  int GetBottomHeight() const { return m_Bottom; }
  void RecalcSizeChange();
  void SetCoordinates(cl_WinCoordinates const& sizes);

  void SetAlpha(int alpha);
  void AddToAlpha(int change);
  void SetRotation(float degrees);
  void AddToRotation(float degrees);
  void SetColor(short red, short green, short blue, short alpha);
  void SetColor(cl_WinColor const& colour) {
    SetColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue(),
             static_cast<short>(colour.GetAlpha()));
  }
  cl_WinColor GetColor() const { return m_Color; }

  void CalcScreenCoordinates(cl_Window& window);
  void RecalcZOrder();
  void Show();
  void Hide();
  bool IsShown() const { return m_Shown; }
  void SetRender(bool on);
  void UseClipping(bool on);
  // The first part, in position order, that lies under the point.
  i_Border* GetBorderPartByPoint(int x, int y);
  void SetIsRegistered(bool on) { m_Registered = on; }
  bool IsRegistered() const { return m_Registered; }
  void SetOwner(cl_Window* owner) { m_pOwner = owner; }
  cl_Window* GetOwner() const { return m_pOwner; }

  static kernel::cl_PropertyID const* ms_pLEFTWIDTH;
  static kernel::cl_PropertyID const* ms_pRIGHTWIDTH;
  static kernel::cl_PropertyID const* ms_pTOPHEIGHT;
  static kernel::cl_PropertyID const* ms_pBOTTOMHEIGHT;
  static kernel::cl_PropertyID const* ms_pCOLOR;
  static kernel::cl_PropertyID const* ms_pCOLOR_A;
  static kernel::cl_PropertyID const* ms_pTEXTURE_SET;
  // The part textures, by position.
  static kernel::cl_PropertyID const* ms_pTEXTURE_PART[8];

 protected:
  bool ChangeSize(kernel::cl_Property const& property);
  bool ChangeTextureSet(kernel::cl_Property const& property);
  bool ChangePartTexture(kernel::cl_Property const& property);
  bool ChangeColor(kernel::cl_Property const& property);
  bool ChangeColorA(kernel::cl_Property const& property);

 private:
  void InitMembers(bool withProperties);
  void MakeParts();
  void SetSize(int& field, int value, kernel::cl_PropertyID const* id);
  void NotifyOwner();

  cl_SmartPointer<i_Border> m_Parts[8];
  int m_Left = 10, m_Right = 10, m_Top = 10, m_Bottom = 10;
  cl_Window* m_pOwner = nullptr;  // not counted
  bool m_Shown = true;
  bool m_Registered = false;
  cl_WinColor m_Color;
};

}  // namespace yarvo::playcore
