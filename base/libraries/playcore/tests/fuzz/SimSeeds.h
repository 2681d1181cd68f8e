// The fuzz targets' seeds: a small world with objects of several classes, an assigned area,
// timers, event receivers (one still pending) and a queued event, saved under the main option
// sets. Built into a target with -DORVELII_FUZZ_WRITE_SEEDS, the target's source becomes a
// program that writes them into the folder it is given.
#pragma once

#include <fstream>
#include <string>

#include "kernel/SerializeStream.h"
#include "playcore/ScriptSimObject.h"
#include "playcore/SimEvent.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

namespace simfuzz {

using yarvo::cl_SmartPointer;
using namespace yarvo::playcore;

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
