/*
 * Maps picture names to rectangles on shared texture sheets and hands out cl_WinTexture objects
 * for them. Init can fill m_Sets and m_Textures from the set file; GetTexture then looks a name up
 * and, when it is absent, loads the picture from its own file and lists it as a further set.
 * Entries and textures name their sheet by index into m_Sets, so sets are appended and their
 * records stay even when the renderer's texture is dropped. GetTexture raises a set's count and
 * RemoveTexture lowers it, so a texture is given back once.
 */
#include "playcore/TextureManager.h"

#include <cstring>
#include <string_view>

#include "drawcore/Renderer3D.h"
#include "os/ByteOrder.h"
#include "playcore/TextureResource.h"
#include "playcore/WinConstants.h"
#include "services/FileSystem.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

namespace yarvo::playcore {

cl_TextureManager* cl_TextureManager::ms_pInstance = nullptr;

namespace {

namespace os = platform::os;

// Fixed parts of the set file's records: a set holds two lengths, width and height; an entry
// its name length and nine 4-byte fields.
constexpr std::size_t kSetRecordFixedBytes = 16;
constexpr std::size_t kEntryRecordFixedBytes = 40;

// Reads the set file front to back; every read checks the bytes left first.
class cl_SetFileReader {
 public:
  cl_SetFileReader(unsigned char const* data, std::size_t size) : m_pData(data), m_Left(size) {}

  // Fails without moving when fewer than four bytes are left, so value keeps what the caller put
  // there.
  bool Int(int32_t& value) {
    if (m_Left < 4) return false;
    value = static_cast<int32_t>(os::GetLE32(m_pData));
    Skip(4);
    return true;
  }
  bool Float(float& value) {
    int32_t bits = 0;
    if (!Int(bits)) return false;
    // The four bytes are copied as they are, so the float keeps its exact bit pattern; a cast of
    // the integer would convert its value instead.
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  // A length-prefixed text; a zero byte inside ends it.
  bool Text(std::string& text) {
    int32_t length = 0;
    // The length is checked for a negative value before the cast, which would turn -1 into a huge
    // size. A failed check here leaves the reader just behind the length field, and the error
    // offset points there.
    if (!Int(length) || length < 0 || static_cast<std::size_t>(length) > m_Left) return false;
    std::string_view bytes(reinterpret_cast<char const*>(m_pData),
                           static_cast<std::size_t>(length));
    text.assign(bytes.substr(0, bytes.find('\0')));
    // Moves past the full stored length, even when a zero byte made the text shorter; otherwise
    // the next field would be read from the middle of this one.
    Skip(static_cast<std::size_t>(length));
    return true;
  }
  // Whether `count` records of at least `recordBytes` each can still follow.
  bool Holds(int32_t count, std::size_t recordBytes) const {
    // Divides instead of multiplying, so a huge count cannot overflow. With 100 bytes left and
    // records of 40, two can follow and three are refused. A count of zero or less passes, and the
    // caller's loop then runs no times.
    return count <= 0 || static_cast<std::size_t>(count) <= m_Left / recordBytes;
  }
  std::size_t Offset(std::size_t size) const { return size - m_Left; }

 private:
  void Skip(std::size_t count) {
    m_pData += count;
    m_Left -= count;
  }

  unsigned char const* m_pData;
  std::size_t m_Left;
};

}  // namespace

cl_TextureManager* cl_TextureManager::GetInstance() {
  if (!ms_pInstance) ms_pInstance = new cl_TextureManager();
  return ms_pInstance;
}

void cl_TextureManager::ReleaseInstance() {
  delete ms_pInstance;
  ms_pInstance = nullptr;
}

bool cl_TextureManager::Init(bool useTextureSets) {
  return useTextureSets ? BuildTextureMap() : true;
}

// Takes the whole file or nothing: records gather in newSets and newEntries, and the caller's
// containers are touched after the last read has succeeded. On failure error names the problem and
// the byte reached. Bytes behind the last entry are not looked at.
bool cl_TextureManager::ParseSetFile(unsigned char const* data, std::size_t size,
                                     std::vector<st_TextureSet>& sets, TextureMap& entries,
                                     std::string& error) {
  cl_SetFileReader reader(data, size);
  std::vector<st_TextureSet> newSets;
  TextureMap newEntries;
  auto fail = [&](char const* what) {
    error = std::string(what) + " at byte " + std::to_string(reader.Offset(size));
    return false;
  };

  int32_t setCount = 0;
  if (!reader.Int(setCount)) return fail("no set count");
  if (!reader.Holds(setCount, kSetRecordFixedBytes)) return fail("more sets than bytes");
  // Reserving is reasonable here because Holds has already tied the count to the bytes present.
  if (setCount > 0) newSets.reserve(static_cast<std::size_t>(setCount));
  for (int32_t i = 0; i < setCount; ++i) {
    std::string name, file;
    int32_t width = 0, height = 0;
    if (!reader.Text(name) || !reader.Text(file)) return fail("a set name runs past the end");
    if (!reader.Int(width) || !reader.Int(height)) return fail("a set record is cut");
    if (width < 1 || height < 1 || width > ms_MaxSetSheetSize || height > ms_MaxSetSheetSize) {
      return fail("a sheet size out of range");
    }
    st_TextureSet& set = newSets.emplace_back();
    set.m_Name = name.c_str();
    // The file stores the sheet's name without its folder; GetTextureSet later passes this full
    // path to the renderer.
    set.m_File = ("hud/" + file).c_str();
    set.m_Width = width;
    set.m_Height = height;
  }

  int32_t entryCount = 0;
  if (!reader.Int(entryCount)) return fail("no entry count");
  if (!reader.Holds(entryCount, kEntryRecordFixedBytes)) return fail("more entries than bytes");
  for (int32_t i = 0; i < entryCount; ++i) {
    std::string name;
    st_TextureEntry entry;
    if (!reader.Text(name)) return fail("an entry name runs past the end");
    if (!reader.Int(entry.m_SetIndex) || !reader.Int(entry.m_X) || !reader.Int(entry.m_Y) ||
        !reader.Int(entry.m_Width) || !reader.Int(entry.m_Height) || !reader.Float(entry.m_Left) ||
        !reader.Float(entry.m_Top) || !reader.Float(entry.m_Right) ||
        !reader.Float(entry.m_Bottom)) {
      return fail("an entry record is cut");
    }
    // A later entry of the same name replaces the earlier one.
    newEntries.insert_or_assign(kernel::LowerAscii(std::move(name)), entry);
  }

  // A file's set indices count its own sets; sets already listed (single pictures, an earlier
  // read) come first, so each index moves past them. One naming a set the file lacks stays
  // unusable instead of landing on someone else's sheet.
  int32_t const firstSet = static_cast<int32_t>(sets.size());
  int32_t const fileSets = static_cast<int32_t>(newSets.size());
  for (auto& [name, entry] : newEntries) {
    // With two sets already listed and three in the file, index 1 becomes 3, while index 3 becomes
    // -1, which GetTexture refuses.
    entry.m_SetIndex =
        entry.m_SetIndex >= 0 && entry.m_SetIndex < fileSets ? firstSet + entry.m_SetIndex : -1;
  }
  sets.insert(sets.end(), std::make_move_iterator(newSets.begin()),
              std::make_move_iterator(newSets.end()));
  // A name already in the map now points to the new file's rectangle. The older set stays in the
  // list, so textures handed out earlier keep a valid index.
  for (auto& [name, entry] : newEntries) entries.insert_or_assign(name, entry);
  return true;
}

// Writes the layout ParseSetFile reads, field for field, so a change to one needs the same change
// in the other. File names go in without "hud/", which the reader puts in front. Negative numbers
// keep their bits: a set index of -1 is written as four FF bytes and read back as -1.
std::vector<unsigned char> cl_TextureManager::WriteSetFile(
    std::vector<st_SetFileSet> const& sets, std::vector<st_SetFileEntry> const& entries) {
  std::vector<unsigned char> out;
  auto text = [&out](std::string const& value) {
    os::AppendLE32(out, static_cast<uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  };
  auto real = [&out](float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    os::AppendLE32(out, bits);
  };
  os::AppendLE32(out, static_cast<uint32_t>(sets.size()));
  for (st_SetFileSet const& set : sets) {
    text(set.m_Name);
    text(set.m_File);
    os::AppendLE32(out, static_cast<uint32_t>(set.m_Width));
    os::AppendLE32(out, static_cast<uint32_t>(set.m_Height));
  }
  os::AppendLE32(out, static_cast<uint32_t>(entries.size()));
  for (st_SetFileEntry const& record : entries) {
    st_TextureEntry const& entry = record.m_Entry;
    text(record.m_Name);
    for (int32_t value : {entry.m_SetIndex, entry.m_X, entry.m_Y, entry.m_Width, entry.m_Height}) {
      os::AppendLE32(out, static_cast<uint32_t>(value));
    }
    for (float value : {entry.m_Left, entry.m_Top, entry.m_Right, entry.m_Bottom}) real(value);
  }
  return out;
}

bool cl_TextureManager::BuildTextureMap() {
  std::string const path = std::string(cl_WinConstants::TEXTURESET_PATH) + ms_SetFileName;
  std::vector<unsigned char> bytes;
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  // When the file is missing or refused, the sets and entries listed before stay as they were.
  if (!services::cl_FileSystem::GetInstance()->ReadFile(path.c_str(), bytes)) {
    log->LogError("@GUI!!!TextureManager::BuildTextureMap Error -> sets.dat not found!!!");
    return false;
  }
  std::string error;
  if (!ParseSetFile(bytes.data(), bytes.size(), m_Sets, m_Textures, error)) {
    log->LogError("@GUI TextureManager::BuildTextureMap: %s refused whole: %s", path.c_str(),
                  error.c_str());
    return false;
  }
  return true;
}

// Gives the first side in the list that holds the picture: 17 gives 64, 64 gives 64, and a side
// beyond the largest sheet gives 0, which the caller treats as too big.
int cl_TextureManager::SingleSheetSize(int pictureSide) {
  for (int side : {1, 4, 16, 64, 256, 1024, ms_MaxSingleSheetSize}) {
    if (side >= pictureSide) return side;
  }
  return 0;
}

// Loads a picture from its own file, copies it to a sheet and lists both set and entry, so the
// next request for the name is found by FindEntry. Null means that nothing was listed. The image
// belongs to the resource, which the smart pointer holds until this method returns.
cl_TextureManager::st_TextureEntry const* cl_TextureManager::LoadSingleFile(char const* name) {
  cl_SmartPointer<services::i_Resource> resource =
      services::cl_ResourceManager::GetInstance()->CreateResource(cl_TextureResource::ms_ClassName,
                                                                  name, false);
  auto* texture = yarvo::DynamicCast<cl_TextureResource>(resource.Get());
  drawcore::cl_Image const* image = texture ? texture->GetImage() : nullptr;
  // The division drops odd bits, so depths of 32 to 39 pass and 24 does not. The copy below takes
  // one 32-bit value a pixel.
  if (!image || image->GetBitsPerPixel() / 8 * 8 != 32) return nullptr;

  int const width = static_cast<int>(image->GetWidth());
  int const height = static_cast<int>(image->GetHeight());
  int const sheetWidth = SingleSheetSize(width);
  int const sheetHeight = SingleSheetSize(height);
  if (sheetWidth == 0 || sheetHeight == 0) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@GUI TextureManager: \"%s\" is %d x %d pixels, more than a sheet of %d holds", name, width,
        height, ms_MaxSingleSheetSize);
    return nullptr;
  }

  // The picture in the sheet's upper left corner, R, G, B, A a pixel; the rest stays clear.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(sheetWidth) * sheetHeight * 4, 0);
  unsigned int const* source = image->GetPixelBuffer();
  for (int y = 0; y < height; ++y) {
    unsigned char* row = pixels.data() + static_cast<std::size_t>(y) * sheetWidth * 4;
    for (int x = 0; x < width; ++x) {
      // Source rows are as wide as the picture, sheet rows as wide as the sheet. For a 100 x 50
      // picture on a 256 x 64 sheet, pixel (3, 2) goes from source index 203 to byte 2060. PutLE32
      // fixes the byte order whatever the machine's own.
      os::PutLE32(row + static_cast<std::size_t>(x) * 4,
                  source[static_cast<std::size_t>(y) * width + x]);
    }
  }

  st_TextureSet set;
  set.m_Name = "Run";
  set.m_File = name;
  set.m_Width = sheetWidth;
  set.m_Height = sheetHeight;
  // Without a renderer the set is still listed, with no texture; GetTextureSet then tries to load
  // it from m_File.
  if (drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance()) {
    set.m_spTexture = renderer->CreateTexture(sheetWidth, sheetHeight, 2, pixels.data(),
                                              static_cast<int>(pixels.size()));
  }
  m_Sets.push_back(std::move(set));

  st_TextureEntry entry;
  // Read after the push, so that it is the index of the set just added.
  entry.m_SetIndex = static_cast<int32_t>(m_Sets.size()) - 1;
  entry.m_Width = width;
  entry.m_Height = height;
  entry.m_Right = 1.0f;
  entry.m_Bottom = 1.0f;
  return &m_Textures.insert_or_assign(kernel::LowerAscii(name), entry).first->second;
}

// Each call makes a new cl_WinTexture, even for a name asked for before. Null comes back for a
// null name, a picture that cannot be loaded and an entry whose set index is unusable.
cl_SmartPointer<cl_WinTexture> cl_TextureManager::GetTexture(char const* name) {
  if (!name) return nullptr;
  st_TextureEntry const* entry = FindEntry(name);
  if (!entry) {
    // Font pages are never loaded as files of their own.
    if (std::strstr(name, "font")) return nullptr;
    entry = LoadSingleFile(name);
    if (!entry) return nullptr;
  }
  if (entry->m_SetIndex < 0 || entry->m_SetIndex >= GetTextureSetCount()) return nullptr;

  cl_SmartPointer<cl_WinTexture> texture = new cl_WinTexture();
  texture->SetCoordinates(entry->m_X, entry->m_Y, entry->m_Width, entry->m_Height);
  texture->SetMappingCoordinates(entry->m_Left, entry->m_Top, entry->m_Right, entry->m_Bottom);
  texture->SetTextureSetID(entry->m_SetIndex);
  texture->SetFilename(name);
  // Counted after the last way to fail, so a null result leaves no count behind.
  ++m_Sets[static_cast<std::size_t>(entry->m_SetIndex)].m_RefCount;
  return texture;
}

// Lowers the set's count and leaves the sheet loaded; FreeTextureSet and FreeTextureSets drop
// sheets.
bool cl_TextureManager::RemoveTexture(cl_WinTexture& texture) {
  int const index = texture.GetTextureSetID();
  if (index < 0 || index >= GetTextureSetCount()) return false;
  --m_Sets[static_cast<std::size_t>(index)].m_RefCount;
  return true;
}

drawcore::i_Texture* cl_TextureManager::GetTextureSet(int setIndex) {
  if (setIndex < 0 || setIndex >= GetTextureSetCount()) return nullptr;
  st_TextureSet& set = m_Sets[static_cast<std::size_t>(setIndex)];
  // Loads on first use. After a failed load the pointer is still null, so the next call tries
  // again. The set keeps ownership of the texture returned.
  if (!set.m_spTexture) {
    if (drawcore::i_Renderer3D* renderer = drawcore::i_Renderer3D::GetInstance()) {
      set.m_spTexture = renderer->LoadTexture(set.m_File.GetBuffer(), false);
    }
  }
  return set.m_spTexture.Get();
}

bool cl_TextureManager::GetTextureSetSize(int setIndex, int& width, int& height) const {
  st_TextureSet const* set = GetSetRecord(setIndex);
  if (!set) return false;
  width = set->m_Width;
  height = set->m_Height;
  return true;
}

// A set still in use is logged but released all the same. Its record and index stay, and
// GetTextureSet loads the sheet again from m_File when it is next asked for.
void cl_TextureManager::ReleaseSetTexture(st_TextureSet& set) {
  if (set.m_RefCount > 0) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@GUI RemoveTextureSet: TextureSet Refcount > 0 at %s", set.m_File.GetBuffer());
  }
  set.m_spTexture = nullptr;
}

// Several sets may share a name, and each match is released: "Run" covers the pictures loaded by
// LoadSingleFile. The result is true even when no set matched.
bool cl_TextureManager::FreeTextureSet(char const* setName) {
  if (!setName) return false;
  for (st_TextureSet& set : m_Sets) {
    if (kernel::EqualsNoCase(set.m_Name.GetBuffer(), setName)) ReleaseSetTexture(set);
  }
  return true;
}

bool cl_TextureManager::FreeTextureSets() {
  for (st_TextureSet& set : m_Sets) ReleaseSetTexture(set);
  return true;
}

cl_TextureManager::st_TextureSet const* cl_TextureManager::GetSetRecord(int setIndex) const {
  if (setIndex < 0 || setIndex >= GetTextureSetCount()) return nullptr;
  return &m_Sets[static_cast<std::size_t>(setIndex)];
}

cl_TextureManager::st_TextureEntry const* cl_TextureManager::FindEntry(char const* name) const {
  if (!name) return nullptr;
  // The member buffer is reused to spare an allocation on each lookup. It is written even though
  // the method is const, so lookups must not overlap. The folding has to match the LowerAscii used
  // when entries are stored.
  m_FoldedName.assign(name);
  for (char& c : m_FoldedName) c = kernel::AsciiLower(c);
  auto found = m_Textures.find(m_FoldedName);
  return found == m_Textures.end() ? nullptr : &found->second;
}

}  // namespace yarvo::playcore
