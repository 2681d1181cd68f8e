// The data pack's tiled sample world ("Worlds/SampleTiled.wld": 50 towns, 1,000 town buildings)
// read and registered at "\World" with its physics ready, shown through the stand-in renderer at
// "\Renderer" (with a main camera at "\Renderer\MainCam" when asked). The benchmarks that look at
// the towns from the game's camera start from it; the destructor takes it all down again.
#pragma once

#include <vector>

#include "DataPackBench.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"

struct st_ShownTiledWorld {
  explicit st_ShownTiledWorld(bool withMainCamera = false) {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    yarvo::platform::renderer::InitLib(*core);
    renderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
        yarvo::platform::renderer::kRendererClassName);
    if (!renderer || !renderer->Init(1024, 768, 2, false, "1", 0)) return;
    core->RegisterNode(*renderer, "\\Renderer");
    if (withMainCamera) {
      mainCamera = renderer->CreateCamera();
      if (!mainCamera) return;
      core->RegisterNode(*mainCamera, "\\Renderer\\MainCam");
    }
    world = ReadPackWorld("Worlds/SampleTiled.wld");
    if (!world) return;
    core->RegisterNode(*world, "\\World");
    world->InitPhysicsData();
  }
  ~st_ShownTiledWorld() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (world) {
      if (world->IsInitialized()) world->Exit();
      core->UnregisterNode("\\World");
    }
    world = nullptr;
    if (core->FindNode("\\World3D")) core->UnregisterNode("\\World3D");
    if (mainCamera) core->UnregisterNode("\\Renderer\\MainCam");
    mainCamera = nullptr;
    if (renderer) {
      core->UnregisterNode(*renderer);
      yarvo::drawcore::i_Renderer3D::DestroyRenderer3D();
    }
  }

  // The towns' buildings, town by town in the world's order.
  std::vector<yarvo::orvelgameobjects::cl_Building*> TownBuildings() const {
    std::vector<yarvo::orvelgameobjects::cl_Building*> found;
    for (int t = 0; world && t < world->GetSettlementCount(); ++t) {
      yarvo::kernel::cl_CoreNode* node =
          world->GetSettlement(t) ? world->GetSettlement(t)->GetBuildings() : nullptr;
      for (int i = 0; node && i < node->GetChildCnt(); ++i) {
        if (auto* building =
                yarvo::DynamicCast<yarvo::orvelgameobjects::cl_Building>(node->GetChildAt(i)))
          found.push_back(building);
      }
    }
    return found;
  }

  yarvo::drawcore::i_Renderer3D* renderer = nullptr;
  yarvo::cl_SmartPointer<yarvo::drawcore::i_Camera3D> mainCamera;
  yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> world;
};
