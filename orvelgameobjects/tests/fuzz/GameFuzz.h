// What the game-object library's fuzz targets share.
#pragma once

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "playcore/PlaycoreLib.h"

namespace gamefuzz {

// Registers the play core's and the game-object library's classes and properties, once a process.
inline void StartLibraries() {
  static bool const started = [] {
    yarvo::playcore::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    yarvo::orvelgameobjects::InitLib(*yarvo::kernel::cl_Core::GetInstance());
    return true;
  }();
  (void)started;
}

}  // namespace gamefuzz
