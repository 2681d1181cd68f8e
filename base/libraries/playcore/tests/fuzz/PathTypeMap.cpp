// Terrain-type bitmaps come from the data folder: any bytes read as a path map must end in a
// map or a refusal, and a map's navigation mesh, its updates after changed cells and a search
// across it must end, never crash, hang or take memory the map does not justify.
//
// The input: one byte of flags (bit 0: the map may be cut into a mesh; bit 1: cells change after
// the mesh is built), eight bytes of start and end cell (x, y as 16-bit little-endian each), then
// the bitmap file. The session bounds meshes at 256 × 256 cells, so that one input stays quick;
// the bound itself is the unit tests' business.
//
// Seeds (corpus/PathTypeMap/) are small maps with walls, water and odd sizes, plain and
// run-length coded; they are made by this file built with -DORVELII_FUZZ_WRITE_SEEDS as a
// program taking the folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NodeLoops.h"
#include "kernel/Core.h"
#include "playcore/PathFinder.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SimWorld.h"
#include "services/FileSystem.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

constexpr std::size_t kHeader = 9;
std::filesystem::path g_Root;

void RemoveRoot() { std::filesystem::remove_all(g_Root); }

void SetUp() {
  setenv("ORVELII_LOG_STDERR", "none", 1);
  char name[] = "/tmp/orvelii-fuzz-pathmapXXXXXX";
  if (!mkdtemp(name)) std::abort();
  g_Root = name;
  std::atexit(&RemoveRoot);
  if (!services::cl_FileSystem::GetInstance()->Init(g_Root.c_str(), g_Root.c_str(), g_Root.c_str()))
    std::abort();
}

int Word(uint8_t const* at) { return at[0] | at[1] << 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static bool const ready = (SetUp(), true);
  (void)ready;
  static kernel::cl_Core* const core = kernel::cl_Core::GetInstance();
  if (size < kHeader || size > 256 * 1024) return 0;
  std::ofstream(g_Root / "m.bmp", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<char const*>(data + kHeader),
             static_cast<std::streamsize>(size - kHeader));
  bool const mesh = data[0] & 1, change = data[0] & 2;
  services::tc_Vector2<int> const from{Word(data + 1), Word(data + 3)},
      to{Word(data + 5), Word(data + 7)};

  int const firstID = core->GetNextUniqueID();
  {
    cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
    world->SetRenderable(false);
    world->SetValueInt("Session:GAME/MaxNavMeshCells", 256 * 256);
    if (world->Init()) {
      auto* finder = DynamicCast<cl_PathFinder>(world->GetPathFinder());
      if (!finder) std::abort();
      cl_PathTerrainTypePreferencePattern* pattern = finder->GetPrefPattern(0);
      pattern->SetFactor(1, 1.0f);
      pattern->SetFactor(2, 2.0f);
      pattern->SetFactor(6, 150.0f);
      pattern->SetFactor(12, 0.0f);
      cl_PathTerrainTypeInfo* info = finder->CreateTerrainTypeInfo("BITMAPm.bmp", 1);
      cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
      if (map && map->IsInitialized()) {
        map->AllowSegmenting(mesh);
        cl_PathSegmentCaretaker* caretaker = finder->GetCaretaker("BITMAPm.bmp", 0, false);
        if (caretaker && change) {
          // A wall across the start's row and its end opened again: dirty segments to rebuild.
          for (int x = 0; x < map->GetWidth() && x < 64; ++x) map->SetTerrainType(x, from.y, 12);
          map->SetTerrainType(to.x, to.y, 1);
          caretaker->UpdateAllDirtySegments(1);
          caretaker->PreCalculateSegmentNodeWeight(1, 0);
        }
        cl_SmartPointer<cl_PathSession> session =
            finder->CreatePath(1, map->Convert2DTo3D(from), 1, map->Convert2DTo3D(to), 1, 0);
        if (session) {
          session->StartProcessing(750);
          for (int frame = 0; frame < 20; ++frame) {
            finder->Update();
            en_PathProcessingState state = EN_PATHSTATE_IDLE;
            services::cl_Vector3 position;
            int mapID = 1;
            for (int step = 0; step < 4096; ++step) {
              session->GetNextPathElement(state, mapID, position, false);
              if (state != EN_PATHSTATE_NEXT_ELEMENT) break;
            }
            if (state == EN_PATHSTATE_FINISHED || IsPathError(state)) break;
          }
        }
      }
      world->Exit();
    }
  }
  kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
namespace {
void WriteSeed(char const* folder, char const* name, uint8_t flags, std::vector<int> const& cells,
               std::vector<unsigned char> const& bitmap) {
  std::vector<unsigned char> bytes{flags};
  for (int cell : cells) {
    bytes.push_back(static_cast<unsigned char>(cell & 0xff));
    bytes.push_back(static_cast<unsigned char>(cell >> 8));
  }
  bytes.insert(bytes.end(), bitmap.begin(), bitmap.end());
  std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
      .write(reinterpret_cast<char const*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> Map(int width, int height, int wallX) {
  std::vector<unsigned char> types(static_cast<std::size_t>(width * height), 1);
  for (int y = 0; y < height; ++y) {
    if (y != height / 2) types[static_cast<std::size_t>(y * width + wallX)] = 12;
    types[static_cast<std::size_t>(y * width + width - 1)] = y % 3 == 0 ? 6 : 2;
  }
  return cl_PathTerrainTypeMap::EncodeTypeBitmap(width, height, types);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  WriteSeed(argv[1], "walled-mesh", 3, {2, 2, 60, 3}, Map(64, 32, 20));
  WriteSeed(argv[1], "walled-grid", 0, {1, 1, 30, 14}, Map(32, 16, 8));
  WriteSeed(argv[1], "odd-size", 1, {0, 0, 9, 4}, Map(40, 20, 5));
  WriteSeed(argv[1], "tiny", 1, {0, 0, 0, 0}, Map(1, 1, 0));
  // A run-length coded map of 64 × 48 cells, all type 0: the file ends the image at once.
  std::vector<unsigned char> bmp = {'B', 'M'};
  auto put = [&bmp](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bmp.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  uint32_t const pixels = 14 + 40 + 256 * 4;
  for (uint32_t value : {pixels + 2, 0u, pixels, 40u, 64u, 48u}) put(value, 4);
  put(1, 2);
  put(8, 2);
  for (uint32_t value : {1u, 2u, 2835u, 2835u, 256u, 0u}) put(value, 4);
  for (uint32_t i = 0; i < 256; ++i) put(i * 0x010101u, 4);
  bmp.push_back(0);
  bmp.push_back(1);
  WriteSeed(argv[1], "run-length", 3, {1, 1, 50, 40}, bmp);
  return 0;
}
#endif
