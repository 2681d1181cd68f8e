// Sound sources as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the source's record is read as when the stream names none, the rest is the
// stream. Any bytes must load or fail without crashing, hanging or allocating what the bytes
// cannot hold; a record that fails leaves the source's own settings as they were, a sample name
// that loaded stays inside the sample folder, and what loaded stands its updates, pings and
// clean-up and saves again.
//
// Seeds (corpus/SoundSourceLoad/) are a looped outdoor source and an interval source of a
// building, read as versions 7 and 1; they are made by this file built with
// -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/SoundSource.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;
using yarvo::cl_SmartPointer;

namespace {

// Reads the record alone into a source whose settings are set: a failed read must leave them.
void ReadAlone(uint8_t const* data, std::size_t size) {
  cl_SmartPointer<cl_SoundSource> source = new cl_SoundSource();
  source->SetLastArea(77);
  source->SetConsiderUpdate(false);
  yarvo::services::cl_MemStream bytes(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&bytes);
  bool const read = source->Load(stream);
  stream.SetStream(nullptr);
  if (!read && (source->GetLastArea() != 77 || source->GetSampleName().GetLength() != 0 ||
                std::strcmp(source->GetChannelName().GetBuffer(), "c4") != 0)) {
    std::abort();
  }
}

void Exercise(cl_SoundSource& source) {
  char const* name = source.GetSampleName().GetBuffer();
  if (name && *name && !yarvo::kernel::IsConfinedPath(name)) std::abort();
  for (int area : {0, 12, -1, source.GetArea()}) source.Update(area);
  for (int i = 0; i < 7; ++i) source.Ping5Minutes();
  source.Play(0.5f, 1);
  source.Stop();
  (void)source.InitSample();
  source.CleanUp();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const current = cl_SoundSource::m_cs.m_ClassVersion;
    unsigned const version = 1 + data[0] % cl_SoundSource::kRecordVersion;
    cl_SoundSource::m_cs.m_ClassVersion = version;
    ReadAlone(data + 1, size - 1);
    cl_SoundSource::m_cs.m_ClassVersion = current;
    gamefuzz::LoadEachAndSave<cl_SoundSource>(data + 1, size - 1, {{cl_SoundSource::m_cs, version}},
                                              {{&cl_SoundSource::m_cs, false},
                                               {&cl_Inventory::m_cs, false},
                                               {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
                                               {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
                                               {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                               {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                               {&yarvo::kernel::cl_Property::m_cs, true}},
                                              Exercise);
  }
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

#include "drawcore/VectorProperty.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, unsigned char version, cl_SoundSource& source) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(source);
    yarvo::services::cl_MemStream memory;
    if (!out.Save(memory)) std::abort();
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.put(static_cast<char>(version));
    file.write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  };
  cl_SmartPointer<cl_SoundSource> lake = new cl_SoundSource();
  lake->SetValueInt("dbid", 1450);
  lake->SetValueFloat("Radius", 400.0f);
  yarvo::drawcore::cl_VectorProperty::SetValueVector(*lake, "Pos", {100.0f, 0.0f, 200.0f});
  // Without a model Init keeps the names and the interval and attaches nothing.
  lake->Init(nullptr, "ambient/Lake_Waves.ogg", "c4", 0);
  put("looped-outdoors-as-7", 7, *lake);
  cl_SmartPointer<cl_SoundSource> bell = new cl_SoundSource();
  bell->SetValueInt("AreaID", 12);
  bell->Init(nullptr, "ambient/Bell_Church.ogg", "c2", 30);
  bell->SetLastArea(12);
  put("interval-in-a-building-as-7", 7, *bell);
  put("interval-in-a-building-as-1", 1, *bell);
  return 0;
}
#endif
