// A benchmark's outdoor world without a display: a data root of its own under the temporary
// directory holding the game's tables (made from SQL text) and a flat height image, mounted as the
// file system's roots; the stand-in renderer's 3D world at "\World3D" and a flat outdoor scene of
// 100-unit quads made on it. The destructor undoes all of it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "playcore/PathTerrainTypeMap.h"
#include "renderer/Renderer.h"
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

namespace yarvo::bench {

// The text of a file of the repository's data folder (`relative` to it); empty if it is missing.
inline std::string SourceDataText(char const* relative) {
  std::ifstream in(std::string(ORVELII_SOURCE_DATA_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct st_OutdoorBenchWorld {
  // `name` tells the folders of benchmarks apart; the height image has `cells` x `cells` cells.
  st_OutdoorBenchWorld(char const* name, std::string const& sql, int cells) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() /
             ("orvelii-" + std::string(name) + "-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "db");
    std::vector<unsigned char> const flat = playcore::cl_PathTerrainTypeMap::EncodeTypeBitmap(
        cells, cells, std::vector<unsigned char>(static_cast<std::size_t>(cells * cells), 0));
    std::ofstream(folder / "flat.bmp", std::ios::binary)
        .write(reinterpret_cast<char const*>(flat.data()),
               static_cast<std::streamsize>(flat.size()));
    std::vector<unsigned char> bytes;
    services::BuildDatabaseFile({{"bench.sql", sql}}, bytes);
    std::ofstream(folder / "db" / "tables.dbt", std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(), folder.c_str());
    services::cl_Database::Create()->Import("db/tables.dbt");

    auto* core = kernel::cl_Core::GetInstance();
    platform::renderer::InitLib(*core);
    renderer = drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    world3D = renderer->CreateWorld(nullptr);
    world3D->SetName("World3D");
    core->RegisterNode(*world3D, "\\World3D");
  }
  ~st_OutdoorBenchWorld() {
    if (scene) world3D->RemoveScene(scene);
    scene = nullptr;
    kernel::cl_Core::GetInstance()->UnregisterNode(*world3D);
    world3D = nullptr;
    renderer = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
    services::cl_Database::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(folder);
  }

  // A fresh flat outdoor scene in place of the last one (whose models go with it).
  drawcore::i_Scene3D* NewScene() {
    if (scene) world3D->RemoveScene(scene);
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", "flat.bmp");
    description.SetValueFloat("QuadSize", 100.0f);
    scene = world3D->CreateScene(description, 0, 0);
    world3D->AddObject(scene);
    return scene;
  }

  std::filesystem::path folder;
  cl_SmartPointer<drawcore::i_Renderer3D> renderer;
  cl_SmartPointer<drawcore::i_World3D> world3D;
  cl_SmartPointer<drawcore::i_Scene3D> scene;
};

}  // namespace yarvo::bench
