#include "orvelgameobjects/TerrainPuncher.h"

#include "kernel/ClassRegistrar.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_TerrainCollisionPuncher, cl_RootRef, 0)

cl_SmartPointer<i_TerrainCollisionPuncher> i_TerrainCollisionPuncher::Make() {
  cl_Root* made = cl_ClassRegistrar::CreateObject("cl_TerrainCollisionPuncher");
  auto* puncher = yarvo::DynamicCast<i_TerrainCollisionPuncher>(made);
  if (!puncher) {
    delete made;
    return nullptr;
  }
  return puncher;
}

}  // namespace yarvo::orvelgameobjects
