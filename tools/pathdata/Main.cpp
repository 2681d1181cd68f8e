// pathdata: the path-finding files of the data pack, made from text.
//   pathdata build <source folder> <output folder>
//     every "<name>.raster" (a legend of "legend <character> <type>" lines, then "rows" and one
//     line of characters per row, top row first) becomes the 8-bit paletted bitmap
//     "<name>.bmp"; every "<name>.ASE" scene export is copied and, with the bitmap of the same
//     name, becomes the collision-map file "<name>.CMF".
//   pathdata list <folder>
//     converts every scene export named in "<folder>/filepath.dat", one a line.
//   pathdata collision <folder> <name>.cmf
//     writes the collision data file "<name>.dat" of the map's outdoor collision raster.
//   pathdata rooms <source folder> <output folder>
//     builds the folder as "build" does, then gives every collision map made from a raster the
//     raster as its indoor type map, and writes every "<name>.sco.txt" list of a room scene's
//     lights, decorations and sound sources as the stream "<name>.sco" (see Rooms.h).
// Everything is read and written through the services file system rooted at the folder given
// (the output folder for build), so nothing is written anywhere else.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Raster.h"
#include "Rooms.h"
#include "drawcore/Image.h"
#include "kernel/String.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/PathTerrainTypeMap.h"
#include "services/FileSystem.h"

namespace fs = std::filesystem;
using yarvo::playcore::cl_LocatorCarrier;
using yarvo::playcore::cl_PathTerrainTypeMap;
using yarvo::services::cl_FileSystem;
using yarvo::tools::pathdata::ParseRaster;

namespace {

bool ReadText(fs::path const& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool InitFiles(fs::path const& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  if (!files->Init(folder.c_str(), folder.c_str(), folder.c_str())) {
    std::fprintf(stderr, "pathdata: cannot use %s\n", folder.c_str());
    return false;
  }
  return true;
}

int Build(fs::path const& source, fs::path const& output) {
  if (!InitFiles(output)) return 1;
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  std::vector<fs::path> inputs;
  for (auto const& entry : fs::directory_iterator(source)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  std::vector<std::string> exports;
  for (fs::path const& path : inputs) {
    std::string text;
    std::string const stem = path.stem().string();
    if (path.extension() == ".raster") {
      int width = 0, height = 0;
      std::vector<unsigned char> types;
      if (!ReadText(path, text) || !ParseRaster(path.c_str(), text, width, height, types)) return 1;
      std::vector<unsigned char> const bitmap =
          cl_PathTerrainTypeMap::EncodeTypeBitmap(width, height, types);
      if (bitmap.empty()) {
        std::fprintf(stderr,
                     "pathdata: %s: %d x %d cells, more than the game reads in one bitmap (%llu)\n",
                     path.c_str(), width, height,
                     static_cast<unsigned long long>(yarvo::drawcore::cl_Image::ms_MaxPixels));
        return 1;
      }
      if (!files->WriteFile((stem + ".bmp").c_str(), bitmap.data(), bitmap.size())) return 1;
    } else if (path.extension() == ".ASE") {
      if (!ReadText(path, text) ||
          !files->WriteFile(path.filename().c_str(), text.data(), text.size()))
        return 1;
      exports.push_back(stem);
    }
  }
  // The bitmaps are all written before the scene exports that read them are converted.
  for (std::string const& stem : exports) {
    if (!cl_LocatorCarrier::CreateCMF(yarvo::kernel::cl_String((stem + ".cmf").c_str()))) {
      std::fprintf(stderr, "pathdata: %s.ASE was not converted\n", stem.c_str());
      return 1;
    }
  }
  return 0;
}

int Collision(fs::path const& folder, char const* name) {
  if (!InitFiles(folder)) return 1;
  cl_PathTerrainTypeMap map;
  if (!map.InitByCMF(nullptr, yarvo::kernel::cl_String(name), -1.0f)) return 1;
  auto const& raster = map.GetOutdoorCollMap();
  if (!raster.HasData()) {
    std::fprintf(stderr, "pathdata: %s has no outdoor collision raster\n", name);
    return 1;
  }
  yarvo::services::cl_Vector3 const size(static_cast<float>(raster.m_Width),
                                         static_cast<float>(raster.m_Height), 0);
  return cl_LocatorCarrier::SaveCollisionData(raster.m_Data.data(), yarvo::kernel::cl_String(name),
                                              static_cast<int>(raster.m_Data.size()),
                                              raster.m_Origin, size)
             ? 0
             : 1;
}

int Rooms(fs::path const& source, fs::path const& output) {
  if (int const built = Build(source, output); built != 0) return built;
  std::vector<fs::path> inputs;
  for (auto const& entry : fs::directory_iterator(source)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  for (fs::path const& path : inputs) {
    std::string text;
    std::string const file = path.filename().string();
    std::string const stem = path.stem().string();
    if (path.extension() == ".raster" && fs::exists(source / (stem + ".ASE"))) {
      if (!ReadText(path, text) ||
          !yarvo::tools::pathdata::AddIndoorMap(path.c_str(), text, stem + ".CMF"))
        return 1;
    } else if (file.size() > 8 && file.compare(file.size() - 8, 8, ".sco.txt") == 0) {
      std::string const name = file.substr(0, file.size() - 8) + ".sco";
      if (!ReadText(path, text) ||
          !yarvo::tools::pathdata::WriteSceneObjects(path.c_str(), text, name))
        return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string const command = argc > 1 ? argv[1] : "";
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "list" && argc == 3)
    return InitFiles(argv[2]) && cl_LocatorCarrier::ReadPathdata() ? 0 : 1;
  if (command == "collision" && argc == 4) return Collision(argv[2], argv[3]);
  if (command == "rooms" && argc == 4) return Rooms(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: pathdata build <source folder> <output folder>\n"
               "       pathdata list <folder>\n"
               "       pathdata collision <folder> <name>.cmf\n"
               "       pathdata rooms <source folder> <output folder>\n");
  return 2;
}
