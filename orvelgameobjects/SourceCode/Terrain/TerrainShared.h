// What the terrain's source files share: the nodes it reaches by path, the game's settings and
// the log.
#pragma once

#include "drawcore/Camera3D.h"
#include "drawcore/Renderer3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/Game.h"
#include "playcore/SimObject.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects::terrain {

inline services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

template <class T>
T* Node(char const* path) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<T>(core->FindNode(path)) : nullptr;
}

inline drawcore::i_World3D* World3D() { return Node<drawcore::i_World3D>("\\World3D"); }
inline drawcore::i_Renderer3D* Renderer() { return Node<drawcore::i_Renderer3D>("\\Renderer"); }
inline drawcore::i_Camera3D* MainCamera() {
  return Node<drawcore::i_Camera3D>("\\Renderer\\MainCam");
}
inline playcore::i_Game* Game() { return Node<playcore::i_Game>("\\Application\\Game"); }

// This peer's settings: what the terrain reads of them only changes what is drawn.
inline int SettingInt(char const* section, char const* key, int def) {
  playcore::i_Game* game = Game();
  return game ? game->GetSettingInt(section, key, def) : def;
}
inline float SettingFloat(char const* section, char const* key, float def) {
  playcore::i_Game* game = Game();
  return game ? game->GetSettingFloat(section, key, def) : def;
}
inline char const* SettingString(char const* section, char const* key, char const* def) {
  playcore::i_Game* game = Game();
  return game ? game->GetSettingString(section, key, def) : def;
}

inline cl_OrvelWorld* OrvelWorldOf(playcore::cl_SimObject const& object) {
  return yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(object.GetWorld()));
}

// The world's child "TerrainDecorators" when it is a terrain decorator (in the editor too).
inline cl_TerrainDecorator* DecoratorOf(cl_OrvelWorld* world) {
  return world ? yarvo::DynamicCast<cl_TerrainDecorator>(world->FindChild("TerrainDecorators"))
               : nullptr;
}

// A global shader value of floats.
template <int N>
void SetShaderValue(char const* name, float const (&values)[N]) {
  if (drawcore::i_Renderer3D* renderer = Renderer())
    renderer->SetGlobalShaderValue(name, N * 4, values);
}

}  // namespace yarvo::orvelgameobjects::terrain
