// What the world's and the event manager's fuzz targets share: loading the bytes and handling each
// loaded root of the target's class, and the seeds, a small world with objects of several
// classes, an assigned area, timers, event receivers (one still pending) and a queued event,
// saved under the main option sets. Built with -DORVELII_FUZZ_WRITE_SEEDS, a target's source
// becomes a program that writes them into the folder it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "NodeLoops.h"
#include "playcore/ScriptSimObject.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

namespace simfuzz {

using yarvo::cl_SmartPointer;
using namespace yarvo::playcore;

// Loads any bytes as a serialise stream. Each root of class T that loaded with the stream saves
// again (what loaded must be whole enough for that); every root of class T, loaded or not, is
// then given to `finish` to shut it down. Loops among the loaded nodes are broken afterwards, so
// that nothing outlives the input.
template <class T, class Finish>
int LoadRoots(uint8_t const* data, std::size_t size, Finish finish) {
  if (size > 1 << 20) return 0;
  static yarvo::kernel::cl_Core* core = new yarvo::kernel::cl_Core();  // numbers the core nodes
  int const firstID = core->GetNextUniqueID();
  {
    yarvo::services::cl_MemStream memory(data, static_cast<int>(size), false);
    yarvo::kernel::cl_SerializeStream in;
    bool const loaded = in.Load(memory);
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      T* root = yarvo::DynamicCast<T>(in.GetSerializeable(i));
      if (!root) continue;
      if (loaded) {
        yarvo::kernel::cl_SerializeStream out;
        out.AddSerializeable(*root);
        yarvo::services::cl_MemStream again;
        out.Save(again);
      }
      finish(*root);
    }
  }
  yarvo::kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}

inline cl_SmartPointer<cl_SimWorld> MakeSeedWorld() {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  world->Init();
  world->SetRandomSeed(11);
  cl_SimObject* house = world->CreateNewObject("cl_SimObject", nullptr);
  cl_SimObject* walker = world->CreateNewObject("cl_ScriptSimObject", nullptr);
  walker->SetPosition({100.0f, 0.0f, -250.0f});
  walker->SetTypeFlags(3);
  walker->SetValueInt("Gold", 5);
  walker->SetAssignedArea(house);
  walker->RegisterForTimerEvent(0.5f, false);
  house->RegisterForTimerEvent(2.0f, true);
  walker->RegisterForSimEvent(0, 1);
  world->ProcessUpdate(0.0f, 0.1f);
  house->RegisterForSimEvent(static_cast<int>(cl_SimException::m_cs), 4);
  cl_SmartPointer<i_SimEvent> event = new cl_SimException();
  event->SetValueInt("Code", 3);
  world->DispatchSimEvent(event);
  return world;
}

inline void WriteSeeds(yarvo::kernel::cl_Serializeable& root, char const* folder) {
  for (unsigned options : {0u, 3u, 8u, 0x27u}) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(options);
    out.AddSerializeable(root);
    yarvo::services::cl_MemStream memory;
    out.Save(memory);
    std::ofstream(std::string(folder) + "/options-" + std::to_string(options), std::ios::binary)
        .write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  }
}

}  // namespace simfuzz
