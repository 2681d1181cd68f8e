/*
 * Keeps what a parsed text carries besides its characters (font, alignment, margins, background,
 * colours, emotes, fade-out time), stores it in save records and applies the label part to a
 * window label. Save and Load run through the fields in the same order, so a change to one needs
 * the same change to the other and a higher class version. FormatTextLabel changes only what the
 * text set: unset alignment and margins hold the keep values, an unset font or background is
 * empty.
 */
#include "orvelgameobjects/OrvelTextObject.h"

#include "kernel/SerializeStream.h"
#include "playcore/WinConstants.h"
#include "playcore/WinLabel.h"
#include "playcore/WinTexture.h"
#include "playcore/WindowManager.h"

namespace yarvo::orvelgameobjects {

// Version 1 added the formatting, the fade-out time and the emotes behind the text system's fields.
YARVO_IMPLEMENT_CLASS(cl_OrvelTextObject, playcore::i_TextObject, 1)

namespace {

// The least bytes of one colour entry (position, three shorts, alpha) and one emote (time, an
// empty string's length word): the bounds for the counts read.
constexpr int kColorEntryBytes = 4 + 3 * 2 + 4;
constexpr int kEmotionEntryBytes = 4 + 4;

}  // namespace

bool cl_OrvelTextObject::Save(kernel::cl_SerializeStream& stream) {
  if (!i_TextObject::Save(stream)) return false;
  stream << m_Font << m_iAlignment << m_iLeftMargin << m_iRightMargin << m_iBackgroundNumber
         << m_Background << m_bBackgroundScaled << static_cast<int>(m_Colors.size());
  for (st_TextColor const& entry : m_Colors) {
    // Red, green and blue take two bytes apiece but alpha takes four. Load reads the same widths,
    // and kColorEntryBytes counts on them: 4 + 6 + 4 = 14.
    stream << entry.m_Position << static_cast<short>(entry.m_Color.GetRed())
           << static_cast<short>(entry.m_Color.GetGreen())
           << static_cast<short>(entry.m_Color.GetBlue())
           << static_cast<int>(entry.m_Color.GetAlpha());
  }
  stream << m_fDirectTextFadeoutTime << m_bFadeoutTimeGiven << static_cast<int>(m_Emotions.size());
  for (st_Emotions const& emotion : m_Emotions) stream << emotion.m_Time << emotion.m_Name;
  return true;
}

bool cl_OrvelTextObject::Load(kernel::cl_SerializeStream& stream) {
  if (!i_TextObject::Load(stream)) return false;
  // Version 0 records end with the text system's fields: no formatting, no emotes.
  if (stream.GetClassVersion(m_cs) < 1) return true;
  // The record is read into locals first, so one refused for a bad count leaves these members as
  // they were; the text system's fields are already loaded by then.
  kernel::cl_String font, background;
  int alignment = kKeepAlignment, left = kKeepMargin, right = kKeepMargin, number = 0,
      colorCount = 0;
  bool scaled = false;
  stream >> font >> alignment >> left >> right >> number >> background >> scaled >> colorCount;
  // Tested before the reserve, so a damaged count cannot ask for a huge block: with 30 bytes left,
  // 30 / 14 allows 2 entries at most.
  if (colorCount < 0 || colorCount > stream.BytesLeft() / kColorEntryBytes) return false;
  std::vector<st_TextColor> colors;
  colors.reserve(static_cast<std::size_t>(colorCount));
  for (int i = 0; i < colorCount; ++i) {
    int position = 0, alpha = 0;
    short red = 0, green = 0, blue = 0;
    stream >> position >> red >> green >> blue >> alpha;
    colors.push_back(
        {position, playcore::cl_WinColor(red, green, blue, static_cast<short>(alpha))});
  }
  float fadeout = 0.0f;
  bool given = false;
  int emotionCount = 0;
  stream >> fadeout >> given >> emotionCount;
  if (emotionCount < 0 || emotionCount > stream.BytesLeft() / kEmotionEntryBytes) return false;
  std::vector<st_Emotions> emotions;
  emotions.reserve(static_cast<std::size_t>(emotionCount));
  for (int i = 0; i < emotionCount; ++i) {
    st_Emotions emotion;
    stream >> emotion.m_Time >> emotion.m_Name;
    emotions.push_back(std::move(emotion));
  }
  m_Font = font;
  m_iAlignment = alignment;
  m_iLeftMargin = left;
  m_iRightMargin = right;
  m_iBackgroundNumber = number;
  m_Background = background;
  m_bBackgroundScaled = scaled;
  for (st_TextColor& entry : colors) m_Colors.push_back(std::move(entry));
  m_fDirectTextFadeoutTime = fadeout;
  m_bFadeoutTimeGiven = given;
  for (st_Emotions& emotion : emotions) m_Emotions.push_back(std::move(emotion));
  return true;
}

bool cl_OrvelTextObject::FormatTextLabel(playcore::cl_WinLabel& label) {
  if (!m_Font.IsEmpty()) label.SetFont(m_Font);
  if (m_iAlignment != kKeepAlignment) label.SetHorizontalAlignment(m_iAlignment);
  int top = 0, bottom = 0, left = 0, right = 0;
  // SetMargin takes four sides at once, so the current ones are fetched first and top and bottom
  // go back unchanged.
  label.GetMargin(top, bottom, left, right);
  if (m_iLeftMargin != kKeepMargin) left = m_iLeftMargin;
  if (m_iRightMargin != kKeepMargin) right = m_iRightMargin;
  label.SetMargin(top, bottom, left, right);
  for (st_TextColor const& entry : m_Colors) label.SetFontColor(entry.m_Position, entry.m_Color);
  if (m_Background.IsEmpty()) return true;

  auto setBackground = [&](playcore::EN_2DC_TEXTUREMODE mode) {
    return label.SetBackgroundTexture(
        m_Background, mode, playcore::cl_WinConstants::DEFAULT_COLOR_KEY,
        playcore::cl_WinConstants::NEIGHBOUR_ALPHA,
        playcore::cl_WinConstants::DEFAULT_NO_DELIMITER_COLOR, 0, 0, 0, 0, 0, false);
  };
  // The number selects the sizing: -1 takes the texture-size mode, 0 the keep mode with the
  // label's size untouched, and another value is the wanted width.
  if (m_iBackgroundNumber == -1) {
    setBackground(playcore::EN_TEXTUREMODE_TEXTURESIZE);
    label.SetResizeAtChange(false);
  } else if (m_iBackgroundNumber == 0) {
    setBackground(playcore::EN_TEXTUREMODE_KEEP);
  } else if (setBackground(playcore::EN_TEXTUREMODE_KEEP)) {
    // Scaling comes before the height is worked out, so the height follows the scaled width: width
    // 300 with a picture of 200 x 50 gives 300 * 50 / 200 = 75.
    int width = m_iBackgroundNumber;
    playcore::cl_WindowManager* windows = playcore::cl_WindowManager::PeekInstance();
    if (m_bBackgroundScaled && windows) width = windows->ScaleX(width);
    // The texture exists only after setBackground succeeded, and the width test keeps the division
    // below from dividing by zero.
    playcore::cl_WinTexture* texture = label.GetBackgroundTexture();
    if (texture && texture->GetCoordinates().GetWidth() != 0) {
      playcore::cl_WinCoordinates const& picture = texture->GetCoordinates();
      // The picture's proportions, cut toward zero.
      int const height =
          static_cast<int>(static_cast<float>(width) * static_cast<float>(picture.GetHeight()) /
                           static_cast<float>(picture.GetWidth()));
      label.SetSize(width, height);
    }
    label.SetResizeAtChange(false);
  }
  label.SetAlpha(255, false);
  return true;
}

}  // namespace yarvo::orvelgameobjects
