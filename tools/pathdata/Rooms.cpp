// Makes the room files of the data pack (see Rooms.h).
#include "Rooms.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "Raster.h"
#include "drawcore/VectorProperty.h"
#include "kernel/CoreNode.h"
#include "kernel/SerializeStream.h"
#include "kernel/String.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/Position.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace yarvo::tools::pathdata {

namespace {

// The collision map's framing: every record starts with its header size, type and payload size.
constexpr int32_t kHeaderSize = 12;
// Type word of the record that AddIndoorMap appends; a reader finds the indoor cells by it.
constexpr int32_t kMaterialRecord = 4;
// Passed to InitByCMF and also written as the last field of the record, so the loading check and
// the stored map use the same size.
constexpr float kIndoorCellSize = 12.5f;

// Appends the low byte first by shifting, so the result does not depend on the host's byte order:
// 12 becomes 0C 00 00 00.
void PutLE32(std::vector<unsigned char>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
// Copies the float's bits unchanged into an integer and leaves the byte order to PutLE32: 12.5 has
// the bits 41480000 and is written as 00 00 48 41.
void PutFloat(std::vector<unsigned char>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutLE32(out, bits);
}

// Takes the text only when the number uses all of it: "12" passes, while "12.5", "+5", an empty
// text and a number too large for an int are refused.
bool ParseInt(std::string const& text, int& out) {
  char const* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end;
}

// Wants exactly three numbers with single commas between them, and sets `out` only on success.
// "1,2" fails because the text ends where the second comma must stand; "1,2,3,4" fails the final
// test for leftover characters.
bool ParseVector(std::string const& text, services::cl_Vector3& out) {
  float values[3];
  char const* at = text.data();
  char const* const end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return false;
      ++at;
    }
    auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc()) return false;
    at = next;
  }
  if (at != end) return false;
  out = {values[0], values[1], values[2]};
  return true;
}

}  // namespace

// Holds the whole file in memory, raises its record count, appends one record and writes
// everything back. It does not look for an earlier indoor record, so each successful call adds
// another; start from a freshly written file.
bool AddIndoorMap(char const* rasterName, std::string const& rasterText, std::string const& cmf) {
  int width = 0, height = 0;
  std::vector<unsigned char> types;
  if (!ParseRaster(rasterName, rasterText, width, height, types)) return false;
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::vector<unsigned char> bytes;
  playcore::cl_LocatorCarrier carrier;
  // The reader takes the extension as the game names it; the file system finds names case-blind.
  std::string const gameName = cmf.substr(0, cmf.rfind('.')) + ".cmf";
  // The size test protects the reads of bytes 8 to 11 below. Loading the file through the carrier
  // shows that it parses before it is changed, and supplies the locators.
  if (!files->ReadFile(cmf.c_str(), bytes) || bytes.size() < 12 ||
      !carrier.InitByCMF(kernel::cl_String(gameName.c_str()), kIndoorCellSize)) {
    std::fprintf(stderr, "pathdata: %s cannot be read back\n", cmf.c_str());
    return false;
  }
  services::cl_Vector3 centre;
  if (playcore::cl_Position const* locator = carrier.GetLocator("Center"))
    centre = locator->GetPosition();
  // One more record in the file's count (the third 32-bit word).
  uint32_t const count = static_cast<uint32_t>(bytes[8]) | static_cast<uint32_t>(bytes[9]) << 8 |
                         static_cast<uint32_t>(bytes[10]) << 16 |
                         static_cast<uint32_t>(bytes[11]) << 24;
  // The new count replaces exactly four bytes in place, so the existing records keep their
  // offsets.
  std::vector<unsigned char> counted;
  PutLE32(counted, count + 1);
  std::copy(counted.begin(), counted.end(), bytes.begin() + 8);
  // The record: width, height, the map's centre, the cells row by row, the cell size.
  PutLE32(bytes, kHeaderSize);
  PutLE32(bytes, kMaterialRecord);
  // The payload size leaves out the 12-byte header. The 24 is five 4-byte fields before the cells
  // plus the cell size after them, so a 3 by 2 raster with 6 cells gives 30. Change it together
  // with the fields below.
  PutLE32(bytes, static_cast<uint32_t>(types.size() + 24));
  PutLE32(bytes, static_cast<uint32_t>(width));
  PutLE32(bytes, static_cast<uint32_t>(height));
  for (float value : {centre.x, centre.y, centre.z}) PutFloat(bytes, value);
  bytes.insert(bytes.end(), types.begin(), types.end());
  PutFloat(bytes, kIndoorCellSize);
  return files->WriteFile(cmf.c_str(), bytes.data(), bytes.size());
}

// Builds the complete node tree before touching the output, so a bad line returns with nothing
// written. A text without entries still gives a file with a childless root.
bool WriteSceneObjects(char const* name, std::string const& text, std::string const& output) {
  cl_SmartPointer<kernel::cl_CoreNode> root = new kernel::cl_CoreNode("Scene");
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string entry;
    // Only the first word decides whether a line is a comment, so "#" may be indented, but a lone
    // "#" after an entry's name is refused as a pair.
    if (!(words >> entry) || entry[0] == '#') continue;
    cl_SmartPointer<kernel::cl_CoreNode> child = new kernel::cl_CoreNode(entry.c_str());
    std::string pair;
    while (words >> pair) {
      // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c"; "=5", "a=" and "a" are
      // refused.
      std::size_t const equals = pair.find('=');
      if (equals == 0 || equals == std::string::npos || equals + 1 == pair.size()) {
        std::fprintf(stderr, "pathdata: %s:%d: \"%s\" is no key=value\n", name, number,
                     pair.c_str());
        return false;
      }
      std::string const key = pair.substr(0, equals), value = pair.substr(equals + 1);
      int whole = 0;
      services::cl_Vector3 vector;
      // The order of these tests sets the property's type: "5" is stored as an int and "1,2,3" as
      // a vector. Any other value with a comma is an error rather than a text, which catches a
      // mistyped vector such as "1,2". What remains, "2.5" included, is stored as a string.
      if (ParseInt(value, whole)) {
        child->SetValueInt(key.c_str(), whole);
      } else if (ParseVector(value, vector)) {
        drawcore::cl_VectorProperty::SetValueVector(*child, key.c_str(), vector);
      } else if (value.find(',') != std::string::npos) {
        std::fprintf(stderr, "pathdata: %s:%d: \"%s\" is no vector x,y,z\n", name, number,
                     value.c_str());
        return false;
      } else {
        child->SetValueString(key.c_str(), value.c_str());
      }
    }
    root->AddChild(*child);
  }
  kernel::cl_SerializeStream stream;
  stream.AddSerializeable(*root);
  // Serialising into memory first means a failed save leaves the output file alone.
  services::cl_MemStream memory;
  if (!stream.Save(memory)) {
    std::fprintf(stderr, "pathdata: %s was not written as a stream\n", name);
    return false;
  }
  return services::cl_FileSystem::GetInstance()->WriteFile(
      output.c_str(), memory.GetData(), static_cast<std::size_t>(memory.GetSize()));
}

}  // namespace yarvo::tools::pathdata
