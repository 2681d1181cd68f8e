/*
 * Describes a rectangle within a texture set and supplies its mapping coordinates, either as
 * stored by the caller or computed as fractions of the set's size.
 */
#include "playcore/WinTexture.h"

#include "playcore/TextureManager.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinTexture, cl_Root, 0)

void cl_WinTexture::InitMembers() {
  m_TextureSetID = -1;
  m_Left = m_Top = m_Right = m_Bottom = 0.0f;
}

void cl_WinTexture::SetMappingCoordinates(float left, float top, float right, float bottom) {
  m_Left = left;
  m_Top = top;
  m_Right = right;
  m_Bottom = bottom;
}

void cl_WinTexture::GetMappingCoordinates(float& left, float& top, float& right,
                                          float& bottom) const {
  left = m_Left;
  top = m_Top;
  right = m_Right;
  bottom = m_Bottom;
}

void cl_WinTexture::GetMappingCoordinates(float& left, float& top, float& right, float& bottom,
                                          cl_WinCoordinates const& offset) const {
  // Pixels become fractions of the set: in a set of 256 by 128, an area at 64, 32 sized 32 by 16
  // gives 0.25, 0.25, 0.375 and 0.375. An unknown or empty set gives four zeros instead of a
  // division by zero.
  int setWidth = 0, setHeight = 0;
  if (!cl_TextureManager::GetInstance()->GetTextureSetSize(m_TextureSetID, setWidth, setHeight) ||
      setWidth <= 0 || setHeight <= 0) {
    left = top = right = bottom = 0.0f;
    return;
  }
  cl_WinCoordinates const area = m_Coordinates + offset;
  float const width = static_cast<float>(setWidth);
  float const height = static_cast<float>(setHeight);
  left = static_cast<float>(area.GetX()) / width;
  top = static_cast<float>(area.GetY()) / height;
  right = static_cast<float>(area.GetWidth()) / width + left;
  bottom = static_cast<float>(area.GetHeight()) / height + top;
}

void cl_WinTexture::SetFilename(char const* name) {
  // A null name keeps the old one.
  if (name) m_Filename = name;
}

bool cl_WinTexture::operator==(cl_WinTexture const& other) const {
  // Stored mapping coordinates and file name do not count for equality.
  return m_TextureSetID == other.m_TextureSetID && m_Coordinates == other.m_Coordinates;
}

}  // namespace yarvo::playcore
