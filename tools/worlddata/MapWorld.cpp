// Building a map's world. Objects stand at the drawn ground's height. The wall is saved without
// pieces: a loaded wall builds them at its first update from the piece catalogue of the data pack.
// Buildings are made as the editor places them: bound to their prototype and town, not yet ready
// (the game's set-up readies them). Fences lay themselves, handles and elements, as the editor
// lays them: on the stand-in renderer's ground read from the drawn height image, with their
// element models offered where a fence looks for them.
#include "MapWorld.h"

#include <cctype>
#include <cstddef>

#include "drawcore/Renderer3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Fence.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SoundSource.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/Position.h"
#include "renderer/Renderer.h"
#include "services/Database.h"
#include "services/MemStream.h"

namespace worlddata {

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using services::cl_Vector3;

// An area as the editor draws it: its corners given at once, before its first update.
template <class T>
class cl_AreaDraft : public T {
 public:
  void SetCorners(std::vector<cl_Vector3> const& corners, bool closed) {
    this->m_Points = corners;
    this->m_bClosed = closed;
  }
};

void SetProperties(kernel::cl_PropertyHolder& holder, t_Properties const& values) {
  for (auto const& [name, value] : values) {
    if (auto const* i = std::get_if<int>(&value)) holder.SetValueInt(name.c_str(), *i);
    if (auto const* f = std::get_if<float>(&value)) holder.SetValueFloat(name.c_str(), *f);
    if (auto const* s = std::get_if<std::string>(&value))
      holder.SetValueString(name.c_str(), s->c_str());
  }
}

bool RowExists(char const* table, int row) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* found = database ? database->GetTable(table) : nullptr;
  return found && found->GetRecord(row);
}

// Where fences are laid while the world is built: the ground as the terrain scene
// "\World3D\Terrain" (a stand-in renderer's scene of the drawn height image, under a plain node,
// so that no other object of the tool takes it for a renderer and loads models) and the element
// models as the resource nodes "\Resources\Objects\Outdoor\<name>" with their "Proto". Both are
// gone with the stage.
class cl_FenceStage {
 public:
  cl_FenceStage() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    platform::renderer::InitLib(*core);
    m_spRenderer = drawcore::i_Renderer3D::CreateRenderer3D(nullptr);
    m_spWorld3D = m_spRenderer ? m_spRenderer->CreateWorld(nullptr) : nullptr;
    m_spResources = new kernel::cl_CoreNode("Resources");
    cl_SmartPointer<kernel::cl_CoreNode> objects = new kernel::cl_CoreNode("Objects");
    m_spResources->AddChild(*objects);
    m_spOutdoor = new kernel::cl_CoreNode("Outdoor");
    objects->AddChild(*m_spOutdoor);
    m_bResources = core->RegisterNode(*m_spResources, "\\Resources");
  }
  ~cl_FenceStage() {
    kernel::cl_Core* core = kernel::cl_Core::GetInstance();
    if (m_bResources) core->UnregisterNode("\\Resources");
    if (m_bGround) core->UnregisterNode("\\World3D");
    m_spScene = nullptr;
    m_spGround = nullptr;
    m_spWorld3D = nullptr;
    m_spRenderer = nullptr;
    drawcore::i_Renderer3D::DestroyRenderer3D();
  }
  cl_FenceStage(cl_FenceStage const&) = delete;
  cl_FenceStage& operator=(cl_FenceStage const&) = delete;

  // The terrain scene of the height image, drawn with the terrain's scale and spacing.
  bool Ground(std::string const& heightImage, st_Terrain const& terrain) {
    if (!m_spWorld3D || !m_bResources) return false;
    kernel::cl_PropertyHolder description;
    description.SetValueString("HeightMap", heightImage.c_str());
    description.SetValueFloat("HeightMapScale", terrain.heightScale);
    description.SetValueFloat("QuadSize", terrain.spacing);
    m_spScene = m_spWorld3D->CreateScene(description, 0, 0);
    if (!m_spScene || !m_spScene->GetTerrain()) return false;
    m_spScene->SetName("Terrain");
    m_spGround = new kernel::cl_CoreNode("World3D");
    m_spGround->AddChild(*m_spScene);
    m_bGround = kernel::cl_Core::GetInstance()->RegisterNode(*m_spGround, "\\World3D");
    return m_bGround;
  }
  // Offers the model as an element model; false for a name a fence cannot go on from.
  bool Offer(std::string const& name, int model) {
    bool const numbered = name.size() >= 2 &&
                          std::isdigit(static_cast<unsigned char>(name[name.size() - 1])) &&
                          std::isdigit(static_cast<unsigned char>(name[name.size() - 2]));
    if (!numbered) return false;
    if (!m_spOutdoor->FindChild(name.c_str())) {
      cl_SmartPointer<kernel::cl_CoreNode> node = new kernel::cl_CoreNode(name.c_str());
      node->SetValueInt("Proto", model);
      m_spOutdoor->AddChild(*node);
    }
    return true;
  }
  kernel::cl_CoreNode* Model(std::string const& name) const {
    return m_spOutdoor->FindChild(name.c_str());
  }

 private:
  cl_SmartPointer<drawcore::i_Renderer3D> m_spRenderer;
  cl_SmartPointer<drawcore::i_World3D> m_spWorld3D;
  cl_SmartPointer<drawcore::i_Scene3D> m_spScene;
  cl_SmartPointer<kernel::cl_CoreNode> m_spGround;
  cl_SmartPointer<kernel::cl_CoreNode> m_spResources;
  cl_SmartPointer<kernel::cl_CoreNode> m_spOutdoor;
  bool m_bGround = false;
  bool m_bResources = false;
};

class cl_Builder {
 public:
  cl_Builder(st_Map const& map, cl_Ground const& ground, std::string const& heightImage,
             std::string& error)
      : m_Map(map), m_Ground(ground), m_HeightImage(heightImage), m_Error(error) {}

  std::vector<unsigned char> Build(st_Layers const& layers) {
    std::vector<unsigned char> bytes;
    m_spWorld = new cl_OrvelWorld();
    m_spWorld->SetRenderable(false);
    if (!m_spWorld->Init()) {
      m_Error = "the world cannot be set up";
      return bytes;
    }
    bool const ok = Terrain(layers) && Locators() && Settlements() && Resources() &&
                    Decorations() && TerrainDecorations() && Fences() && Sounds() && Ships() &&
                    Swarms();
    if (ok) {
      SetProperties(*m_spWorld, m_Map.properties);
      kernel::cl_SerializeStream out;
      out.SetSerializeFlags(kernel::EN_SERIALIZE_SAVEGAME);
      out.AddSerializeable(*m_spWorld);
      services::cl_MemStream memory;
      if (out.Save(memory)) {
        bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
      } else {
        m_Error = "the world cannot be saved";
      }
    }
    m_spWorld->Exit();
    return bytes;
  }

 private:
  bool Fail(std::string const& what) {
    m_Error = what;
    return false;
  }
  cl_Vector3 At(st_Point const& p) const { return {p.x, m_Ground.HeightAt(p.x, p.z), p.z}; }

  // The terrain takes the world's terrain ID, the outdoor map under whose number the game looks
  // up the ground's terrain types when it searches free places (open water for a water-side
  // building, a ship's berth).
  bool Terrain(st_Layers const& layers) {
    kernel::cl_PropertyHolder named;
    named.SetValueString("Name", "Terrain");
    m_pTerrain = m_spWorld->CreateTerrainObject("cl_Terrain", &named);
    if (!m_pTerrain)
      return Fail("the terrain cannot be object " +
                  std::to_string(playcore::cl_SimWorld::kTerrainObjectID));
    m_pTerrain->SetValueString("MaterialMap", layers.materials.c_str());
    m_pTerrain->SetValueString("TypeMap", layers.types.c_str());
    m_pTerrain->SetValueString("WaterMap", layers.water.c_str());
    if (m_Map.terrain.waterLevel >= 0.0f)
      m_pTerrain->SetValueFloat("WaterLevel", m_Map.terrain.waterLevel);
    return true;
  }

  // The map's outdoor locators are positions under the terrain's node "OutdoorLocators".
  bool Locators() {
    if (m_Map.locators.empty()) return true;
    cl_SmartPointer<kernel::cl_CoreNode> locators = new kernel::cl_CoreNode("OutdoorLocators");
    m_pTerrain->AddChild(*locators);
    for (st_Locator const& locator : m_Map.locators) {
      cl_SmartPointer<playcore::cl_Position> position =
          new playcore::cl_Position(locator.name.c_str());
      position->SetPosition(At(locator.at));
      position->SetMoveAreaID(m_pTerrain->GetID());
      locators->AddChild(*position);
    }
    return true;
  }

  template <class T>
  void AddArea(kernel::cl_CoreNode& parent, char const* name, std::vector<st_Point> const& points) {
    std::vector<cl_Vector3> corners;
    for (st_Point const& p : points) corners.emplace_back(p.x, 0.0f, p.z);
    cl_SmartPointer<cl_AreaDraft<T>> area = new cl_AreaDraft<T>();
    area->Init(m_spWorld, nullptr);
    area->SetID(m_spWorld->GetNextObjectID());
    area->SetName(name);
    area->SetCorners(corners, true);
    parent.AddChild(*area);
    m_spWorld->AttachObject(*area);
  }

  bool Settlements() {
    for (st_Settlement const& source : m_Map.settlements) {
      kernel::cl_PropertyHolder named;
      named.SetValueString("Name", source.name.c_str());
      auto* town = DynamicCast<cl_Settlement>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Settlement", &named)));
      if (!town) return Fail("the settlement " + source.name + " cannot be made");
      town->SetName(source.name.c_str());
      town->SetMoveArea(m_pTerrain, true);
      town->SetPosition(At(source.at));
      SetProperties(*town, source.properties);
      if (!source.plots.empty()) {
        cl_SmartPointer<kernel::cl_CoreNode> plots = new kernel::cl_CoreNode("BuildAreas");
        town->AddChild(*plots);
        for (std::size_t i = 0; i < source.plots.size(); ++i) {
          AddArea<cl_AreaBuildings>(*plots, ("Plots" + std::to_string(i)).c_str(), source.plots[i]);
        }
      }
      if (!source.wall.empty()) AddArea<cl_AreaCityWalls>(*town, "CityWall", source.wall);
      for (st_Building const& b : source.buildings) {
        if (!Building(*town, b)) return false;
      }
    }
    return true;
  }

  bool Building(cl_Settlement& town, st_Building const& b) {
    if (!cl_OrvelWorld::GetBuildingInfo(b.proto))
      return Fail("a building of " + std::string(town.GetName()) + ": no building prototype " +
                  std::to_string(b.proto));
    kernel::cl_PropertyHolder properties;
    drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", At(b.at));
    drawcore::cl_VectorProperty::SetValueVector(properties, "Rot", cl_Vector3(0.0f, b.yaw, 0.0f));
    properties.SetValueInt("Proto", b.proto);
    auto* building = DynamicCast<cl_Building>(
        static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Building", &properties)));
    if (!building)
      return Fail("the building prototype " + std::to_string(b.proto) + " cannot be made");
    building->SetAssignedArea(&town);
    if (kernel::cl_CoreNode* buildings = town.GetBuildings()) buildings->AddChild(*building);
    building->SetSettlement(&town);
    SetProperties(*building, b.properties);
    if (b.hasWater) {
      // The landing lies on the water's surface; the loading point on the shore's ground.
      if (m_Map.terrain.waterLevel < 0.0f)
        return Fail("the building prototype " + std::to_string(b.proto) +
                    " has a landing on a map without water");
      cl_Vector3 water = At(b.water);
      water.y = m_Map.terrain.waterLevel;
      building->SetWaterPosition(water, At(b.land));
    }
    if (!b.storage.empty()) {
      cl_Inventory* storage = building->GetInventory(INVENTORY_STD);
      if (!storage)
        return Fail("the building prototype " + std::to_string(b.proto) + " has no storage");
      SetProperties(*storage, b.storage);
    }
    return true;
  }

  bool Resources() {
    for (st_Resource const& r : m_Map.resources) {
      if (!RowExists("OrvelResource", r.proto))
        return Fail("no resource prototype " + std::to_string(r.proto));
      kernel::cl_PropertyHolder properties;
      drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", At(r.at));
      properties.SetValueInt("Proto", r.proto);
      if (!m_spWorld->CreateNewObject("cl_OrvelResource", &properties))
        return Fail("the resource " + std::to_string(r.proto) + " cannot be made");
    }
    return true;
  }

  bool Decorations() {
    for (st_Decoration const& d : m_Map.decorations) {
      if (!RowExists("Models", d.model))
        return Fail("no model " + std::to_string(d.model) + " for a decoration");
      kernel::cl_PropertyHolder properties;
      properties.SetValueInt("Model", d.model);
      drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", At(d.at));
      drawcore::cl_VectorProperty::SetValueVector(properties, "Rot", cl_Vector3(0.0f, d.yaw, 0.0f));
      if (!m_spWorld->CreateNewObject("cl_SimDecorator", &properties))
        return Fail("the decoration of model " + std::to_string(d.model) + " cannot be made");
    }
    return true;
  }

  // The terrain decorator's elements, exported as the editor exports them: turned by their
  // heading, not yet in the grid (the game's terrain set-up enters them).
  bool TerrainDecorations() {
    if (m_Map.terrainDecorations.empty()) return true;
    cl_SmartPointer<cl_TerrainDecorator> decorator = new cl_TerrainDecorator();
    decorator->SetName("TerrainDecorators");
    m_spWorld->AddChild(*decorator);
    for (st_Decoration const& d : m_Map.terrainDecorations) {
      if (!RowExists("Models", d.model))
        return Fail("no model " + std::to_string(d.model) + " for a terrain decoration");
      decorator->ExportElement(d.model, At(d.at), cl_Vector3(0.0f, d.yaw, 0.0f), true);
    }
    return true;
  }

  // Each fence made between its points with its first model: it makes its two handles and lays
  // its elements itself, going on through the models numbered after the first. The map's models
  // of a fence are the element models offered to it.
  bool Fences() {
    if (m_Map.fences.empty()) return true;
    cl_FenceStage stage;
    if (!stage.Ground(m_HeightImage, m_Map.terrain))
      return Fail("the fences' ground cannot be read");
    for (st_Fence const& f : m_Map.fences) {
      for (int model : f.models) {
        if (!RowExists("Models", model))
          return Fail("no model " + std::to_string(model) + " for a fence");
        if (!stage.Offer(ModelName(model), model))
          return Fail("the model " + std::to_string(model) +
                      " is no fence element model (a name ending in two digits)");
      }
      kernel::cl_CoreNode* first = stage.Model(ModelName(f.models.front()));
      cl_SmartPointer<cl_Fence> fence = new cl_Fence(first, At(f.from), At(f.to), m_spWorld);
      m_spWorld->AddChild(*fence);
      if (f.length != cl_Fence::kDefaultElementLength)
        fence->SetValueFloat("FenceLength", f.length);
      if (!fence->GetStartHandle() || !fence->GetEndHandle() || !fence->GetCurrentElementModel())
        return Fail("a fence cannot be laid");
    }
    // The elements of the fences' first layings are gone from the world.
    m_spWorld->RemoveObjects();
    return true;
  }

  // The ambient sounds lie beneath the terrain's node "SoundSources", set up from their rows when
  // the game first pings them.
  bool Sounds() {
    if (m_Map.sounds.empty()) return true;
    cl_SmartPointer<kernel::cl_CoreNode> sounds = new kernel::cl_CoreNode("SoundSources");
    m_pTerrain->AddChild(*sounds);
    for (st_Sound const& s : m_Map.sounds) {
      if (!RowExists("SoundSources", s.dbid))
        return Fail("no sound source row " + std::to_string(s.dbid));
      kernel::cl_PropertyHolder properties;
      properties.SetValueInt("dbid", s.dbid);
      properties.SetValueFloat("Radius", s.radius);
      drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", At(s.at));
      playcore::cl_SimObject* source = m_spWorld->CreateNewObject("cl_SoundSource", &properties);
      if (!source) return Fail("the sound source " + std::to_string(s.dbid) + " cannot be made");
      // The row's settings are the source's own properties, read when it is first set up.
      source->SetValueInt("dbid", s.dbid);
      source->SetValueFloat("Radius", s.radius);
      drawcore::cl_VectorProperty::SetValueVector(*source, "Pos", At(s.at));
      sounds->AddChild(*source);
    }
    return true;
  }

  // The ships lie on the standing water (on the ground where there is none), set up by type after
  // their properties: their hull's hit points come from "ShipHitpointBase".
  bool Ships() {
    for (st_Ship const& source : m_Map.ships) {
      auto* ship = DynamicCast<cl_Ship>(
          static_cast<cl_Root*>(m_spWorld->CreateNewObject("cl_Ship", nullptr)));
      if (!ship) return Fail("a ship cannot be made");
      SetProperties(*ship, source.properties);
      if (!ship->InitByType(static_cast<en_CartType>(source.type)))
        return Fail("a ship cannot be set up as type " + std::to_string(source.type));
      ship->SetMoveArea(m_pTerrain, true);
      ship->SetAssignedArea(m_pTerrain);
      cl_Vector3 at = At(source.at);
      if (m_Map.terrain.waterLevel > at.y) at.y = m_Map.terrain.waterLevel;
      ship->SetPosition(at);
      ship->SetRotation(cl_Vector3(0.0f, source.yaw, 0.0f));
    }
    return true;
  }

  // The ambient swarms come last, so that adding them numbers no other object anew.
  bool Swarms() {
    for (st_Swarm const& s : m_Map.swarms) {
      cl_Vector3 at = At(s.at);
      if (s.hasY) at.y = s.y;
      kernel::cl_PropertyHolder properties;
      drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", at);
      if (!m_spWorld->CreateNewObject(s.className.c_str(), &properties))
        return Fail("the swarm " + s.className + " cannot be made");
    }
    return true;
  }

  static std::string ModelName(int model) {
    services::cl_Database* database = services::cl_Database::GetInstance();
    char const* name = database ? database->GetRecordString("Models", model, "name") : nullptr;
    return name ? name : "";
  }

  st_Map const& m_Map;
  cl_Ground const& m_Ground;
  std::string const& m_HeightImage;
  std::string& m_Error;
  cl_SmartPointer<cl_OrvelWorld> m_spWorld;
  playcore::cl_SimObject* m_pTerrain = nullptr;  // the world holds it
};

}  // namespace

st_Layers LayerNames(std::string const& mapName) {
  return {"textures/" + mapName + "_Materials.tga", "textures/" + mapName + "_Types.tga",
          "textures/" + mapName + "_Water.tga"};
}

std::vector<unsigned char> MakeWorld(st_Map const& map, cl_Ground const& ground,
                                     st_Layers const& layers, std::string const& heightImage,
                                     std::string& error) {
  cl_Builder builder(map, ground, heightImage, error);
  return builder.Build(layers);
}

}  // namespace worlddata
