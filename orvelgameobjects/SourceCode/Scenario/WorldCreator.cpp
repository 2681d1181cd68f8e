#include "orvelgameobjects/WorldCreator.h"

#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_WorldCreator, playcore::cl_GameModule, 0)

namespace {

// The square the terrain covers, in world units.
constexpr int kTerrainSize = 102400;

enum class en_WorldKind { FRAMEWORK, GAME };

// "\World" (made of the kind when missing) with a terrain; towns when asked; attached to the
// controller. False when the terrain has no 3D ground, shown or not.
bool BuildWorld(en_WorldKind kind, bool towns) {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  cl_SmartPointer<playcore::cl_SimWorld> world =
      yarvo::DynamicCast<playcore::cl_SimWorld>(core->FindNode("\\World"));
  if (!world) {
    if (kind == en_WorldKind::GAME) {
      world = new cl_OrvelWorld();
    } else {
      world = new playcore::cl_SimWorld();
    }
    world->Init();
    core->RegisterNode(*world, "\\World");
  }
  kernel::cl_PropertyHolder none;
  auto* terrain = yarvo::DynamicCast<cl_Terrain>(
      static_cast<cl_Root*>(world->CreateTerrainObject("cl_Terrain", &none)));
  if (!terrain) return false;
  terrain->SetName("Terrain");
  terrain->SetValueInt("TerrainWidth", kTerrainSize);
  terrain->SetValueInt("TerrainHeight", kTerrainSize);
  world->AddChild(*terrain);
  world->InitPhysicsData();
  world->InitRenderData();
  terrain->InitRenderData();
  // Without a display the terrain has no scene, yet the ground it made for the path maps is the
  // one a displayed peer walks: the world is as playable headless.
  drawcore::i_Scene3D* ground = terrain->GetGround();
  if (!ground || !ground->GetTerrain()) return false;
  if (towns) {
    for (char const* name : {"Bremen", "Hamburg"}) {
      kernel::cl_PropertyHolder properties;
      properties.SetValueString("Name", name);
      if (auto* town = yarvo::DynamicCast<kernel::cl_CoreNode>(
              static_cast<cl_Root*>(world->CreateNewObject("cl_Settlement", &properties)))) {
        town->SetName(name);
        terrain->AddChild(*town);
      }
    }
  }
  if (auto* controller = yarvo::DynamicCast<playcore::cl_SimulationController>(
          core->FindNode("\\Application\\Game\\Controller"))) {
    controller->AttachWorld(*world);
  }
  return true;
}

}  // namespace

cl_WorldCreator::~cl_WorldCreator() { m_bInitialised = false; }

bool cl_WorldCreator::Init(playcore::i_Game* game) {
  playcore::cl_GameModule::Init(game);
  if (m_bInitialised) return false;
  if (!BuildWorld(en_WorldKind::GAME, false)) return false;
  m_bInitialised = true;
  return true;
}

bool cl_WorldCreator::Exit() {
  if (!m_bInitialised) return false;
  m_bInitialised = false;
  return true;
}

bool cl_WorldCreator::CreateEmptyWorld() { return BuildWorld(en_WorldKind::FRAMEWORK, false); }

bool cl_WorldCreator::CreateRandomWorld() { return BuildWorld(en_WorldKind::GAME, true); }

}  // namespace yarvo::orvelgameobjects
