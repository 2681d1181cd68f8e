// The one object that knows the GUI's texture sets and hands out texture handles by name. Most
// pictures are packed into the sheets that "textures/hud/Sets.dat" lists; a picture the file
// does not name is loaded from a file of its own and becomes a set of one picture ("Run").
// Names compare without regard to case. The window manager makes it (Init) and releases it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "drawcore/Texture.h"
#include "kernel/Ascii.h"
#include "kernel/Root.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/WinTexture.h"

namespace yarvo::playcore {

class cl_TextureManager : public cl_Root {
 public:
  // One texture sheet.
  struct st_TextureSet {
    kernel::cl_String m_Name;  // from the set file; "Run" for a single file
    kernel::cl_String m_File;  // "hud/<file>" for a sheet, the requested name for a single file
    cl_SmartPointer<drawcore::i_Texture> m_spTexture;  // made when first needed
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefCount = 0;  // handles given out for its pictures and not yet returned
  };

  // One named picture: its set and its rectangle there.
  struct st_TextureEntry {
    int32_t m_SetIndex = -1;
    int32_t m_X = 0;
    int32_t m_Y = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_Right = 0.0f;
    float m_Bottom = 0.0f;
  };

  // Transparent, so that a look-up by a C string makes no std::string.
  struct st_NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
      return kernel::CompareNoCase(a, b) < 0;
    }
  };
  // Keyed by the name folded to lower case (kernel/Ascii.h), so that a look-up folds the asked
  // name once and then compares plain bytes: the order is that of a case-blind comparison.
  using TextureMap = std::map<std::string, st_TextureEntry>;

  // The largest sheet a single file may get; a larger picture is refused.
  static constexpr int ms_MaxSingleSheetSize = 4096;
  // Sheet sizes a set file may name (the renderer's texture limit).
  static constexpr int ms_MaxSetSheetSize = 8192;
  static constexpr char const* ms_SetFileName = "Sets.dat";

  static cl_TextureManager* GetInstance();
  static void ReleaseInstance();

  char const* NameOfClass() const override { return "cl_TextureManager"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // With false reads nothing (every texture is then a single file) and gives true; with true
  // gives the result of reading the set file.
  bool Init(bool useTextureSets);
  void DeInit() {}

  // A new handle for the named picture, counted on its set; empty for a null name, a name the
  // sets do not know holding "font", a file that is no 32-bit picture or an entry whose set does
  // not exist.
  cl_SmartPointer<cl_WinTexture> GetTexture(char const* name);
  // Lowers the handle's set's count; false when the handle names no set.
  bool RemoveTexture(cl_WinTexture& texture);

  // The set's render texture, made on first use; null for an unknown index or when the renderer
  // cannot make it. The caller holds no reference.
  drawcore::i_Texture* GetTextureSet(int setIndex);
  bool GetTextureSetSize(int setIndex, int& width, int& height) const;
  // Releases the render textures of every set of that name (case-blind); they are made again
  // when next needed. False only for a null name.
  bool FreeTextureSet(char const* setName);
  bool FreeTextureSets();

  // Sheet side for a single picture's side: the smallest of 1, 4, 16, 64, 256, 1024 and 4096
  // that holds it; 0 when none does.
  static int SingleSheetSize(int pictureSide);

  // A set and an entry as the set file stores them (sheet files relative to "hud/").
  struct st_SetFileSet {
    std::string m_Name;
    std::string m_File;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
  };
  struct st_SetFileEntry {
    std::string m_Name;
    st_TextureEntry m_Entry;
  };
  // The set file's bytes: little-endian 32-bit counts, lengths and fields, names without a
  // terminator, sets first, then entries.
  static std::vector<unsigned char> WriteSetFile(std::vector<st_SetFileSet> const& sets,
                                                 std::vector<st_SetFileEntry> const& entries);
  // Reads a set file's bytes into `sets` and `entries`, all or nothing: counts, lengths and sheet
  // sizes are checked against the bytes left before anything is made. False with `error` set
  // for a cut or lying file.
  static bool ParseSetFile(unsigned char const* data, std::size_t size,
                           std::vector<st_TextureSet>& sets, TextureMap& entries,
                           std::string& error);

  int GetTextureSetCount() const { return static_cast<int>(m_Sets.size()); }
  st_TextureSet const* GetSetRecord(int setIndex) const;
  st_TextureEntry const* FindEntry(char const* name) const;

 protected:
  cl_TextureManager() = default;
  ~cl_TextureManager() override = default;

  // Reads "textures/hud/Sets.dat"; true when it was there and whole.
  bool BuildTextureMap();

 private:
  // Loads a picture not named by the sets as a set of its own; null when it cannot be used.
  st_TextureEntry const* LoadSingleFile(char const* name);
  void ReleaseSetTexture(st_TextureSet& set);

  TextureMap m_Textures;
  mutable std::string m_FoldedName;  // the look-up key, kept to spare an allocation per look-up
  std::vector<st_TextureSet> m_Sets;

  static cl_TextureManager* ms_pInstance;
};

}  // namespace yarvo::playcore
