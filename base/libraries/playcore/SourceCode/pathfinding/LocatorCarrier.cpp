/*
 * Loads named locators and height, material and outdoor collision maps from a CMF file, and builds
 * such files from text scene exports and bitmaps. InitByCMF reads the file, ParseCMF walks its
 * records into working copies and commits them only when all fit, and AddLocatorsFromCM2 then adds
 * locators from a companion file. The offline direction runs from ReadPathdata through CreateCMF
 * and ParseASE to WriteData. Locators read from each source pass through AddNamedLocator, which
 * lower-cases their names. The record layouts in ParseRecord and WriteData have to change
 * together.
 */
#include "playcore/LocatorCarrier.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "PathIO.h"
#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "playcore/PathTerrainTypeMap.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_LocatorCarrier, cl_Root, 0)

using pathio::cl_Cursor;
using pathio::Log;
using pathio::Str;
using services::cl_Vector3;

namespace {

// Size of the file header and of each record header alike, three 32-bit numbers. The file header
// holds this size, the version and the record count; a record header holds this size, the type and
// the payload size.
constexpr int32_t kHeaderSize = 12;
constexpr int32_t kVersion = 1;
// These numbers are stored in the files, so they must not be renumbered. WriteData produces only
// the first two types; heights and material are only read.
enum en_Record : int32_t {
  EN_RECORD_LOCATOR = 1,
  EN_RECORD_OUTDOOR = 2,
  EN_RECORD_HEIGHTS = 3,
  EN_RECORD_MATERIAL = 4
};
// Bytes of a locator record's payload besides its name: the length, position and quaternion.
constexpr int32_t kLocatorFixed = 4 + 12 + 16;
// A type-2 record's trailing scale is stored a hundred times too large.
constexpr float kOutdoorScaleFactor = 0.01f;
constexpr float kOutdoorDefaultScale = 0.5f;
constexpr float kMaterialDefaultScale = 12.5f;

services::cl_FileSystem& Files() { return *services::cl_FileSystem::GetInstance(); }

// The rotation a locator gets from its quaternion: the Euler angles of (0, 0, 1) turned by it,
// the heading mirrored into [0, 360).
cl_Vector3 RotationOf(services::cl_Quaternion const& q, bool mirrorHeading) {
  services::cl_Matrix3x4 matrix;
  q.GetRotation(matrix);
  cl_Vector3 direction(0.0f, 0.0f, 1.0f);
  direction.ApplyMatrix3x4NoTranslate(matrix);
  float ax = 0.0f, ay = 0.0f, az = 0.0f;
  direction.GetEulerAngles(ax, ay, az);
  // A heading of 90 becomes 270. The remainder turns the 360 that a heading of 0 would give back
  // into 0.
  if (mirrorHeading) ay = services::dm::Fmod(360.0f - ay, 360.0f);
  return {ax, ay, az};
}

void AddNamedLocator(cl_LocatorCarrier& carrier, std::string name, cl_Vector3 const& position,
                     cl_Vector3 const& rotation) {
  // The map key and the locator's own name both take the lower-case form, so names that differ
  // only in case meet in one entry and the later locator replaces the earlier.
  name = kernel::LowerAscii(std::move(name));
  cl_SmartPointer<cl_Position> locator = new (std::nothrow) cl_Position();
  if (!locator) return;
  locator->SetPosition(position);
  locator->SetRotation(rotation);
  locator->SetName(name.c_str());
  carrier.AddLocator(name.c_str(), locator);
}

// The cells of a raster record: width x height bytes (counted in 64 bits) that must fit what
// is left of the payload.
bool ReadCells(cl_Cursor& record, int32_t width, int32_t height, st_DataMap& map) {
  // Negative sizes must go before the casts, which would turn them into huge unsigned counts. The
  // product needs 64 bits: 70000 x 70000 is 4,900,000,000 and would wrap in 32. A zero width or
  // height passes and gives an empty map.
  if (width < 0 || height < 0) return false;
  uint64_t const cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (cells > record.Left()) return false;
  map.m_Width = width;
  map.m_Height = height;
  map.m_Data.assign(record.Here(), record.Here() + cells);
  record.Skip(static_cast<size_t>(cells));
  return true;
}

bool ReadVector(cl_Cursor& cursor, cl_Vector3& out) {
  return cursor.Float(out.x) && cursor.Float(out.y) && cursor.Float(out.z);
}

// One record's payload; false when it does not hold together.
bool ParseRecord(int32_t type, cl_Cursor record, float cellSize, cl_LocatorCarrier& out,
                 st_IndoorHeightMap& heights, st_DataMap& material, st_DataMap& outdoor,
                 float& maxHeight) {
  // The cursor is a copy, so reading here does not move the caller's. Each case reads into locals
  // and hands its result over only once the required fields are in; when a raster type occurs
  // twice, the last record wins.
  int32_t width = 0, height = 0;
  float scale = 0.0f;
  switch (type) {
    case EN_RECORD_LOCATOR: {
      int32_t length = 0;
      // The length field is already read, so its 4 bytes come off the fixed part. A 6-character
      // name needs 6 + 28 = 34 bytes still left: name, position and quaternion.
      if (!record.Int(length) || length < 0 ||
          static_cast<uint64_t>(length) + kLocatorFixed - 4 > record.Left())
        return false;
      // The name keeps its first 254 characters (and ends at a zero byte, as text does).
      size_t kept =
          std::min<size_t>(static_cast<size_t>(length), cl_LocatorCarrier::ms_MaxNameLength);
      auto const* text = reinterpret_cast<char const*>(record.Here());
      kept = static_cast<size_t>(std::find(text, text + kept, '\0') - text);
      std::string name(text, kept);
      // Skips the full stored length, not the shortened one, or the position would be read from
      // the middle of a long name.
      record.Skip(static_cast<size_t>(length));
      cl_Vector3 position;
      services::cl_Quaternion q;
      if (!ReadVector(record, position) || !record.Float(q.x) || !record.Float(q.y) ||
          !record.Float(q.z) || !record.Float(q.w))
        return false;
      AddNamedLocator(out, std::move(name), position, RotationOf(q, true));
      return true;
    }
    case EN_RECORD_OUTDOOR: {
      st_DataMap map;
      if (!record.Int(width) || !record.Int(height) || !ReadVector(record, map.m_Origin) ||
          !ReadCells(record, width, height, map))
        return false;
      // The trailing scale is optional. A stored 50 becomes 0.5; a payload that ends with the
      // cells gets the default instead.
      map.m_fScale = record.Float(scale) ? scale * kOutdoorScaleFactor : kOutdoorDefaultScale;
      outdoor = map;
      outdoor.m_Origin = map.m_Origin;
      return true;
    }
    case EN_RECORD_HEIGHTS: {
      st_IndoorHeightMap map;
      if (!record.Int(width) || !record.Int(height) || !ReadVector(record, map.m_Origin) ||
          !record.Float(map.m_fMinHeight) || !record.Float(map.m_fMaxHeight) ||
          !ReadCells(record, width, height, map))
        return false;
      // Without a trailing scale the map keeps the scale it was constructed with; this type has no
      // default of its own here.
      if (record.Float(scale)) map.m_fScale = scale;
      heights = map;
      heights.m_Origin = map.m_Origin;
      heights.m_fMinHeight = map.m_fMinHeight;
      heights.m_fMaxHeight = map.m_fMaxHeight;
      // Handed out separately because the carrier keeps the greatest height in a member of its own
      // as well as in the map.
      maxHeight = map.m_fMaxHeight;
      return true;
    }
    case EN_RECORD_MATERIAL: {
      st_DataMap map;
      cl_Vector3 centre;
      if (!record.Int(width) || !record.Int(height) || !ReadVector(record, centre) ||
          !ReadCells(record, width, height, map))
        return false;
      map.m_fScale = record.Float(scale) ? scale : kMaterialDefaultScale;
      // The corner is worked out with the caller's cell size, not the record's scale. With 40
      // cells of size 0.5 and a centre x of 100, the origin's x is 100 - 10 = 90; y is taken over
      // unchanged.
      material = map;
      // The record gives the centre; the origin is the corner of cell (0, 0).
      material.m_Origin = {centre.x - static_cast<float>(width) * cellSize * 0.5f, centre.y,
                           centre.z - static_cast<float>(height) * cellSize * 0.5f};
      return true;
    }
    default:
      return true;  // unknown records are skipped by their size
  }
}

}  // namespace

// ---- locators ----

cl_Position* cl_LocatorCarrier::GetLocator(char const* name) const {
  if (!name) return nullptr;
  auto found = m_Locators.find(name);
  return found == m_Locators.end() ? nullptr : found->second.Get();
}

void cl_LocatorCarrier::AddLocator(char const* name, cl_Position* position) {
  if (!name || !position) return;
  m_Locators[name] = position;
}

// Returns the number of locators. On an empty carrier the iterator is left untouched, so callers
// must look at the count before using it.
int cl_LocatorCarrier::GetAllLocators(iterator& first) const {
  if (!m_Locators.empty()) first = m_Locators.begin();
  return static_cast<int>(m_Locators.size());
}

bool cl_LocatorCarrier::CleanUp() {
  m_Locators.clear();
  return true;
}

// ---- reading ----

bool cl_LocatorCarrier::ParseCMF(unsigned char const* bytes, size_t size, char const* name,
                                 float cellSize, cl_LocatorCarrier& out) {
  // Logs the refusal and returns false, so each check can return its result directly.
  auto refuse = [name](char const* where, int record, int type) {
    Log().LogError(
        "@CMF #E cl_LocatorCarrier::InitByCMF - %s: %s %d (type %d) does not fit the file; file "
        "refused",
        name ? name : "", where, record, type);
    return false;
  };
  cl_Cursor file(bytes, size);
  int32_t headerSize = 0, version = 0, count = 0;
  // Each record needs at least its 12-byte header, so a count of 3 requires 36 bytes after the
  // file header. This bounds the loop before it starts.
  if (!file.Int(headerSize) || !file.Int(version) || !file.Int(count) ||
      headerSize != kHeaderSize || count < 0 ||
      static_cast<uint64_t>(count) * kHeaderSize > file.Left())
    return refuse("file header", 0, 0);
  // Everything is read into a copy first: a file that lies anywhere changes nothing.
  cl_LocatorCarrier result;
  // The copies start from what the carrier already holds: locators from the file are merged into
  // the existing ones, and a map whose record type is absent stays as it was.
  result.m_Locators = out.m_Locators;
  st_IndoorHeightMap heights = out.m_HeightMap;
  heights.m_Origin = out.m_HeightMap.m_Origin;
  st_DataMap material = out.m_MaterialMap, outdoor = out.m_OutdoorCollMap;
  material.m_Origin = out.m_MaterialMap.m_Origin;
  outdoor.m_Origin = out.m_OutdoorCollMap.m_Origin;
  float maxHeight = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    int32_t recordHeader = 0, type = 0, payload = 0;
    if (!file.Int(recordHeader) || !file.Int(type) || !file.Int(payload) ||
        recordHeader != kHeaderSize || payload < 0 || static_cast<uint64_t>(payload) > file.Left())
      return refuse("record", i, type);
    cl_Cursor record(file.Here(), static_cast<size_t>(payload));
    // The file cursor moves on by the declared payload size, whatever ParseRecord consumes. Extra
    // bytes at the end of a record are thereby ignored and the next header is found in the right
    // place.
    file.Skip(static_cast<size_t>(payload));
    if (!ParseRecord(type, record, cellSize, result, heights, material, outdoor, maxHeight))
      return refuse("record", i, type);
  }
  // From here on nothing can refuse the file, so the carrier changes as a whole or not at all.
  // InitByCMF passes the carrier itself as the target and relies on this.
  out.m_Locators = std::move(result.m_Locators);
  out.m_HeightMap = heights;
  out.m_HeightMap.m_Origin = heights.m_Origin;
  out.m_HeightMap.m_fMinHeight = heights.m_fMinHeight;
  out.m_HeightMap.m_fMaxHeight = heights.m_fMaxHeight;
  out.m_MaterialMap = material;
  out.m_MaterialMap.m_Origin = material.m_Origin;
  out.m_OutdoorCollMap = outdoor;
  out.m_OutdoorCollMap.m_Origin = outdoor.m_Origin;
  // A file without a heights record sets this to 0, even though an earlier height map is kept.
  out.m_fMaxHeight = maxHeight;
  return true;
}

bool cl_LocatorCarrier::AddLocatorsFromCM2(unsigned char const* bytes, size_t size,
                                           char const* name) {
  if (!bytes || size == 0 || size > static_cast<size_t>(services::cl_FileSystem::ms_MaxReadSize))
    return false;
  services::cl_MemStream memory(bytes, static_cast<int>(size), false);
  kernel::cl_SerializeStream stream;
  // A locator file holds a node with child nodes and their vector properties (with the
  // property tables and names that carry them), nothing else.
  stream.LimitClasses({{&kernel::cl_CoreNode::m_cs, false},
                       {&drawcore::cl_VectorProperty::m_cs, false},
                       {&kernel::cl_PropertyMap::m_cs, false},
                       {&kernel::cl_PropertyID::m_cs, false}});
  if (!stream.Load(memory)) {
    kernel::cl_String error;
    stream.GetLastError(error);
    Log().LogError("@CMF #E cl_LocatorCarrier::InitByCMF - locator file %s not loaded: %s",
                   name ? name : "", error.GetBuffer() ? error.GetBuffer() : "");
    return false;
  }
  // Only the stream's first object counts, and it has to be a core node; its direct children
  // become the locators, and unnamed ones are passed over.
  auto* root = stream.GetSerializeableCnt() > 0
                   ? yarvo::DynamicCast<kernel::cl_CoreNode>(stream.GetSerializeable(0))
                   : nullptr;
  if (!root) return false;
  for (int i = 0; i < root->GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = root->GetChildAt(i);
    if (!child || !child->GetName()) continue;
    cl_Vector3 position, rotation;
    drawcore::cl_VectorProperty::GetValueVector(*child, "Pos", position);
    drawcore::cl_VectorProperty::GetValueVector(*child, "Rot", rotation);
    // The stored angles are used as they stand, without the quaternion conversion and heading
    // mirroring that CMF locators go through.
    AddNamedLocator(*this, child->GetName(), position, rotation);
  }
  return true;
}

bool cl_LocatorCarrier::InitByCMF(kernel::cl_String const& file, float cellSize) {
  std::string const name = Str(file);
  if (name.empty()) return false;
  // Cleared before the read, so a load that fails after this point leaves 0 here while locators
  // and maps keep their old contents.
  m_fMaxHeight = 0.0f;
  // Loading never builds a missing file from its scene export: the offline tool does that.
  using services::cl_FileSystem;
  cl_FileSystem& files = Files();
  // A file that is there is opened once, for its size and its bytes together.
  bool const isCmf = pathio::Extension(name) == "cmf";
  std::vector<unsigned char> bytes;
  // A name with another extension is never read, only looked up: a missing file is logged as not
  // found, an existing one is refused without a log line. The too-large result merely fills the
  // variable in that case, because the isCmf test returns before it is examined.
  cl_FileSystem::en_ReadResult const read =
      isCmf ? files.ReadFileUpTo(name.c_str(), bytes, SIZE_MAX, cl_FileSystem::EN_LOCATION_DATA)
      : files.GetFileSize(name.c_str(), cl_FileSystem::EN_LOCATION_DATA) < 0
          ? cl_FileSystem::EN_READ_MISSING
          : cl_FileSystem::EN_READ_TOO_LARGE;
  if (read == cl_FileSystem::EN_READ_MISSING) {
    Log().LogError("@CMF #E cl_LocatorCarrier::InitByCMF - File not found : %s", name.c_str());
    return false;
  }
  if (!isCmf) return false;
  if (read != cl_FileSystem::EN_READ_DONE) {
    Log().LogError("@CMF #E cl_LocatorCarrier::InitByCMF - Could not stream from: %s",
                   name.c_str());
    return false;
  }
  if (!ParseCMF(bytes.data(), bytes.size(), name.c_str(), cellSize, *this)) return false;
  // For hall.cmf this is hall.cm2. It is read after ParseCMF has committed, so a companion locator
  // replaces one of the same name from the main file. The companion is optional: whether it is
  // missing or fails to load, the result stays true.
  std::string const companion = pathio::WithoutExtension(name) + ".cm2";
  std::vector<unsigned char> cm2;
  if (files.ReadFileUpTo(companion.c_str(), cm2, SIZE_MAX, cl_FileSystem::EN_LOCATION_DATA) ==
      cl_FileSystem::EN_READ_DONE)
    AddLocatorsFromCM2(cm2.data(), cm2.size(), companion.c_str());
  return true;
}

// ---- writing ----

bool cl_LocatorCarrier::SaveCollisionData(unsigned char const* cells, kernel::cl_String const& file,
                                          int count, cl_Vector3 const& origin,
                                          cl_Vector3 const& size) {
  // The output is five floats, size x and y and then the origin, followed by the raw cells. The
  // count itself is not stored, and the caller must supply at least that many bytes in cells.
  if (!cells || count < 0) return false;
  std::string const path = pathio::WithoutExtension(Str(file)) + ".dat";
  std::vector<unsigned char> out;
  for (float value : {size.x, size.y, origin.x, origin.y, origin.z}) pathio::PutFloat(out, value);
  out.insert(out.end(), cells, cells + count);
  return Files().WriteFile(path.c_str(), out.data(), out.size());
}

bool cl_LocatorCarrier::WriteData(cl_LocatorCarrier const& source, kernel::cl_String& file) {
  std::string const whole = Str(file);
  // The name is cut at its first dot, so yard.ASE leads to yard.CMF for the output and yard.bmp
  // for the raster.
  std::string const base = whole.substr(0, whole.find('.'));
  std::string const cmfName = base + ".CMF";
  std::string const bitmapName = base + ".bmp";

  std::vector<unsigned char> out;
  pathio::PutInt(out, kHeaderSize);
  pathio::PutInt(out, kVersion);
  // The extra one is the outdoor record that follows the locators: three locators give a count of
  // 4.
  pathio::PutInt(out, static_cast<int32_t>(source.m_Locators.size()) + 1);
  for (auto const& [name, locator] : source.m_Locators) {
    if (!locator) continue;
    int32_t length = static_cast<int32_t>(std::min<size_t>(name.size(), ms_MaxNameLength));
    if (static_cast<size_t>(length) < name.size()) {
      Log().LogWarning(
          "@CMF #W cl_LocatorCarrier::WriteData - %s: locator name of %zu characters cut to %d",
          cmfName.c_str(), name.size(), length);
    }
    pathio::PutInt(out, kHeaderSize);
    pathio::PutInt(out, EN_RECORD_LOCATOR);
    // The payload size covers the length field too: a 6-character name gives 6 + 32 = 38, that is
    // 4 + 6 + 12 + 16.
    pathio::PutInt(out, length + kLocatorFixed);
    pathio::PutInt(out, length);
    out.insert(out.end(), name.begin(), name.begin() + length);
    cl_Vector3 const& position = locator->GetPosition();
    for (float value : {position.x, position.y, position.z}) pathio::PutFloat(out, value);
    // The quaternion of the turn the three angles make, as the system turns objects (roll,
    // pitch, heading): the reader takes the angles back from where it turns (0, 0, 1), so a
    // heading must stay a turn about y.
    cl_Vector3 const& rotation = locator->GetRotation();
    services::cl_Matrix3x4 turn;
    turn.RotateZXY(rotation.x, rotation.y, rotation.z);
    services::cl_Quaternion q;
    q.SetRotation(turn);
    for (float value : {q.x, q.y, q.z, q.w}) pathio::PutFloat(out, value);
  }

  cl_PathTerrainTypeMap bitmap;
  // The locators so far exist only in memory. Since the file is written in one go at the end, a
  // bitmap that cannot be read leaves no half-written CMF behind.
  if (!bitmap.InitByBitmap(nullptr, kernel::cl_String(bitmapName.c_str()))) {
    Log().LogError("@CMF #E cl_LocatorCarrier::WriteData - bitmap %s not read; %s not written",
                   bitmapName.c_str(), cmfName.c_str());
    return false;
  }
  int32_t const width = bitmap.GetWidth(), height = bitmap.GetHeight();
  uint64_t const cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // The 24 bytes beside the cells are width and height (8), origin (12) and scale (4), so a 10 x
  // 10 raster makes a payload of 124. The sum has to fit the signed 32-bit size field.
  if (cells + 24 > static_cast<uint64_t>(INT32_MAX)) return false;
  cl_Vector3 origin;
  if (cl_Position const* center = source.GetLocator("Center")) {
    origin = center->GetPosition();
  } else {
    Log().LogWarning(
        "@CMF #W cl_LocatorCarrier::WriteData - %s has no locator \"Center\"; origin (0, 0, 0)",
        cmfName.c_str());
  }
  pathio::PutInt(out, kHeaderSize);
  pathio::PutInt(out, EN_RECORD_OUTDOOR);
  pathio::PutInt(out, static_cast<int32_t>(cells) + 24);
  // Width first, as the reader takes it.
  pathio::PutInt(out, width);
  pathio::PutInt(out, height);
  for (float value : {origin.x, origin.y, origin.z}) pathio::PutFloat(out, value);
  st_DataMap const* raster = bitmap.GetMaterialMap();
  // The raster must hold exactly width times height bytes, because the payload size written above
  // was computed from those two.
  out.insert(out.end(), raster->m_Data.begin(), raster->m_Data.end());
  // ParseRecord multiplies this by 0.01, so it is read back as 0.5, the same as the outdoor
  // default.
  pathio::PutFloat(out, 50.0f);
  if (!Files().WriteFile(cmfName.c_str(), out.data(), out.size())) return false;
  // The caller gets the bitmap's name back, not the CMF's, and only when the write succeeded.
  file = bitmapName.c_str();
  return true;
}

void cl_LocatorCarrier::ParseASE(char const* text, size_t size, cl_LocatorCarrier& out) {
  std::string_view const all(text ? text : "", text ? size : 0);
  // These variables persist across lines: a node's name opens a locator, and its position, axis
  // and angle arrive on later lines in whatever order.
  std::string name;
  bool named = false;
  int counter = 0;
  cl_Vector3 position, axis;
  float angle = 0.0f;

  // Numbers follow the key: each is read from where the one before ended.
  auto numbers = [](std::string_view rest, float* values, int count) {
    char const* at = rest.data();
    char const* const end = rest.data() + rest.size();
    for (int i = 0; i < count; ++i) {
      while (at < end && (*at == ' ' || *at == '\t')) ++at;
      // std::from_chars does not accept a leading plus sign, so it is stepped over by hand.
      if (at < end && *at == '+') ++at;
      float value = 0.0f;
      auto [next, error] = std::from_chars(at, end, value);
      // The read position stays put on a failure, so the values after it fail at the same spot and
      // become 0 too: "1.5 x 3" yields 1.5, 0, 0.
      if (error != std::errc()) {
        values[i] = 0.0f;
        continue;
      }
      values[i] = value;
      at = next;
    }
  };
  // The line with the first `key` removed.
  auto without = [](std::string_view line, std::string_view key) {
    std::string rest(line);
    size_t const at = rest.find(key);
    if (at != std::string::npos) rest.erase(at, key.size());
    return rest;
  };

  size_t begin = 0;
  while (begin < all.size()) {
    size_t end = all.find('\n', begin);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(begin, end - begin);
    begin = end + 1;
    // With CRLF line ends the carriage return is still attached after splitting at the line feed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (line.find("NODE_NAME") != std::string_view::npos) {
      std::string rest = without(line, "*NODE_NAME");
      size_t const first = rest.find_first_not_of(" \t");
      rest = first == std::string::npos ? std::string() : rest.substr(first);
      // For *NODE_NAME "Box01" the opening quote goes here, and the cut at the next quote leaves
      // Box01.
      if (!rest.empty()) rest.erase(0, 1);  // the opening quote
      name = rest.substr(0, rest.find('"'));
      named = true;
    }
    // Transform lines before the first name, or after a locator has been completed, are ignored
    // until another name appears.
    if (!named) continue;
    if (line.find("TM_POS") != std::string_view::npos) {
      float v[3];
      numbers(without(line, "*TM_POS"), v, 3);
      position = {v[0], v[1], v[2]};
      ++counter;
    }
    if (line.find("TM_ROTAXIS") != std::string_view::npos) {
      float v[3];
      numbers(without(line, "*TM_ROTAXIS"), v, 3);
      axis = {v[0], v[1], v[2]};
      ++counter;
    }
    if (line.find("TM_ROTANGLE") != std::string_view::npos) {
      numbers(without(line, "*TM_ROTANGLE"), &angle, 1);
      ++counter;
    }
    // Three transform lines complete the locator. The heading is not mirrored here, unlike for CMF
    // records: 90 stays 90, where ParseRecord would give 270. Clearing the name and the counter
    // readies the loop for the next node.
    if (counter >= 3) {
      services::cl_Quaternion q;
      q.SetAngleAxis(angle, axis);
      AddNamedLocator(out, name, position, RotationOf(q, false));
      named = false;
      counter = 0;
    }
  }
}

bool cl_LocatorCarrier::CreateCMF(kernel::cl_String const& file) {
  std::string const exportName = pathio::WithoutExtension(Str(file)) + ".ASE";
  std::vector<unsigned char> text;
  if (!Files().ReadFile(exportName.c_str(), text, services::cl_FileSystem::EN_LOCATION_DATA))
    return false;
  // A separate carrier collects the scene, so the locators and maps of the object this is called
  // on are not touched.
  cl_LocatorCarrier scene;
  ParseASE(reinterpret_cast<char const*>(text.data()), text.size(), scene);
  // WriteData overwrites its name argument with the bitmap's name; the local copy absorbs that.
  kernel::cl_String target(exportName.c_str());
  return WriteData(scene, target);
}

// Converts each file named in the list, one name per line. A failed conversion is logged and the
// rest still run, but the result becomes false; a list without names returns true.
bool cl_LocatorCarrier::ReadPathdata() {
  std::vector<unsigned char> text;
  if (!Files().ReadFile("filepath.dat", text, services::cl_FileSystem::EN_LOCATION_DATA))
    return false;
  bool all = true;
  std::string_view const list(reinterpret_cast<char const*>(text.data()), text.size());
  size_t begin = 0;
  while (begin < list.size()) {
    size_t end = list.find('\n', begin);
    if (end == std::string_view::npos) end = list.size();
    std::string line(list.substr(begin, end - begin));
    begin = end + 1;
    // Trailing blanks and carriage returns would otherwise become part of the file name; a line
    // with nothing left is skipped.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty()) continue;
    if (!CreateCMF(kernel::cl_String(line.c_str()))) {
      Log().LogError("@CMF #E cl_LocatorCarrier::ReadPathdata - %s not converted", line.c_str());
      all = false;
    }
  }
  return all;
}

}  // namespace yarvo::playcore
