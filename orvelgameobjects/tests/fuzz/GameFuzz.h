// What the game-object library's fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AIDynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "playcore/AIStrategy.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimCommand.h"
#include "services/MemStream.h"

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

// The bytes of a record that `object.Save` writes into a plain serialise stream, outside the
// object-graph protocol.
template <class T>
std::vector<unsigned char> SavedRecord(T& object) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  object.Save(out);
  out.SetStream(nullptr);
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// Reads the bytes as one record alone, outside the object-graph protocol; whether it loaded.
template <class T>
bool LoadBareRecord(uint8_t const* data, std::size_t size, T& object) {
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = object.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

// The record written as a record read alone is read: without member tables.
template <class T>
std::vector<unsigned char> SavedBareRecord(T& object) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(0);
  out.SetStream(&memory);
  object.Save(out);
  out.SetStream(nullptr);
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// A class read as another version than it is registered with, while the stream loads.
struct ReadAs {
  yarvo::st_ObjectCreateStruct& m_Class;
  uint32_t m_Version;
};

// Loads the bytes as a serialise stream limited to `allowed`, each class of `versions` read as
// its version where the stream names none (the registered versions are back before anything
// else runs). Each loaded object of class T is given to `use`, then all of them save again.
template <class T, class Use>
void LoadEachAndSave(uint8_t const* data, std::size_t size, std::vector<ReadAs> const& versions,
                     std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> allowed,
                     Use use) {
  std::vector<uint32_t> registered;
  for (ReadAs const& read : versions) {
    registered.push_back(read.m_Class.m_ClassVersion);
    read.m_Class.m_ClassVersion = read.m_Version;
  }
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.LimitClasses(std::move(allowed));
  in.Load(source);
  for (std::size_t i = 0; i < versions.size(); ++i)
    versions[i].m_Class.m_ClassVersion = registered[i];
  yarvo::kernel::cl_SerializeStream out;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    T* loaded = yarvo::DynamicCast<T>(in.GetSerializeable(i));
    if (!loaded) continue;
    use(*loaded);
    out.AddSerializeable(*loaded);
  }
  yarvo::services::cl_MemStream memory;
  out.Save(memory);
}

// Breaks the loops that links between the nodes loaded since `firstID` may close, which counted
// references never free. A dynasty's strategy and its computer player's part are nodes held by
// value: only its dynasty frees it.
inline void BreakNodeLoops(yarvo::kernel::cl_Core& core, int firstID) {
  yarvo::kernel::fuzzing::BreakNodeLoops(core, firstID, [](yarvo::kernel::cl_CoreNode& node) {
    return yarvo::DynamicCast<yarvo::playcore::cl_AIStrategy>(&node) != nullptr ||
           yarvo::DynamicCast<yarvo::orvelgameobjects::cl_AIDynasty>(&node) != nullptr;
  });
}

// One game object's record target: the first byte chooses the version `versioned` is read as
// (0 to versionCount - 1) where a stream names none, the rest is the bytes. First the record is
// read alone, outside the object-graph protocol, into a T that `prepare` set up: when the read
// fails, `kept` must still hold of it. Then the bytes load as a stream limited to `own` and what
// every game object's record carries (inventories, script contexts, alias data, properties); each
// loaded T goes to `use` and all of them save again. Loops of links between loaded nodes are
// broken last.
template <class T, class Prepare, class Kept, class Use>
int LoadGameRecord(uint8_t const* data, std::size_t size, yarvo::st_ObjectCreateStruct& versioned,
                   unsigned versionCount,
                   std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> own,
                   Prepare prepare, Kept kept, Use use) {
  if (size < 1 || size > (1u << 20)) return 0;
  StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  unsigned const version = data[0] % versionCount;
  {
    unsigned const current = versioned.m_ClassVersion;
    versioned.m_ClassVersion = version;
    yarvo::cl_SmartPointer<T> object = new T();
    prepare(*object);
    yarvo::services::cl_MemStream bytes(data + 1, static_cast<int>(size - 1), false);
    yarvo::kernel::cl_SerializeStream stream;
    stream.SetStream(&bytes);
    bool const read = object->Load(stream);
    stream.SetStream(nullptr);
    versioned.m_ClassVersion = current;
    if (!read && !kept(*object)) std::abort();
  }
  for (yarvo::st_ObjectCreateStruct* carried :
       {&yarvo::orvelgameobjects::cl_Inventory::m_cs, &yarvo::playcore::cl_ScriptRunContext::m_cs,
        &yarvo::playcore::cl_AliasDataHolder::m_cs, &yarvo::kernel::cl_PropertyMap::m_cs,
        &yarvo::kernel::cl_PropertyID::m_cs}) {
    own.push_back({carried, false});
  }
  own.push_back({&yarvo::kernel::cl_Property::m_cs, true});
  LoadEachAndSave<T>(data + 1, size - 1, {{versioned, version}}, std::move(own), use);
  BreakNodeLoops(core, firstID);
  return 0;
}

// The bytes a command sends. Whatever was read travels again: a failure is a fault.
inline std::vector<unsigned char> Sent(yarvo::playcore::cl_SimCommand& command) {
  yarvo::services::cl_MemStream out;
  if (!command.NetSave(out)) std::abort();
  return {out.GetData(), out.GetData() + out.GetSize()};
}

// A command read from a peer's bytes sends bytes that read back whole, by the class they name,
// as a command that sends the same bytes again.
inline void NetRoundTrip(yarvo::playcore::cl_SimCommand& command, uint8_t const* data,
                         std::size_t size) {
  yarvo::services::cl_MemStream in(data, static_cast<int>(size), false);
  if (!command.NetLoad(in)) return;
  std::vector<unsigned char> const first = Sent(command);
  yarvo::services::cl_MemStream again(first.data(), static_cast<int>(first.size()), false);
  yarvo::cl_SmartPointer<yarvo::playcore::cl_SimCommand> copy =
      yarvo::playcore::cl_SimCommand::NetLoadObject(again);
  if (!copy || std::strcmp(copy->NameOfClass(), command.NameOfClass()) != 0 ||
      again.Tell() != again.GetSize() || Sent(*copy) != first)
    std::abort();
}

}  // namespace gamefuzz
