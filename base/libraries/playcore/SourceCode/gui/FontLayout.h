// The sprite layout that a font and a single font set share: one sprite per code unit, reused
// from those already laid out or made and registered with the container, line ends starting a
// new line. Private to the GUI.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "Saturate.h"
#include "kernel/SmartPointer.h"
#include "kernel/UnicodeString.h"
#include "playcore/Sprite.h"
#include "playcore/WinContainer.h"
#include "playcore/WinCoordinates.h"

namespace yarvo::playcore::fontlayout {

struct st_Glyphs {
  std::function<cl_WinTexture*(int)> m_Texture;                // null where nothing covers the code
  std::function<cl_SmartPointer<cl_Sprite>(int)> m_Character;  // a new sprite, or null
  bool m_LineBreakKeepsSize = false;  // a line-end sprite keeps its size instead of taking 0 × 0
};

inline void LayOut(kernel::cl_UnicodeString const& text, std::vector<i_2DObject*> const& present,
                   cl_WinContainer& container, int lineSpace, int charSpace,
                   st_Glyphs const& glyphs, cl_WinCoordinates& extent) {
  int x = 0, y = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    int const code = text[i];
    cl_SmartPointer<i_2DObject> sprite;
    if (i < static_cast<int>(present.size())) {
      sprite = present[static_cast<std::size_t>(i)];
      sprite->SetBackgroundTextureMode(EN_TEXTUREMODE_TEXTURESIZE);
      sprite->SetBackgroundTexture(glyphs.m_Texture(code), false);
    } else {
      cl_SmartPointer<cl_Sprite> made = glyphs.m_Character(code);
      if (!made) continue;
      container.Register(*made, 1, true);
      sprite = made.Get();
    }
    if (code == 13 || code == 10) {
      x = 0;
      if (cl_WinTexture* feed = glyphs.m_Texture(13))
        y = ClampToInt(int64_t{y} + feed->GetCoordinates().GetHeight() + lineSpace);
      int const size = glyphs.m_LineBreakKeepsSize ? -1 : 0;
      sprite->SetPosition(0, y, size, size);
      sprite->Hide();
      continue;
    }
    sprite->SetPosition(x, y, -1, -1);
    cl_WinCoordinates const& at = sprite->GetPosition();
    // Spaces and sizes from scripts and font files may lie anywhere in int: sums end at its limits.
    x = ClampToInt(int64_t{x} + at.GetWidth() + charSpace);
    sprite->Show();
    extent.SetWidth(std::max(extent.GetWidth(), SaturatedAdd(at.GetX(), at.GetWidth())));
    extent.SetHeight(std::max(extent.GetHeight(), SaturatedAdd(at.GetY(), at.GetHeight())));
  }
}

}  // namespace yarvo::playcore::fontlayout
