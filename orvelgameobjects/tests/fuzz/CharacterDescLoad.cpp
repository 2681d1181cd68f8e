// A character's look as a peer sends it (a data stream) and a savegame holds it (a serialise
// stream): the same record. Any bytes must load whole or not at all, on both streams alike,
// never read beyond the bytes nor take a hand-model name from outside the data; what loaded
// saves to a record that loads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_CharacterDesc;

namespace {

std::vector<unsigned char> Saved(cl_CharacterDesc const& desc) {
  yarvo::services::cl_MemStream memory;
  desc.Save(memory);
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

bool LoadSerialised(std::vector<unsigned char> const& bytes, cl_CharacterDesc& desc) {
  yarvo::services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  yarvo::kernel::cl_SerializeStream stream;
  stream.SetStream(&memory);
  bool const loaded = desc.Load(stream);
  stream.SetStream(nullptr);
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  // The copy ends where the bytes end, so that a read beyond them is caught.
  std::vector<unsigned char> const bytes(data, data + size);
  cl_CharacterDesc fromPeer;
  yarvo::services::cl_MemStream peer(bytes.data(), static_cast<int>(bytes.size()), false);
  bool const peerLoaded = fromPeer.Load(peer);
  cl_CharacterDesc fromSave;
  bool const saveLoaded = LoadSerialised(bytes, fromSave);
  if (peerLoaded != saveLoaded) std::abort();
  if (!peerLoaded) return 0;
  for (cl_CharacterDesc const* desc : {&fromPeer, &fromSave}) {
    if (!cl_CharacterDesc::IsHandModelName(desc->m_HandModel[0].GetBuffer()) ||
        !cl_CharacterDesc::IsHandModelName(desc->m_HandModel[1].GetBuffer()))
      std::abort();
  }
  std::vector<unsigned char> const written = Saved(fromPeer);
  if (written != Saved(fromSave) || written.size() > size) std::abort();
  cl_CharacterDesc again;
  if (!LoadSerialised(written, again) || Saved(again) != written) std::abort();
  (void)again.Compare(fromPeer);
  (void)cl_CharacterDesc::TranslateHairColor(again.m_HairColor);
  (void)cl_CharacterDesc::TranslateClothColor(again.m_ClothColor);
  return 0;
}
