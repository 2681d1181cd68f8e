// How an element turns its state into what the renderer shows: the screen rectangle and its
// clipping against the parent, the polygon update that sends exactly the pending changes,
// background textures and their tiling, resolution scaling, visibility and hit tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Saturate.h"
#include "playcore/2DObject.h"
#include "playcore/3DLib.h"
#include "playcore/TextureManager.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

using kernel::cl_String;

namespace {

cl_WindowManager* ObjectDraw2DManager() { return cl_WindowManager::GetInstance(); }

// value × numerator / denominator, truncated toward zero, held within int.
int ScaleTruncated(int value, int numerator, int denominator) {
  // The product is formed in double, so it cannot overflow int the way value * numerator could.
  // Truncation works the same on both sides of zero: 5 * 64 / 100 gives 3 and -5 * 64 / 100 gives
  // -3. The denominator must not be 0; the callers test for that.
  return TruncateToInt(static_cast<double>(value) * numerator / denominator);
}

}  // namespace

// ---- coordinates ----

bool i_2DObject::CalcScreenCoordinates(bool) {
  // The parent is brought up to date first, because its client and clip areas are read below. The
  // flag stops a second round through the parent if its calculation comes back to this element.
  if (m_pParent && m_pParent->Calculate() && !m_InParentCalc) {
    m_InParentCalc = true;
    m_pParent->ExcludeMeFromNextCalculation(this);
    m_pParent->CalcScreenCoordinates(true);
    m_InParentCalc = false;
  }
  // This has to be read before the next loop clears the amounts, since it describes the previous
  // pass. Its result is used at the end to flag a clip change.
  bool const wasCut = std::any_of(std::begin(m_ClipAmounts), std::end(m_ClipAmounts),
                                  [](int amount) { return amount > 0; });
  for (int& amount : m_ClipAmounts) amount = 0;
  // Without a parent this stands: the position is already the screen rectangle and nothing is cut.
  m_ScreenRect = m_Position;
  int left = 0, top = 0, widthChange = 0, heightChange = 0;
  if (m_pParent) {
    cl_WinCoordinates const& area = m_pParent->GetClientAreaPosition();
    cl_WinCoordinates const& clip = m_pParent->GetClipArea();
    // Worked out in 64 bits: positions and sizes from layouts, styles and scripts may lie
    // anywhere in int, and their sums must not overflow.
    int64_t x = static_cast<int64_t>(m_Position.GetX()) + area.GetX();
    int64_t y = static_cast<int64_t>(m_Position.GetY()) + area.GetY();
    int64_t width = m_Position.GetWidth(), height = m_Position.GetHeight();
    int64_t const clipRight = static_cast<int64_t>(clip.GetX()) + clip.GetWidth();
    int64_t const clipBottom = static_cast<int64_t>(clip.GetY()) + clip.GetHeight();
    int64_t cutLeft = 0, cutTop = 0, changeWidth = 0, changeHeight = 0;
    bool cut = false;
    // Left and top cuts move the origin as well as shrink the size. With clip X 100, parent X 100
    // and position X -30, x starts at 70, the cut is 30, x becomes 100 and the width loses 30.
    if (m_Clipping && x < clip.GetX()) {
      int64_t const amount = clip.GetX() - x;
      x = clip.GetX();
      width -= amount;
      cutLeft = amount;
      changeWidth = -amount;
      m_ClipAmounts[0] = ClampToInt(amount);
      cut = true;
    }
    if (m_Clipping && y < clip.GetY()) {
      int64_t const amount = clip.GetY() - y;
      y = clip.GetY();
      height -= amount;
      cutTop = amount;
      changeHeight = -amount;
      m_ClipAmounts[3] = ClampToInt(amount);
      cut = true;
    }
    // The change is measured against the full width, so it replaces the left cut's change and
    // already contains it. Continuing with a width of 400 and a clip right edge of 300: 100 + 370
    // passes 300, the width becomes 200 and the change is -200. Right and bottom amounts are
    // stored as negative changes, left and top ones as positive cuts.
    if (m_Clipping && x + width > clipRight) {
      width = std::max<int64_t>(0, clipRight - x);
      changeWidth = width - m_Position.GetWidth();
      m_ClipAmounts[1] = ClampToInt(changeWidth);
      cut = true;
    }
    if (m_Clipping && y + height > clipBottom) {
      height = std::max<int64_t>(0, clipBottom - y);
      changeHeight = height - m_Position.GetHeight();
      m_ClipAmounts[2] = ClampToInt(changeHeight);
      cut = true;
    }
    left = ClampToInt(cutLeft), top = ClampToInt(cutTop), widthChange = ClampToInt(changeWidth),
    heightChange = ClampToInt(changeHeight);
    // The cuts in texture pixels. An element of width or height 0 has no pixels to scale from:
    // its offsets stay as they are rather than divide by zero.
    if (m_spTexture && cut) {
      // Scaling is needed only where the element is drawn at another size than the picture. For a
      // picture 200 wide on an element 400 wide, a left cut of 30 becomes 15 and a width change of
      // -200 becomes -100.
      cl_WinCoordinates const& picture = m_spTexture->GetCoordinates();
      if (m_Position.GetWidth() != picture.GetWidth() && m_Position.GetWidth() != 0) {
        left = ScaleTruncated(left, picture.GetWidth(), m_Position.GetWidth());
        widthChange = ScaleTruncated(widthChange, picture.GetWidth(), m_Position.GetWidth());
      }
      if (m_Position.GetHeight() != picture.GetHeight() && m_Position.GetHeight() != 0) {
        top = ScaleTruncated(top, picture.GetHeight(), m_Position.GetHeight());
        heightChange = ScaleTruncated(heightChange, picture.GetHeight(), m_Position.GetHeight());
      }
    }
    m_ScreenRect =
        cl_WinCoordinates(ClampToInt(x), ClampToInt(y), ClampToInt(width), ClampToInt(height));
  }
  // Despite its type this is no rectangle on screen: it holds the left and top cut and the changes
  // in width and height, which UpdatePoly hands to the polygon along with the texture.
  m_ClipOffsets = cl_WinCoordinates(left, top, widthChange, heightChange);
  if (m_Clipping && m_Render) SetPolyChange(EN_CHANGE_TEXTURECOORDINATES);
  if (wasCut && m_Render) SetPolyChange(EN_CHANGE_CLIP);
  // ProcessResolution scales from this copy, so it holds the unclipped position relative to the
  // parent. The four values set next publish the same numbers, not the screen rectangle.
  m_Shape = m_Position;
  SetValueInt(ms_pABS_X, m_Position.GetX());
  SetValueInt(ms_pABS_Y, m_Position.GetY());
  SetValueInt(ms_pABS_WIDTH, m_Position.GetWidth());
  SetValueInt(ms_pABS_HEIGHT, m_Position.GetHeight());
  m_VisibleRect = m_ScreenRect;
  // Each calculation resets the clip area to the screen rectangle, so anything added through
  // AddToClipArea is lost here and has to be added again afterwards.
  m_ClipArea = m_ScreenRect;
  m_CalcPending = false;
  if (m_Render) SetPolyChange(EN_CHANGE_POSITION);
  return true;
}

// The change is added field by field, so an inset needs the size reduced by both sides: adding (5,
// 5, -10, -10) to (0, 0, 100, 100) gives (5, 5, 90, 90). Sums stop at the limits of int instead of
// wrapping.
void i_2DObject::AddToClipArea(cl_WinCoordinates const& change) {
  m_ClipArea = cl_WinCoordinates(SaturatedAdd(m_ClipArea.GetX(), change.GetX()),
                                 SaturatedAdd(m_ClipArea.GetY(), change.GetY()),
                                 SaturatedAdd(m_ClipArea.GetWidth(), change.GetWidth()),
                                 SaturatedAdd(m_ClipArea.GetHeight(), change.GetHeight()));
}

// ---- the polygon update ----

i_2DPoly* i_2DObject::CreatePolyNow() {
  // Makes the polygon ahead of UpdatePoly and without asking whether the element is visible. A new
  // polygon knows nothing of the element, hence the full change. If the element is not visible at
  // the next UpdatePoly, the polygon is dropped again. Returns null when there is no library or it
  // makes none.
  if (m_spPoly) return m_spPoly;
  if (i_3DLib* library = ObjectDraw2DManager()->Get3DLib()) m_spPoly = library->CreatePoly();
  if (!m_spPoly) return nullptr;
  m_Changes[EN_CHANGE_ALL] = true;
  SetPolyChange(EN_CHANGE_ALL);
  return m_spPoly;
}

// Decides whether the element deserves a polygon at all. Alpha 0 counts as invisible, and an
// element with a parent must also overlap the parent's client area; one without a parent needs
// only its own flag and alpha.
bool i_2DObject::IsPolyVisible() const {
  if (m_Color.GetAlpha() == 0 || !m_Visible) return false;
  if (!m_pParent) return true;
  return CheckVisibility(true) && m_VisibleRect.Overlaps(m_pParent->GetClientAreaPosition());
}

void i_2DObject::UpdatePoly() {
  // -1 means not asked yet. The answer walks up the parents, so it is worked out on first need and
  // kept for the rest of this update.
  int visibleKnown = -1;
  auto visible = [&] {
    if (visibleKnown < 0) visibleKnown = IsPolyVisible() ? 1 : 0;
    return visibleKnown == 1;
  };
  auto finish = [&] {
    ClearPolyChanges();
    m_Queued = false;
  };
  bool created = false;
  if (!m_spPoly) {
    if (!visible()) {
      // The pending changes can be dropped here, because the update that later creates the polygon
      // sends everything anyway.
      m_spRepeatPoly = nullptr;
      finish();
      return;
    }
    i_3DLib* library = ObjectDraw2DManager()->Get3DLib();
    if (library) m_spPoly = library->CreatePoly();
    // Without a polygon nothing can be sent: the changes and the queued flag stay, and the
    // window manager offers the element again next frame.
    if (!m_spPoly) return;
    created = true;
    m_Changes[EN_CHANGE_ALL] = true;
  }
  // Read only after the creation step above, which sets this flag for a new polygon.
  bool const all = m_Changes[EN_CHANGE_ALL];
  bool const repeat = m_TextureMode == EN_TEXTUREMODE_REPEAT;
  bool repeatDone = false;
  // Several changes in one update may each call for new tiles, but one pass is enough:
  // HandleRepeatTexture reads the element's own state, not what has been sent to the polygon so
  // far.
  auto handleRepeat = [&] {
    if (!repeatDone) HandleRepeatTexture();
    repeatDone = true;
  };
  bool sent = false;
  if (all || m_Changes[EN_CHANGE_VISIBILITY]) {
    if (created || visible()) {
      ObjectDraw2DManager()->SetOrderHasChanged();
    } else {
      HandleRepeatTexture();
      m_spPoly = nullptr;
      finish();
      return;
    }
  }
  if ((all || m_Changes[EN_CHANGE_ALPHAMASK]) && created && !m_AlphaMaskTexture.IsEmpty()) {
    m_spPoly->SetAlphaMask(m_AlphaMaskTexture.GetBuffer(),
                           m_AlphaMaskShader.IsEmpty() ? nullptr : m_AlphaMaskShader.GetBuffer());
    sent = true;
  }
  if (all || m_Changes[EN_CHANGE_TEXTURE]) {
    // The clip offsets go along with the texture, which is why a pending coordinate change needs
    // no step of its own in this case.
    m_spPoly->SetTexture(repeat ? nullptr : m_spTexture.Get(), m_ClipOffsets);
    handleRepeat();
    // Must come before the colour step below, which it triggers. Switching the texture mode flags
    // only a texture change, yet the element's own quad has to go to alpha 0 on entering repeat
    // mode and back to its real alpha, say 200, on leaving it.
    m_Changes[EN_CHANGE_COLOR] = true;
    sent = true;
  } else if (m_Changes[EN_CHANGE_TEXTURECOORDINATES]) {
    m_spPoly->UpdateTextureCoordinates(repeat ? nullptr : m_spTexture.Get(), m_ClipOffsets);
    handleRepeat();
    sent = true;
  }
  // In repeat mode the tiles carry the colour and the element's own quad, which has no
  // texture, stays transparent, whichever of colour and alpha changed.
  if (all || m_Changes[EN_CHANGE_COLOR]) {
    // The alpha is kept as int but sent as short, so it is clamped first; a plain cast could turn
    // a large value into a negative one. The colour call includes the alpha, so the alpha step is
    // needed only when the colour is not sent.
    m_spPoly->SetColor(
        m_Color.GetRed(), m_Color.GetGreen(), m_Color.GetBlue(),
        static_cast<short>(repeat ? 0 : std::clamp(m_Color.GetAlpha(), -32768, 32767)));
    handleRepeat();
    sent = true;
  } else if (m_Changes[EN_CHANGE_ALPHA]) {
    m_spPoly->SetAlpha(repeat ? 0 : m_Color.GetAlpha());
    handleRepeat();
    sent = true;
  }
  if (all || m_Changes[EN_CHANGE_POSITION]) {
    // An element that has moved out of its parent's client area gives up its polygon. When it
    // comes back, an update creates a new one and sends everything.
    if (!visible()) {
      m_spPoly = nullptr;
      finish();
      return;
    }
    m_spPoly->SetPosition(m_ScreenRect, m_Rotation, m_RotateMode);
    handleRepeat();
    sent = true;
  }
  if (all || m_Changes[EN_CHANGE_FILTERMODE]) {
    m_spPoly->SetFiltermode(m_FilterMode);
    sent = true;
  }
  // The setters above only prepare the polygon; one Update at the end covers them all and is
  // skipped when nothing was set.
  if (sent) m_spPoly->Update();
  finish();
}

// ---- tiles of a repeated texture ----

void i_2DObject::HandleRepeatTexture() {
  bool const active = m_spTexture && m_TextureMode == EN_TEXTUREMODE_REPEAT && m_Visible;
  int const tileWidth = m_spTexture ? m_spTexture->GetCoordinates().GetWidth() : 0;
  int const tileHeight = m_spTexture ? m_spTexture->GetCoordinates().GetHeight() : 0;
  // A picture without size makes no tiles.
  if (!active || tileWidth <= 0 || tileHeight <= 0) {
    // The tile polygon is emptied but kept, so that repeating again needs no new one. It is
    // updated only if it had quads to lose.
    if (m_spRepeatPoly) {
      bool const had = m_spRepeatPoly->GetQuadCount() > 0;
      m_spRepeatPoly->ClearAllQuads();
      if (had) m_spRepeatPoly->Update();
    }
    return;
  }
  if (!m_spRepeatPoly) {
    i_3DLib* library = ObjectDraw2DManager()->Get3DLib();
    if (library) m_spRepeatPoly = library->CreateTextPoly();
    if (!m_spRepeatPoly) return;
    m_spRepeatPoly->SetFiltermode(1);
    ObjectDraw2DManager()->SetOrderHasChanged();
  }
  m_spRepeatPoly->SetQuadTexture(m_spTexture);
  // Tiles past the clip area are cut to nothing; no more are laid than can be seen (one more
  // each way for a first tile that starts cut), however large the element.
  auto tilesFor = [](int length, int tile, int visible) {
    if (length <= 0) return 0;
    // Rounds up, in 64 bits because length plus tile may pass the int limit. For a length of 100,
    // tiles of 32 and 40 visible, the element would need 4 tiles, but 40 / 32 + 2 = 3 are laid.
    int64_t const all = (static_cast<int64_t>(length) + tile - 1) / tile;
    int64_t const seen = std::max(0, visible) / tile + 2;
    return static_cast<int>(std::min(all, seen));
  };
  int const rows = tilesFor(m_Position.GetHeight(), tileHeight, m_ClipArea.GetHeight());
  int const columns = tilesFor(m_Position.GetWidth(), tileWidth, m_ClipArea.GetWidth());
  float const colour[4] = {m_Color.GetRed() / 255.0f, m_Color.GetGreen() / 255.0f,
                           m_Color.GetBlue() / 255.0f,
                           static_cast<float>(m_Color.GetAlpha()) / 255.0f};
  int const clipLeft = m_ClipArea.GetX(), clipTop = m_ClipArea.GetY();
  int const clipRight = SaturatedAdd(clipLeft, m_ClipArea.GetWidth());
  int const clipBottom = SaturatedAdd(clipTop, m_ClipArea.GetHeight());
  int index = 0;
  int rowY = m_ScreenRect.GetY();
  for (int row = 0; row < rows; ++row) {
    int x = clipLeft;
    int nextRowY = rowY;
    for (int column = 0; column < columns; ++column) {
      int tx = x, ty = rowY, tw = tileWidth, th = tileHeight;
      int cutLeft = 0, cutTop = 0, cutWidth = 0, cutHeight = 0;
      // A negative position means the pattern starts before the parent's area. With X -100 and
      // tiles of 64, column 0 gets the width -36, which puts the running x 36 left of the clip
      // edge. Column 1 then cuts d = 36, starts at the edge and shows its last 28 pixels, just
      // where the second tile ends (128 - 100).
      if (m_Position.GetX() < 0) {
        if (column == 0) {
          tw = SaturatedAdd(tw, m_Position.GetX());
          cutLeft = SaturatedSub(0, m_Position.GetX());
          cutWidth = m_Position.GetX();
        } else if (tx <= clipLeft) {
          int const d = SaturatedSub(clipLeft, tx);
          tx = clipLeft;
          tw = SaturatedSub(tw, d);
          cutLeft = d;
          cutWidth = SaturatedSub(0, d);
        }
      }
      // The same reckoning for rows: the first row takes the whole negative Y, and a later row
      // that still begins above the clip area gives up the part that sticks out.
      if (m_Position.GetY() < 0) {
        if (row == 0) {
          th = SaturatedAdd(th, m_Position.GetY());
          cutTop = SaturatedSub(0, m_Position.GetY());
          cutHeight = m_Position.GetY();
        } else if (ty <= clipTop) {
          int const d = SaturatedSub(clipTop, ty);
          ty = clipTop;
          th = SaturatedSub(th, d);
          cutTop = d;
          cutHeight = SaturatedSub(0, d);
        }
      }
      // A tile cut on both sides keeps only the far side's cut as its change.
      if (SaturatedAdd(tx, tw) > clipRight) {
        int const narrowed = std::max(0, SaturatedSub(clipRight, tx));
        cutWidth = SaturatedSub(narrowed, tw);
        tw = narrowed;
      }
      if (SaturatedAdd(ty, th) > clipBottom) {
        int const shortened = std::max(0, SaturatedSub(clipBottom, ty));
        cutHeight = SaturatedSub(shortened, th);
        th = shortened;
      }
      cl_WinCoordinates const rect(tx, ty, tw, th);
      // Quads of the previous layout are reused by index where possible. The texture coordinates
      // below are set through the same index, so a quad added here has to end up at that index.
      if (index < m_spRepeatPoly->GetQuadCount() && m_spRepeatPoly->IsQuadValid(index)) {
        m_spRepeatPoly->SetQuadPosition(rect, 0.0f, index);
        m_spRepeatPoly->SetQuadColor(colour, index);
      } else {
        m_spRepeatPoly->AddQuad(&rect, m_spTexture, colour);
      }
      m_spRepeatPoly->SetQuadTextureCoordinates(
          m_spTexture, cl_WinCoordinates(cutLeft, cutTop, cutWidth, cutHeight), index);
      ++index;
      // The next tile starts where this one ends after cutting, so the tiles join without gaps.
      // The row position is kept aside until the row is finished, because all columns of a row
      // must start from the same Y.
      x = SaturatedAdd(tx, tw);
      nextRowY = SaturatedAdd(ty, th);
    }
    rowY = nextRowY;
  }
  // A smaller layout than the last one leaves quads over; without this they would stay on screen
  // as stale tiles.
  for (int i = index; i < m_spRepeatPoly->GetQuadCount(); ++i) m_spRepeatPoly->ClearQuad(i);
  m_spRepeatPoly->Update();
}

// ---- background textures ----

bool i_2DObject::SetBackgroundTexture(cl_String const& name, EN_2DC_TEXTUREMODE mode,
                                      cl_WinColor colourKey, int neighbourAlpha,
                                      cl_WinColor delimiter, int number, int x, int y, int width,
                                      int height, bool flag) {
  if (name.IsEmpty()) return false;
  // The last four characters are taken to be the extension: "panel.tga" with the language "de"
  // becomes "panel_de.tga". The length test makes sure that something is left of the name.
  if (GetValueInt(ms_pLOCALIZE_TEXTURE) != 0 && name.GetLength() > 4) {
    std::string localised(name.GetBuffer(), static_cast<std::size_t>(name.GetLength() - 4));
    localised += "_";
    localised += services::cl_ResourceManager::GetInstance()->GetLanguage();
    localised += ".tga";
    // Switched off during the nested call, which would otherwise add the language again and again
    // without end. If the localised picture is not found, the plain name is tried below.
    SetValueInt(ms_pLOCALIZE_TEXTURE, 0);
    bool const found =
        SetBackgroundTexture(cl_String(localised.c_str()), mode, colourKey, neighbourAlpha,
                             delimiter, number, x, y, width, height, flag);
    SetValueInt(ms_pLOCALIZE_TEXTURE, 1);
    if (found) return true;
  }
  // Asking for the picture already shown costs nothing and leaves the element untouched. A
  // rectangle with no positive value counts as none given, and then the file name alone decides.
  if (m_spTexture && m_spTexture->GetFilename() == name) {
    bool const noRect = x <= 0 && y <= 0 && width <= 0 && height <= 0;
    if (noRect || m_spTexture->GetCoordinates() == cl_WinCoordinates(x, y, width, height))
      return true;
  }
  RemoveBackgroundTexture();
  CalcScreenCoordinates(true);
  // Released even when the texture manager would not take it back.
  m_spTexture = nullptr;
  if (mode != EN_TEXTUREMODE_KEEP) {
    m_TextureMode = mode;
    SetValueInt(ms_pTEXTURE_MODE, mode);
  }
  cl_SmartPointer<cl_WinTexture> texture =
      cl_TextureManager::GetInstance()->GetTexture(name.GetBuffer());
  // On failure the old background is already gone and the new mode already set, so the caller is
  // left with an element without a texture.
  if (!texture) return false;
  m_spTexture = texture;
  if (mode == EN_TEXTUREMODE_TEXTURESIZE) {
    cl_WinCoordinates const& picture = texture->GetCoordinates();
    SetPosition(m_Position.GetX(), m_Position.GetY(), picture.GetWidth(), picture.GetHeight());
  }
  SetPolyChange(EN_CHANGE_TEXTURE);
  SetValueString(ms_pTEXTURE_FILENAME, texture->GetFilename().GetBuffer());
  return true;
}

bool i_2DObject::SetBackgroundTexture(cl_WinTexture* texture, bool) {
  if (!texture) return false;
  // The old texture goes back to the manager only if it is a different one; handing back the very
  // texture being set would release it while it is still wanted. The result does not matter, as
  // the pointer is replaced either way.
  if (m_spTexture && m_spTexture != texture) ReturnTexture();
  m_spTexture = texture;
  if (m_TextureMode == EN_TEXTUREMODE_TEXTURESIZE) {
    cl_WinCoordinates const& picture = texture->GetCoordinates();
    SetPosition(m_Position.GetX(), m_Position.GetY(), picture.GetWidth(), picture.GetHeight());
  }
  SetPolyChange(EN_CHANGE_TEXTURE);
  SetValueString(ms_pTEXTURE_FILENAME, texture->GetFilename().GetBuffer());
  return true;
}

// Only tells the manager; m_spTexture keeps pointing at the texture, so the caller has to clear or
// replace it. Returns false when there is no texture.
bool i_2DObject::ReturnTexture() {
  return m_spTexture && cl_TextureManager::GetInstance()->RemoveTexture(*m_spTexture);
}

void i_2DObject::RemoveBackgroundTexture() {
  // If the manager does not take the texture back, the element keeps it along with its file name
  // property. A caller that needs it gone must clear the pointer itself, as SetBackgroundTexture
  // does.
  if (!m_spTexture || !ReturnTexture()) return;
  m_spTexture = nullptr;
  SetValueString(ms_pTEXTURE_FILENAME, "");
  SetPolyChange(EN_CHANGE_TEXTURE);
}

void i_2DObject::SetBackgroundTextureMode(EN_2DC_TEXTUREMODE mode) {
  if (mode == EN_TEXTUREMODE_KEEP) return;
  if (mode != m_TextureMode) {
    m_TextureMode = mode;
    SetValueInt(ms_pTEXTURE_MODE, mode);
  }
  // Runs even when the mode is unchanged, so calling this again fits the element to its picture
  // once more.
  if (mode == EN_TEXTUREMODE_TEXTURESIZE && m_spTexture) {
    cl_WinCoordinates const& picture = m_spTexture->GetCoordinates();
    SetPosition(m_Position.GetX(), m_Position.GetY(), picture.GetWidth(), picture.GetHeight());
  }
  SetPolyChange(EN_CHANGE_TEXTURE);
}

void i_2DObject::SetBackgroundTextureCoordinates(float left, float top, float right, float bottom) {
  // The values go to the texture object, not the element: without a texture the call does nothing
  // and is not remembered for a later one.
  if (m_spTexture) m_spTexture->SetMappingCoordinates(left, top, right, bottom);
}

// ---- resolution ----

void i_2DObject::ProcessResolution(EN_2DC_ALIGNMENT size, EN_2DC_ALIGNMENT position, bool) {
  // Scaling works on the current shape, so a second run would scale an already scaled one; the
  // flag allows it once.
  if (m_ResolutionProcessed) return;
  m_ResolutionProcessed = true;
  cl_WindowManager* manager = ObjectDraw2DManager();
  int x = m_Shape.GetX(), y = m_Shape.GetY(), width = m_Shape.GetWidth(),
      height = m_Shape.GetHeight();
  // Size and position choose their axes separately. With size both and position horizontal, width,
  // height and x are scaled while y stays.
  if (size == EN_ALIGN_VERTICAL || size == EN_ALIGN_BOTH) height = manager->ScaleY(height);
  if (size == EN_ALIGN_HORIZONTAL || size == EN_ALIGN_BOTH) width = manager->ScaleX(width);
  if (position == EN_ALIGN_VERTICAL || position == EN_ALIGN_BOTH) y = manager->ScaleY(y);
  if (position == EN_ALIGN_HORIZONTAL || position == EN_ALIGN_BOTH) x = manager->ScaleX(x);
  SetPosition(x, y, width, height);
}

// ---- visibility and hit tests ----

bool i_2DObject::IsVisible() const {
  // Looks only at the visible flags up the chain of parents. Alpha and rectangles play no part, so
  // an element clipped away entirely still counts as visible here.
  if (!m_Visible) return false;
  return !m_pParent || m_pParent->IsVisible();
}

bool i_2DObject::CheckParentVisibility(cl_WinContainer* parent, bool useClientArea,
                                       bool recursive) const {
  if (!parent) return false;
  // The recursive form asks the same of every ancestor: its own flag must be set and its visible
  // rectangle must overlap its parent's client area. The plain form tests only this element's
  // overlap and ignores the parent's flag.
  if (recursive) {
    if (!parent->IsOwnVisible()) return false;
    if (parent->GetParentWindow() &&
        !parent->CheckParentVisibility(parent->GetParentWindow(), true, true))
      return false;
  }
  cl_WinCoordinates const& reference =
      useClientArea ? parent->GetClientAreaPosition() : parent->GetRelativeShape();
  return m_VisibleRect.Overlaps(reference);
}

bool i_2DObject::CheckVisibility(bool recursive) const {
  if (!m_Visible) return false;
  if (!m_pParent) return true;
  return CheckParentVisibility(m_pParent, true, recursive);
}

bool i_2DObject::CheckPolyVisibility(bool recursive) const {
  return CheckVisibility(recursive) && m_Color.GetAlpha() != 0;
}

bool i_2DObject::CheckScreenVisibility() const {
  cl_WindowManager* manager = ObjectDraw2DManager();
  // The edges count as inside: a rectangle that starts exactly at the screen width or ends exactly
  // at 0 still passes. The visible flags are not consulted.
  return m_VisibleRect.GetX() <= manager->GetScreenWidth() &&
         m_VisibleRect.GetY() <= manager->GetScreenHeight() &&
         SaturatedAdd(m_VisibleRect.GetX(), m_VisibleRect.GetWidth()) >= 0 &&
         SaturatedAdd(m_VisibleRect.GetY(), m_VisibleRect.GetHeight()) >= 0;
}

i_2DObject* i_2DObject::GetByPoint(int x, int y, bool, bool, bool all) {
  // With all set, hidden elements can be hit too. Either way the test uses the clipped rectangle,
  // so a part cut off by the parent does not respond.
  if (!all && (!m_Visible || (m_pParent && !m_pParent->IsVisible()))) return nullptr;
  return m_VisibleRect.ContainsPoint(x, y) ? this : nullptr;
}

bool i_2DObject::GetByRect(std::vector<i_2DObject*>& out, int left, int top, int right, int bottom,
                           bool overlap) {
  cl_WinCoordinates const& r = m_VisibleRect;
  int const rightEdge = SaturatedAdd(r.GetX(), r.GetWidth()),
            bottomEdge = SaturatedAdd(r.GetY(), r.GetHeight());
  // Overlap needs a shared area, while containment accepts touching edges. An element from 10 to
  // 20 does not overlap a query starting at 20, but lies within a query from 10 to 20. Hits are
  // appended to the list, which is not cleared, and visibility is not checked.
  bool const qualifies =
      overlap ? left < rightEdge && right > r.GetX() && top < bottomEdge && bottom > r.GetY()
              : r.GetX() >= left && rightEdge <= right && r.GetY() >= top && bottomEdge <= bottom;
  if (!qualifies) return false;
  out.push_back(this);
  return true;
}

}  // namespace yarvo::playcore
