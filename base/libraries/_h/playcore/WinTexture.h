// The handle of one named GUI picture: its texture set and pixel rectangle there. The texture
// manager makes one for every request; elements, border parts and fonts hold it by counted
// reference and give it back through cl_TextureManager::RemoveTexture when they drop it.
#pragma once

#include <cstdint>

#include "kernel/RootRef.h"
#include "kernel/String.h"
#include "playcore/WinCoordinates.h"

namespace yarvo::playcore {

class cl_WinTexture : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_WinTexture() = default;
  ~cl_WinTexture() override = default;

  char const* NameOfClass() const override { return "cl_WinTexture"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  void SetTextureSetID(int id) { m_TextureSetID = id; }
  int GetTextureSetID() const { return m_TextureSetID; }

  // A width or height of -1 keeps the current value.
  void SetCoordinates(int x, int y, int width, int height) {
    m_Coordinates.SetScreenCoordinates(x, y, width, height);
  }
  cl_WinCoordinates const& GetCoordinates() const { return m_Coordinates; }

  void SetMappingCoordinates(float left, float top, float right, float bottom);
  // The stored values.
  void GetMappingCoordinates(float& left, float& top, float& right, float& bottom) const;
  // The picture's rectangle plus `offset` (a clip adjustment, field by field) over the size of
  // its texture set: what the 2D layer draws with, whatever the stored values say. A handle
  // whose set the manager does not know gives zeros.
  void GetMappingCoordinates(float& left, float& top, float& right, float& bottom,
                             cl_WinCoordinates const& offset) const;

  // A null name is ignored.
  void SetFilename(char const* name);
  kernel::cl_String const& GetFilename() const { return m_Filename; }

  void Refresh() {}

  // Same set and same rectangle; names and stored mapping coordinates do not count.
  bool operator==(cl_WinTexture const& other) const;
  bool operator!=(cl_WinTexture const& other) const { return !(*this == other); }
  using cl_Root::operator==;
  using cl_Root::operator!=;

 protected:
  // Handles are shared by counting references, never copied.
  cl_WinTexture(cl_WinTexture const&) = delete;
  cl_WinTexture& operator=(cl_WinTexture const&) = delete;

  void InitMembers();

 private:
  cl_WinCoordinates m_Coordinates;
  int32_t m_TextureSetID = -1;
  float m_Left = 0.0f;
  float m_Top = 0.0f;
  float m_Right = 0.0f;
  float m_Bottom = 0.0f;
  kernel::cl_String m_Filename;
};

}  // namespace yarvo::playcore
