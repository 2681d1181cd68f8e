// Window borders: the eight parts' rectangles, tiles and clipping, their textures from the
// texture manager, and the border's sizes, colour and properties.
#include "playcore/WinBorder.h"
#include "Saturate.h"

#include <algorithm>
#include <cstdint>

#include "drawcore/VectorProperty.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "playcore/2DPoly.h"
#include "playcore/3DLib.h"
#include "playcore/TextureManager.h"
#include "playcore/WinContainer.h"
#include "playcore/WinTexture.h"
#include "playcore/Window.h"
#include "playcore/WindowManager.h"

namespace yarvo::playcore {

using kernel::cl_Property;
using kernel::cl_PropertyID;

YARVO_IMPLEMENT_INTERFACE(i_Border, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(i_Border)
YARVO_IMPLEMENT_CLASS(cl_LeftUpperBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_TopBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_RightUpperBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_LeftBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_RightBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_LeftLowerBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_BottomBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_RightLowerBorder, i_Border, 0)
YARVO_IMPLEMENT_CLASS(cl_WinBorder, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_WinBorder)

namespace {

// Side in pixels of the square at the lower right corner that answers to the mouse point, whatever
// the border's own sizes are.
constexpr int kGrip = 15;

// No edge is divided into more pictures than this (more than any screen shows).
constexpr int kMostTiles = 8192;

// A rectangle worked out in 64 bits, each value held within int.
cl_WinCoordinates ClampedRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  return cl_WinCoordinates(ClampToInt(x), ClampToInt(y), ClampToInt(width), ClampToInt(height));
}
// The picture digit of each position: a 3 x 3 grid read row by row without the centre.
constexpr char kDigits[8] = {'0', '1', '2', '3', '5', '6', '7', '8'};
// Indexed by the EN_2DC_BORDER value, like kDigits, m_Parts and ms_pTEXTURE_PART; these orders
// have to agree.
constexpr char const* kPartTextureNames[8] = {
    "TEXTURE_LEFTUPPER", "TEXTURE_UPPER",     "TEXTURE_RIGHTUPPER", "TEXTURE_LEFT",
    "TEXTURE_RIGHT",     "TEXTURE_LEFTLOWER", "TEXTURE_LOWER",      "TEXTURE_RIGHTLOWER"};

cl_TextureManager* Textures() { return cl_TextureManager::GetInstance(); }

}  // namespace

// ---- parts ----

cl_PropertyID const* i_Border::ms_pBORDERPARTVISIBLE = nullptr;
// The three IDs are shared by all parts and filled when the first part is built. CreateCallbacks
// registers under these pointers, so they must be set before the callbacks are switched on.
cl_PropertyID const* i_Border::ms_pBORDERPARTCOLOR = nullptr;
cl_PropertyID const* i_Border::ms_pBORDERPARTCOLORA = nullptr;

void i_Border::CreateCallbacks(t_CallbackMap& map) {
  kernel::cl_CoreNode::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pBORDERPARTVISIBLE, &i_Border::ChangePartVisible);
  RegisterChangePropertyCallback(map, ms_pBORDERPARTCOLOR, &i_Border::ChangePartColor);
  RegisterChangePropertyCallback(map, ms_pBORDERPARTCOLORA, &i_Border::ChangePartColorA);
}

namespace {

// The part's properties at their starting values, written before its callbacks are on.
void InitPartProperties(i_Border& part) {
  // One null test serves for all three, because they are filled together.
  if (!i_Border::ms_pBORDERPARTVISIBLE) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    i_Border::ms_pBORDERPARTVISIBLE = ids->GetPropertyID("BORDERPARTVISIBLE");
    i_Border::ms_pBORDERPARTCOLOR = ids->GetPropertyID("BORDERPARTCOLOR");
    i_Border::ms_pBORDERPARTCOLORA = ids->GetPropertyID("BORDERPARTCOLORA");
  }
  part.SetValueInt(i_Border::ms_pBORDERPARTVISIBLE, 1);
  drawcore::cl_VectorProperty::SetValueVector(part, i_Border::ms_pBORDERPARTCOLOR,
                                              services::cl_Vector3(255.0f, 255.0f, 255.0f));
  part.SetValueInt(i_Border::ms_pBORDERPARTCOLORA, 255);
}

}  // namespace

i_Border::i_Border(EN_2DC_BORDER position, char const* nodeName)
    : kernel::cl_CoreNode(nodeName), m_Position(position) {
  InitPartProperties(*this);
  InitCallbacks();
}

// The copy takes the name, position and four sizes. It takes no texture, polygon, colour or owner
// from the other part, and its properties are written at their starting values.
i_Border::i_Border(i_Border const& other)
    : kernel::cl_CoreNode(other.GetName(false)),
      m_Position(other.m_Position),
      m_Left(other.m_Left),
      m_Right(other.m_Right),
      m_Top(other.m_Top),
      m_Bottom(other.m_Bottom) {
  InitPartProperties(*this);
  InitCallbacks();
}

void i_Border::NotifyOwner() {
  if (m_pOwner) m_pOwner->NotifyBorderChange();
}

// A property without an int value is passed over. The owner hears of a real change and not of a
// repeated value; the result is true either way.
bool i_Border::ChangePartVisible(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value)) return true;
  bool const shown = value != 0;
  if (shown == m_Shown) return true;
  m_Shown = shown;
  NotifyOwner();
  return true;
}

bool i_Border::ChangePartColor(cl_Property const& property) {
  services::cl_Vector3 rgb;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, rgb)) return true;
  // The property carries red, green and blue, so the part's present alpha is put back in. The
  // floats are cut to whole numbers: 127.9 becomes 127.
  cl_WinColor const colour(static_cast<short>(rgb.x), static_cast<short>(rgb.y),
                           static_cast<short>(rgb.z), static_cast<short>(m_Color.GetAlpha()));
  if (SetColor(colour)) NotifyOwner();
  return true;
}

bool i_Border::ChangePartColorA(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value) || value == m_Color.GetAlpha()) return true;
  m_Color.SetAlpha(value);
  NotifyOwner();
  return true;
}

// Copies the position and sizes. Texture, colour, owner and polygon stay this part's own, so no
// texture count has to change.
i_Border& i_Border::operator=(i_Border const& other) {
  if (this == &other) return *this;
  m_Position = other.m_Position;
  m_Left = other.m_Left, m_Right = other.m_Right, m_Top = other.m_Top, m_Bottom = other.m_Bottom;
  return *this;
}

// Gives the texture back, so the count of its set in the texture manager goes down with the part.
i_Border::~i_Border() { RemoveTexture(); }

void i_Border::AddToAlpha(int change, bool) {
  // Held to 0..255: 250 plus 20 gives 255, and 10 minus 20 gives 0.
  m_Color.SetAlpha(std::clamp(SaturatedAdd(m_Color.GetAlpha(), change), 0, 255));
}

bool i_Border::SetColor(cl_WinColor const& colour) {
  if (colour == m_Color) return false;
  m_Color = colour;
  return true;
}

// A null owner is ignored and the earlier one stays. The clipping flag is copied here, so a later
// change in the window has to be passed on through SetClipping.
void i_Border::SetOwner(cl_Window* owner) {
  if (!owner) return;
  m_pOwner = owner;
  m_Clipping = owner->GetUseClipping();
}

bool i_Border::SetTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE) {
  // The new texture is fetched before the old one is given back, so an unknown name leaves the
  // part as it was. The texture mode plays no part here; cl_WinBorder takes over picture sizes.
  cl_SmartPointer<cl_WinTexture> texture = Textures()->GetTexture(name.GetBuffer());
  if (!texture) return false;
  RemoveTexture();
  m_spTexture = texture;
  return true;
}

void i_Border::RemoveTexture() {
  if (!m_spTexture) return;
  // Answers the count that GetTexture added. The pointer is cleared afterwards, so a second call
  // returns at the top and does not count down twice.
  cl_TextureManager::GetInstance()->RemoveTexture(*m_spTexture);
  m_spTexture = nullptr;
}

void i_Border::RecalcZOrder() {
  if (m_spPoly) m_spPoly->RecalcZOrder();
}

// True when the part overlaps both the parent's client area, if there is a parent, and the screen.
// It reads m_Shape, so CalcPartShape has to come first; with no window manager the answer is
// false.
bool i_Border::CheckViewVisibility(cl_Window& window) const {
  if (cl_WinContainer const* parent = window.GetParentWindow())
    if (!m_Shape.Overlaps(parent->GetClientAreaPosition())) return false;
  cl_WindowManager const* manager = cl_WindowManager::PeekInstance();
  if (!manager) return false;
  return m_Shape.Overlaps(
      cl_WinCoordinates(0, 0, manager->GetScreenWidth(), manager->GetScreenHeight()));
}

// UpdatePoly makes a new polygon at its next call if the part is still shown.
void i_Border::ReleasePoly() { m_spPoly = nullptr; }

// Stores the sizes alone; the rectangle follows at the next CalcPartShape.
void i_Border::SetBorderSize(int left, int right, int top, int bottom) {
  m_Left = left, m_Right = right, m_Top = top, m_Bottom = bottom;
}

// Both ends of the rectangle count.
i_Border* i_Border::GetBorderPartByPoint(int x, int y) {
  return m_Shape.ContainsPoint(x, y) ? this : nullptr;
}

bool i_Border::IsEdge() const {
  return m_Position == EN_BORDER_UPPER || m_Position == EN_BORDER_LOWER ||
         m_Position == EN_BORDER_LEFT || m_Position == EN_BORDER_RIGHT;
}

// Fills an edge with copies of its picture, row by row, without stretching them. The part must
// have a texture, as its size is read at once. m_Tiles and m_Cuts grow together, and UpdatePoly
// relies on equal indices belonging together.
void i_Border::DevideBorderPart(int x, int y, int width, int height, cl_WinCoordinates const& cut) {
  cl_WinCoordinates const& picture = m_spTexture->GetCoordinates();
  int const tw = picture.GetWidth(), th = picture.GetHeight();
  // Column (row) sizes: whole pictures, then the rest. An edge from a damaged layout may be far
  // longer than any screen: past kMostTiles pictures the last part takes all that is left, so the
  // tiles stay few.
  auto split = [](int length, int size) {
    std::vector<int> parts;
    // A picture longer than the edge gives one part of the edge's length, as does a picture size
    // of zero, which must not reach the division below.
    if (size <= 0 || size > length) {
      parts.push_back(length);
      return parts;
    }
    // Length 100 with pictures of 32 gives 32, 32, 32 and 4; length 64 gives two of 32 and no
    // rest. Length 1000000 with pictures of 1 stops at 8191 whole parts, and the last takes the
    // remaining 991809.
    int const whole = std::min(length / size, kMostTiles - 1);
    parts.assign(static_cast<std::size_t>(whole), size);
    if (int const rest = length - whole * size; rest > 0) parts.push_back(rest);
    return parts;
  };
  std::vector<int> const columns = split(width, tw), rows = split(height, th);
  int ty = y;
  for (int row : rows) {
    int tx = x;
    for (int column : columns) {
      cl_WinCoordinates tileCut = cut;
      // A cut's width and height are differences from the full picture, zero or below. A last
      // column of 4 from a picture of 32 lowers the width by 28, so the picture is cut off there
      // and not squeezed.
      if (column < tw)
        tileCut =
            cl_WinCoordinates(tileCut.GetX(), tileCut.GetY(),
                              SaturatedSub(tileCut.GetWidth(), tw - column), tileCut.GetHeight());
      if (row < th)
        tileCut = cl_WinCoordinates(tileCut.GetX(), tileCut.GetY(), tileCut.GetWidth(),
                                    SaturatedSub(tileCut.GetHeight(), th - row));
      m_Tiles.emplace_back(tx, ty, column, row);
      m_Cuts.push_back(tileCut);
      // Steps by the picture's width, not the column's; the two differ in the last column alone,
      // behind which nothing follows. Adding with saturation keeps a far-off edge from wrapping
      // around.
      tx = SaturatedAdd(tx, tw);
    }
    ty = SaturatedAdd(ty, th);
  }
}

// The unclipped frame is cut where it leaves the parent's client area: across a part's thickness
// the part and its picture are cut; along an edge the edge keeps its length while no more than
// the neighbouring corner lies outside, then runs to the clip edge.
namespace {

struct st_Clip {
  int64_t left, top, right, bottom;  // clip bounds on the screen
};

}  // namespace

// Brings the polygon in line with m_Tiles, m_Cuts and the colour, so CalcPartShape has to run
// before it. A part switched off by its own property or hidden with the whole border gives up its
// polygon.
void i_Border::UpdatePoly() {
  if (!(m_Shown && m_Visible)) {
    m_spPoly = nullptr;
    return;
  }
  cl_WindowManager* manager = cl_WindowManager::PeekInstance();
  if (!m_spPoly) {
    i_3DLib* library = manager ? manager->Get3DLib() : nullptr;
    if (library) m_spPoly = library->CreateTextPoly();
    // With no window manager, no 3D library or no polygon from it, nothing is drawn and the next
    // call tries again.
    if (!m_spPoly) return;
    // The manager cannot be null here, because the library that made the polygon came from it. A
    // new polygon has no place in the drawing order yet, hence the mark.
    manager->SetOrderHasChanged();
  }
  m_spPoly->SetQuadTexture(m_spTexture);
  // Colour values of 0 to 255 become 0 to 1: 255 gives 1.0 and 51 gives 0.2.
  float const colour[4] = {m_Color.GetRed() / 255.0f, m_Color.GetGreen() / 255.0f,
                           m_Color.GetBlue() / 255.0f,
                           static_cast<float>(m_Color.GetAlpha()) / 255.0f};
  int const count = static_cast<int>(m_Tiles.size());
  for (int i = 0; i < count; ++i) {
    // Quads left from the last call are moved and recoloured; new ones are added where none is
    // valid.
    if (i < m_spPoly->GetQuadCount() && m_spPoly->IsQuadValid(i)) {
      m_spPoly->SetQuadPosition(m_Tiles[static_cast<std::size_t>(i)], m_Rotation, i);
      m_spPoly->SetQuadColor(colour, i);
    } else {
      m_spPoly->AddQuad(&m_Tiles[static_cast<std::size_t>(i)], m_spTexture, colour);
    }
    if (m_spTexture)
      m_spPoly->SetQuadTextureCoordinates(m_spTexture, m_Cuts[static_cast<std::size_t>(i)], i);
  }
  // An edge that shrank from five tiles to three still has quads 3 and 4, which would go on
  // showing the old picture if they were not cleared.
  for (int i = count; i < m_spPoly->GetQuadCount(); ++i) m_spPoly->ClearQuad(i);
  m_spPoly->Update();
}

namespace {

// Shared by every part: the rectangle, the clipping and the tiles.
void LayOut(i_Border& part, cl_Window* owner, bool clipping, cl_WinCoordinates partRect, bool edge,
            bool horizontal, int L, int R, int T, int B, cl_WinCoordinates& shape,
            cl_WinCoordinates& cut) {
  // An all-zero cut means the whole picture. Without clipping or without a parent it stays that
  // way, and the part's rectangle is used as it came.
  cut = cl_WinCoordinates(0, 0, 0, 0);
  cl_WinContainer* parent = owner ? owner->GetParentWindow() : nullptr;
  if (clipping && parent) {
    cl_WinCoordinates const& client = parent->GetClientAreaPosition();
    cl_WinCoordinates const& clip = parent->GetClipArea();
    // Worked out in 64 bits: frames and areas from layouts may lie anywhere in int.
    st_Clip const bounds{clip.GetX(), clip.GetY(), int64_t{client.GetX()} + client.GetWidth(),
                         int64_t{client.GetY()} + client.GetHeight()};
    cl_WinCoordinates const& own = owner->GetShape();
    // The window's own position counts from the parent's client area, so the area's corner is
    // added to get the screen position of the uncut frame.
    int64_t const ux = int64_t{own.GetX()} + client.GetX(),
                  uy = int64_t{own.GetY()} + client.GetY(), uw = own.GetWidth(),
                  uh = own.GetHeight();
    int64_t x = partRect.GetX(), y = partRect.GetY(), w = partRect.GetWidth(),
            h = partRect.GetHeight();
    int64_t cx = 0, cy = 0, cw = 0, ch = 0;
    // Moves the near side in and records the loss in the cut. With x 90, width 20 and a left bound
    // of 100, 10 pixels go: x 100, width 10, cut offset 10, cut width -10. A right bound of 105
    // takes 5 more: width 5, cut width -15. A part wholly outside ends with a negative width.
    auto acrossX = [&] {
      if (int64_t const over = bounds.left - x; over > 0)
        x += over, w -= over, cx += over, cw -= over;
      if (int64_t const over = x + w - bounds.right; over > 0) w -= over, cw -= over;
    };
    auto acrossY = [&] {
      if (int64_t const over = bounds.top - y; over > 0)
        y += over, h -= over, cy += over, ch -= over;
      if (int64_t const over = y + h - bounds.bottom; over > 0) h -= over, ch -= over;
    };
    // A corner has no neighbour to fill its place, so it is simply cut in both directions.
    if (!edge) {
      acrossX();
      acrossY();
    } else if (horizontal) {
      acrossY();
      // With a left bound of 100 and L of 10, a frame at 95 has 5 pixels outside, so the edge
      // keeps its start at 105. A frame at 80 has 20 outside, its corner is gone, and the edge
      // starts at 100.
      int64_t const start = bounds.left - ux > L ? bounds.left : x;
      int64_t const end = (ux + uw) - bounds.right > R ? bounds.right : x + w;
      // Both ends are worked out before x changes, since the end still needs the old x and width.
      // The loss in length is not put into the cut: the tiles are laid out afresh from the new
      // start.
      x = start, w = end - start;
    } else {
      acrossX();
      // The same rule turned upright, with T and B as the neighbouring corners' heights.
      int64_t const start = bounds.top - uy > T ? bounds.top : y;
      int64_t const end = (uy + uh) - bounds.bottom > B ? bounds.bottom : y + h;
      y = start, h = end - start;
    }
    // A part lying wholly outside has a negative size by now and becomes empty here.
    partRect = cl_WinCoordinates(ClampToInt(x), ClampToInt(y), ClampToInt(std::max<int64_t>(0, w)),
                                 ClampToInt(std::max<int64_t>(0, h)));
    cut = cl_WinCoordinates(ClampToInt(cx), ClampToInt(cy), ClampToInt(cw), ClampToInt(ch));
  }
  (void)part;
  // Also covers unclipped frames smaller than their borders: width 10 with L and R of 8 leaves the
  // top edge -6, which becomes 0.
  shape = cl_WinCoordinates(partRect.GetX(), partRect.GetY(), std::max(0, partRect.GetWidth()),
                            std::max(0, partRect.GetHeight()));
}

}  // namespace

// ---- the eight rectangles (frame X, Y, W, H; sizes L, R, T, B) ----

#define YARVO_BORDER_PART_IMPL(cls, position, name, expr)                          \
  cl_WinCoordinates cls::PartRect(cl_WinCoordinates const& f) const {              \
    int64_t const X = f.GetX(), Y = f.GetY(), W = f.GetWidth(), H = f.GetHeight(); \
    int64_t const L = m_Left, R = m_Right, T = m_Top, B = m_Bottom;                \
    (void)X, (void)Y, (void)W, (void)H, (void)L, (void)R, (void)T, (void)B;        \
    return ClampedRect expr;                                                       \
  }

// For a frame at (10, 20) of 200 x 100 with L, R and B of 8 and T of 24, the top edge is (18, 20,
// 184, 24), the left edge (10, 44, 8, 68) and the lower right corner (202, 112, 8, 8). Corners
// take their full size and edges fill what lies between them, so neighbours touch without
// overlapping. Each expression has its own brackets, so that its commas do not split the macro
// argument.
YARVO_BORDER_PART_IMPL(cl_LeftUpperBorder, EN_BORDER_LEFTUPPER, "LeftUpperBorder", (X, Y, L, T))
YARVO_BORDER_PART_IMPL(cl_TopBorder, EN_BORDER_UPPER, "TopBorder", (X + L, Y, W - L - R, T))
YARVO_BORDER_PART_IMPL(cl_RightUpperBorder, EN_BORDER_RIGHTUPPER, "RightUpperBorder",
                       (X + W - R, Y, R, T))
YARVO_BORDER_PART_IMPL(cl_LeftBorder, EN_BORDER_LEFT, "LeftBorder", (X, Y + T, L, H - T - B))
YARVO_BORDER_PART_IMPL(cl_RightBorder, EN_BORDER_RIGHT, "RightBorder",
                       (X + W - R, Y + T, R, H - T - B))
YARVO_BORDER_PART_IMPL(cl_LeftLowerBorder, EN_BORDER_LEFTLOWER, "LeftLowerBorder",
                       (X, Y + H - B, L, B))
YARVO_BORDER_PART_IMPL(cl_BottomBorder, EN_BORDER_LOWER, "BottomBorder",
                       (X + L, Y + H - B, W - L - R, B))
YARVO_BORDER_PART_IMPL(cl_RightLowerBorder, EN_BORDER_RIGHTLOWER, "RightLowerBorder",
                       (X + W - R, Y + H - B, R, B))

#undef YARVO_BORDER_PART_IMPL

cl_LeftUpperBorder::cl_LeftUpperBorder() : i_Border(EN_BORDER_LEFTUPPER, "LeftUpperBorder") {}
cl_TopBorder::cl_TopBorder() : i_Border(EN_BORDER_UPPER, "TopBorder") {}
cl_RightUpperBorder::cl_RightUpperBorder() : i_Border(EN_BORDER_RIGHTUPPER, "RightUpperBorder") {}
cl_LeftBorder::cl_LeftBorder() : i_Border(EN_BORDER_LEFT, "LeftBorder") {}
cl_RightBorder::cl_RightBorder() : i_Border(EN_BORDER_RIGHT, "RightBorder") {}
cl_LeftLowerBorder::cl_LeftLowerBorder() : i_Border(EN_BORDER_LEFTLOWER, "LeftLowerBorder") {}
cl_BottomBorder::cl_BottomBorder() : i_Border(EN_BORDER_LOWER, "BottomBorder") {}
cl_RightLowerBorder::cl_RightLowerBorder() : i_Border(EN_BORDER_RIGHTLOWER, "RightLowerBorder") {}

// The part's shape from its owner, then its tiles: a textured edge is divided, anything else is
// one tile equal to the shape.
void i_Border::CalcPartShape() {
  // Without an owner there is no frame to work from, and the earlier shape and tiles stay.
  if (!m_pOwner) return;
  cl_WinContainer* parent = m_pOwner->GetParentWindow();
  cl_WinCoordinates frame = m_pOwner->GetRelativeShape();
  if (m_Clipping && parent) {
    cl_WinCoordinates const& own = m_pOwner->GetShape();
    cl_WinCoordinates const& client = parent->GetClientAreaPosition();
    // For clipping the frame is rebuilt uncut in screen coordinates, because LayOut has to see how
    // far it reaches beyond the parent. In the other case the window's relative shape serves
    // directly.
    frame =
        cl_WinCoordinates(SaturatedAdd(own.GetX(), client.GetX()),
                          SaturatedAdd(own.GetY(), client.GetY()), own.GetWidth(), own.GetHeight());
  }
  cl_WinCoordinates cut;
  bool const horizontal = m_Position == EN_BORDER_UPPER || m_Position == EN_BORDER_LOWER;
  LayOut(*this, m_pOwner, m_Clipping, PartRect(frame), IsEdge(), horizontal, m_Left, m_Right, m_Top,
         m_Bottom, m_Shape, cut);
  // Both lists are emptied together, as each tile needs the cut at its own index.
  m_Tiles.clear();
  m_Cuts.clear();
  if (IsEdge() && m_spTexture) {
    DevideBorderPart(m_Shape.GetX(), m_Shape.GetY(), m_Shape.GetWidth(), m_Shape.GetHeight(), cut);
  } else {
    m_Tiles.push_back(m_Shape);
    m_Cuts.push_back(cut);
  }
}

void cl_RightLowerBorder::CalcPartShape() {
  i_Border::CalcPartShape();
  // Needs the shape from the base method, so that runs first. The square is measured back from the
  // lower right end: a corner of (202, 112, 8, 8) gives (195, 105, 15, 15), which reaches past a
  // small corner into the window.
  m_Grip = cl_WinCoordinates(ClampToInt(int64_t{m_Shape.GetX()} + m_Shape.GetWidth() - kGrip),
                             ClampToInt(int64_t{m_Shape.GetY()} + m_Shape.GetHeight() - kGrip),
                             kGrip, kGrip);
}

// The grip square answers here in place of the part's shape, so in a larger corner the points
// outside the square do not count.
i_Border* cl_RightLowerBorder::GetBorderPartByPoint(int x, int y) {
  return m_Grip.ContainsPoint(x, y) ? this : nullptr;
}

// ---- the border ----

cl_PropertyID const* cl_WinBorder::ms_pLEFTWIDTH = nullptr;
// Shared by all borders and looked up by the first one built, in InitMembers, before any callback
// is registered under them.
cl_PropertyID const* cl_WinBorder::ms_pRIGHTWIDTH = nullptr;
cl_PropertyID const* cl_WinBorder::ms_pTOPHEIGHT = nullptr;
cl_PropertyID const* cl_WinBorder::ms_pBOTTOMHEIGHT = nullptr;
cl_PropertyID const* cl_WinBorder::ms_pCOLOR = nullptr;
cl_PropertyID const* cl_WinBorder::ms_pCOLOR_A = nullptr;
cl_PropertyID const* cl_WinBorder::ms_pTEXTURE_SET = nullptr;
cl_PropertyID const* cl_WinBorder::ms_pTEXTURE_PART[8] = {};

// The four sizes share one callback and the eight part textures another; each tells its properties
// apart by their ID.
void cl_WinBorder::CreateCallbacks(t_CallbackMap& map) {
  kernel::cl_CoreNode::CreateCallbacks(map);
  for (cl_PropertyID const* id : {ms_pLEFTWIDTH, ms_pRIGHTWIDTH, ms_pTOPHEIGHT, ms_pBOTTOMHEIGHT})
    RegisterChangePropertyCallback(map, id, &cl_WinBorder::ChangeSize);
  RegisterChangePropertyCallback(map, ms_pTEXTURE_SET, &cl_WinBorder::ChangeTextureSet);
  for (cl_PropertyID const* id : ms_pTEXTURE_PART)
    RegisterChangePropertyCallback(map, id, &cl_WinBorder::ChangePartTexture);
  RegisterChangePropertyCallback(map, ms_pCOLOR, &cl_WinBorder::ChangeColor);
  RegisterChangePropertyCallback(map, ms_pCOLOR_A, &cl_WinBorder::ChangeColorA);
}

cl_WinBorder::cl_WinBorder() : kernel::cl_CoreNode("Border") { InitMembers(true); }

cl_WinBorder::cl_WinBorder(int width, int height) : kernel::cl_CoreNode("Border") {
  // Set before InitMembers, which writes these fields into the properties.
  m_Left = m_Right = width;
  m_Top = m_Bottom = height;
  InitMembers(true);
}

// Takes the sizes and the shown flag. The eight parts are built anew, so no textures or part
// colours come along, and no property values are written here.
cl_WinBorder::cl_WinBorder(cl_WinBorder const& other)
    : kernel::cl_CoreNode("Border"),
      m_Left(other.m_Left),
      m_Right(other.m_Right),
      m_Top(other.m_Top),
      m_Bottom(other.m_Bottom),
      m_Shown(other.m_Shown) {
  InitMembers(false);
}

cl_WinBorder::~cl_WinBorder() {
  for (auto& part : m_Parts) {
    if (!part) continue;
    // A part is held twice, as a child node and in m_Parts. It leaves the node first, while
    // m_Parts still keeps it alive for the call.
    RemoveChild(*part);
    part = nullptr;
  }
}

// The order matters: IDs first, as everything below uses them, then the parts, which the callbacks
// reach into, then the starting values, and the callbacks last, so that these first writes are not
// taken for changes.
void cl_WinBorder::InitMembers(bool withProperties) {
  if (!ms_pLEFTWIDTH) {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    ms_pLEFTWIDTH = ids->GetPropertyID("LEFTWIDTH");
    ms_pRIGHTWIDTH = ids->GetPropertyID("RIGHTWIDTH");
    ms_pTOPHEIGHT = ids->GetPropertyID("TOPHEIGHT");
    ms_pBOTTOMHEIGHT = ids->GetPropertyID("BOTTOMHEIGHT");
    ms_pCOLOR = ids->GetPropertyID("COLOR");
    ms_pCOLOR_A = ids->GetPropertyID("COLOR_A");
    ms_pTEXTURE_SET = ids->GetPropertyID("TEXTURE_SET");
    for (int i = 0; i < 8; ++i) ms_pTEXTURE_PART[i] = ids->GetPropertyID(kPartTextureNames[i]);
  }
  MakeParts();
  if (withProperties) {
    SetValueInt(ms_pLEFTWIDTH, m_Left);
    SetValueInt(ms_pRIGHTWIDTH, m_Right);
    SetValueInt(ms_pTOPHEIGHT, m_Top);
    SetValueInt(ms_pBOTTOMHEIGHT, m_Bottom);
    drawcore::cl_VectorProperty::SetValueVector(*this, ms_pCOLOR,
                                                services::cl_Vector3(255.0f, 255.0f, 255.0f));
    SetValueInt(ms_pCOLOR_A, 255);
    SetValueString(ms_pTEXTURE_SET, "");
    for (cl_PropertyID const* id : ms_pTEXTURE_PART) SetValueString(id, "");
  }
  InitCallbacks();
}

void cl_WinBorder::MakeParts() {
  for (int i = 0; i < 8; ++i) {
    // The index is the position's enum value, so m_Parts can be read with an EN_2DC_BORDER
    // directly.
    m_Parts[i] = CreateBorderPart(static_cast<EN_2DC_BORDER>(i));
    AddChild(*m_Parts[i]);
  }
}

cl_SmartPointer<i_Border> cl_WinBorder::CreateBorderPart(EN_2DC_BORDER position) {
  switch (position) {
    case EN_BORDER_LEFTUPPER:
      return cl_SmartPointer<i_Border>(new cl_LeftUpperBorder());
    case EN_BORDER_UPPER:
      return cl_SmartPointer<i_Border>(new cl_TopBorder());
    case EN_BORDER_RIGHTUPPER:
      return cl_SmartPointer<i_Border>(new cl_RightUpperBorder());
    case EN_BORDER_LEFT:
      return cl_SmartPointer<i_Border>(new cl_LeftBorder());
    case EN_BORDER_RIGHT:
      return cl_SmartPointer<i_Border>(new cl_RightBorder());
    case EN_BORDER_LEFTLOWER:
      return cl_SmartPointer<i_Border>(new cl_LeftLowerBorder());
    case EN_BORDER_LOWER:
      return cl_SmartPointer<i_Border>(new cl_BottomBorder());
    case EN_BORDER_RIGHTLOWER:
      return cl_SmartPointer<i_Border>(new cl_RightLowerBorder());
    default:
      return cl_SmartPointer<i_Border>();
  }
}

i_Border* cl_WinBorder::GetBorderPart(EN_2DC_BORDER position) const {
  // A position outside the eight gives null, and the methods taking a position from the caller
  // rely on this for their own check.
  return position >= 0 && position < 8 ? m_Parts[position].Get() : nullptr;
}

cl_WinTexture* cl_WinBorder::GetTexture(EN_2DC_BORDER position) const {
  i_Border* part = GetBorderPart(position);
  return part ? part->GetTexture() : nullptr;
}

bool cl_WinBorder::HasTexture(EN_2DC_BORDER position) const {
  return GetTexture(position) != nullptr;
}

// The set name gets a digit for each part: "frame" asks for "frame0" to "frame8" without "frame4",
// the centre. The first missing picture ends the loop with false; parts before it have their new
// picture, while the sizes and the TEXTURE_SET property are not touched.
bool cl_WinBorder::SetTextures(kernel::cl_String const& set, EN_2DC_TEXTUREMODE mode) {
  for (int i = 0; i < 8; ++i) {
    kernel::cl_String name = set;
    char const digit[2] = {kDigits[i], 0};
    name += digit;
    if (!m_Parts[i]->SetTexture(name, mode)) return false;
  }
  // Three corners give all four sizes: upper left the left width and top height, upper right the
  // right width, lower left the bottom height.
  if (mode == EN_TEXTUREMODE_TEXTURESIZE) {
    if (cl_WinTexture* t = GetTexture(EN_BORDER_LEFTUPPER))
      SetLeftWidth(t->GetCoordinates().GetWidth());
    if (cl_WinTexture* t = GetTexture(EN_BORDER_RIGHTUPPER))
      SetRightWidth(t->GetCoordinates().GetWidth());
    if (cl_WinTexture* t = GetTexture(EN_BORDER_LEFTUPPER))
      SetTopHeight(t->GetCoordinates().GetHeight());
    if (cl_WinTexture* t = GetTexture(EN_BORDER_LEFTLOWER))
      SetBottomHeight(t->GetCoordinates().GetHeight());
  }
  // Written last, so that ChangeTextureSet finds the new upper picture already in place.
  SetValueString(ms_pTEXTURE_SET, set.GetBuffer());
  return true;
}

bool cl_WinBorder::SetTexture(EN_2DC_BORDER position, kernel::cl_String const& name,
                              EN_2DC_TEXTUREMODE mode) {
  i_Border* part = GetBorderPart(position);
  if (!part) return false;
  kernel::cl_String full = name;
  if (!full.IsEmpty() && full.GetBuffer()[full.GetLength() - 1] == 'a') {
    char const digit[2] = {static_cast<char>('0' + position), 0};
    full += digit;
  }
  // On failure the part keeps its old picture, and the property and sizes keep their values.
  if (!part->SetTexture(full, mode)) return false;
  // Stores the completed name, the same one the texture carries as its file name, which
  // ChangePartTexture compares.
  SetValueString(ms_pTEXTURE_PART[position], full.GetBuffer());
  if (mode == EN_TEXTUREMODE_TEXTURESIZE) {
    cl_WinCoordinates const& size = part->GetTexture()->GetCoordinates();
    // A corner's picture fixes both sizes that meet in it. An edge's picture changes none, since
    // edges repeat it to fill their length.
    switch (position) {
      case EN_BORDER_LEFTUPPER:
        SetTopHeight(size.GetHeight()), SetLeftWidth(size.GetWidth());
        break;
      case EN_BORDER_RIGHTUPPER:
        SetTopHeight(size.GetHeight()), SetRightWidth(size.GetWidth());
        break;
      case EN_BORDER_LEFTLOWER:
        SetBottomHeight(size.GetHeight()), SetLeftWidth(size.GetWidth());
        break;
      case EN_BORDER_RIGHTLOWER:
        SetBottomHeight(size.GetHeight()), SetRightWidth(size.GetWidth());
        break;
      default:
        break;
    }
  }
  return true;
}

void cl_WinBorder::RemoveTexture(EN_2DC_BORDER position) {
  if (i_Border* part = GetBorderPart(position)) part->RemoveTexture();
}

void cl_WinBorder::RemoveTextures() {
  for (auto& part : m_Parts) part->RemoveTexture();
}

void cl_WinBorder::SetSize(int& field, int value, cl_PropertyID const* id) {
  // The field is set before the property. ChangeSize compares against the field, so the write
  // below finds equal values and does not start the setter again.
  field = value;
  if (m_Registered && m_pOwner) m_pOwner->ForceCalculation();
  SetValueInt(id, value);
}

void cl_WinBorder::SetLeftWidth(int value) { SetSize(m_Left, value, ms_pLEFTWIDTH); }
void cl_WinBorder::SetRightWidth(int value) { SetSize(m_Right, value, ms_pRIGHTWIDTH); }
void cl_WinBorder::SetTopHeight(int value) { SetSize(m_Top, value, ms_pTOPHEIGHT); }
void cl_WinBorder::SetBottomHeight(int value) { SetSize(m_Bottom, value, ms_pBOTTOMHEIGHT); }

void cl_WinBorder::RecalcSizeChange() {
  if (m_pOwner) m_pOwner->ForceCalculation();
}

// Fills the fields alone, the width for left and right, the height for top and bottom.
// RecalcSizeChange is the call that makes the window work out its layout again.
void cl_WinBorder::SetCoordinates(cl_WinCoordinates const& sizes) {
  m_Left = m_Right = sizes.GetWidth();
  m_Top = m_Bottom = sizes.GetHeight();
}

void cl_WinBorder::NotifyOwner() {
  if (m_pOwner) m_pOwner->NotifyBorderChange();
}

// The parts come first because ChangeColorA compares the property with the upper part's alpha. The
// owner is told once at the end, not once for each part.
void cl_WinBorder::SetAlpha(int alpha) {
  for (auto& part : m_Parts) part->SetAlpha(alpha, false);
  SetValueInt(ms_pCOLOR_A, alpha);
  NotifyOwner();
}

void cl_WinBorder::AddToAlpha(int change) {
  // Each part is held to 0..255 by itself: with parts at 250 and 100, adding 20 gives 255 and 120.
  for (auto& part : m_Parts) part->AddToAlpha(change, false);
  NotifyOwner();
}

void cl_WinBorder::SetRotation(float degrees) {
  for (auto& part : m_Parts) part->SetRotation(degrees, false);
  NotifyOwner();
}

void cl_WinBorder::AddToRotation(float degrees) {
  for (auto& part : m_Parts) part->AddToRotation(degrees, false);
  NotifyOwner();
}

void cl_WinBorder::SetColor(short red, short green, short blue, short alpha) {
  cl_WinColor const colour(red, green, blue, alpha);
  bool changed = false;
  // The call stands left of the || so that it runs for every part; the other way round, the parts
  // after the first change would keep their old colour.
  for (auto& part : m_Parts) changed = part->SetColor(colour) || changed;
  // Written after the parts have the colour, so ChangeColor and ChangeColorA, which compare with
  // the upper part, see no difference.
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pCOLOR,
                                              services::cl_Vector3(red, green, blue));
  SetValueInt(ms_pCOLOR_A, alpha);
  if (m_Color != colour) {
    m_Color = colour;
    changed = true;
  }
  if (changed) NotifyOwner();
}

// Gives each part its owner, clipping and sizes before CalcPartShape, which reads all three.
// UpdatePoly then draws from the results, so this method has to run before it.
void cl_WinBorder::CalcScreenCoordinates(cl_Window& window) {
  for (auto& part : m_Parts) {
    part->SetOwner(&window);
    part->SetClipping(window.GetUseClipping());
    part->SetBorderSize(m_Left, m_Right, m_Top, m_Bottom);
    part->CalcPartShape();
  }
}

void cl_WinBorder::UpdatePoly() {
  for (auto& part : m_Parts) part->UpdatePoly();
}

void cl_WinBorder::RecalcZOrder() {
  for (auto& part : m_Parts) part->RecalcZOrder();
}

void cl_WinBorder::Show() {
  // Repeated calls end here, so the owner is not asked to update for nothing.
  if (m_Shown) return;
  m_Shown = true;
  for (auto& part : m_Parts) part->SetVisible(true);
  NotifyOwner();
}

void cl_WinBorder::Hide() {
  if (!m_Shown) return;
  m_Shown = false;
  // The polygons go at the next UpdatePoly, which drops them for parts that are not visible.
  for (auto& part : m_Parts) part->SetVisible(false);
  NotifyOwner();
}

void cl_WinBorder::SetRender(bool on) {
  // Switching off frees the polygons at once. Switching on creates none here; that is left to
  // UpdatePoly.
  if (!on)
    for (auto& part : m_Parts) part->ReleasePoly();
  NotifyOwner();
}

void cl_WinBorder::UseClipping(bool on) {
  for (auto& part : m_Parts) part->SetClipping(on);
}

i_Border* cl_WinBorder::GetBorderPartByPoint(int x, int y) {
  // The first hit in array order wins. Neighbouring rectangles share border points, and the grip
  // can reach over the right and lower edges; as the lower right corner comes last, an edge is
  // returned for a point that lies in both.
  for (auto& part : m_Parts)
    if (i_Border* found = part->GetBorderPartByPoint(x, y)) return found;
  return nullptr;
}

// ---- property callbacks ----

bool cl_WinBorder::ChangeSize(cl_Property const& property) {
  int value = 0;
  if (!property.GetValueInt(value)) return true;
  cl_PropertyID const* id = property.GetPropertyID();
  // The comparison with the field ends the round trip: a setter writes its property, and the value
  // coming back equals the field.
  if (id == ms_pLEFTWIDTH && value != m_Left)
    SetLeftWidth(value);
  else if (id == ms_pRIGHTWIDTH && value != m_Right)
    SetRightWidth(value);
  else if (id == ms_pTOPHEIGHT && value != m_Top)
    SetTopHeight(value);
  else if (id == ms_pBOTTOMHEIGHT && value != m_Bottom)
    SetBottomHeight(value);
  return true;
}

bool cl_WinBorder::ChangeTextureSet(cl_Property const& property) {
  kernel::cl_String set;
  // An empty name is no request to remove the pictures; those present stay.
  if (!property.GetValueString(set) || set.IsEmpty()) return true;
  kernel::cl_String shown = set;
  // The upper edge stands for the whole set: its picture is the set's name with digit 1, so one
  // name comparison tells whether the set is already shown.
  shown += "1";
  cl_WinTexture* upper = GetTexture(EN_BORDER_UPPER);
  if (upper && upper->GetFilename().CompareNoCase(shown)) return true;
  // A new set starts untinted and opaque, whatever colour the border had before. The sizes are
  // then taken from the new pictures.
  SetColor(255, 255, 255, 255);
  SetTextures(set, EN_TEXTUREMODE_TEXTURESIZE);
  return true;
}

bool cl_WinBorder::ChangePartTexture(cl_Property const& property) {
  kernel::cl_String name;
  if (!property.GetValueString(name) || name.IsEmpty()) return true;
  for (int i = 0; i < 8; ++i) {
    // One callback serves eight properties, and the ID's place in the table is the part's
    // position.
    if (property.GetPropertyID() != ms_pTEXTURE_PART[i]) continue;
    cl_WinTexture* shown = m_Parts[i]->GetTexture();
    if (!(shown && shown->GetFilename().CompareNoCase(name)))
      SetTexture(static_cast<EN_2DC_BORDER>(i), name, EN_TEXTUREMODE_TEXTURESIZE);
  }
  return true;
}

bool cl_WinBorder::ChangeColor(cl_Property const& property) {
  services::cl_Vector3 rgb;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, rgb)) return true;
  // The upper part stands for the border's colour. Its alpha is carried over, because this
  // property holds none, and an equal colour ends the callback.
  cl_WinColor const upper = m_Parts[EN_BORDER_UPPER]->GetColor();
  cl_WinColor const colour(static_cast<short>(rgb.x), static_cast<short>(rgb.y),
                           static_cast<short>(rgb.z), static_cast<short>(upper.GetAlpha()));
  if (colour != upper) SetColor(colour);
  return true;
}

bool cl_WinBorder::ChangeColorA(cl_Property const& property) {
  int value = 0;
  // Compared with the upper part as well, so the write made by SetAlpha itself leads to no second
  // round.
  if (property.GetValueInt(value) && value != m_Parts[EN_BORDER_UPPER]->GetColor().GetAlpha())
    SetAlpha(value);
  return true;
}

}  // namespace yarvo::playcore
