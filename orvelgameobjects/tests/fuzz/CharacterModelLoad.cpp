// A character model as a savegame holds it: the world link, place, turn, a reserved value, the
// description, the sim, in-terrain and the visibility override. The first byte chooses the
// reader: even, the savegame's object graph limited to character models; odd, the bare record.
// Any bytes must load whole or leave the model as it was, and what loaded comes back hidden and
// saves to a record that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "orvelgameobjects/CharacterModel.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_CharacterModel;

namespace {

// Loads the bare record into `model`; the result of Load.
bool LoadRecord(cl_CharacterModel& model, uint8_t const* data, std::size_t size) {
  yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = model.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

// What a loaded model must stand: hidden, no render model, and nothing without a world.
void Exercise(cl_CharacterModel& model) {
  if (model.GetVisible() || model.GetRenderModel()) std::abort();
  model.SetupRenderData(0.0f, 0.1f);
  model.SetFacialExpression("smile", 1.0f, yarvo::orvelgameobjects::EN_EXPRESSION_FADE_SET, 0.0f,
                            0);
  model.SetVisible(true);
  if (model.GetRenderModel() || model.GetExpressionCnt() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  if (data[0] % 2 == 0) {
    gamefuzz::LoadEachAndSave<cl_CharacterModel>(data + 1, size - 1, {},
                                                 {{&cl_CharacterModel::m_cs, false}}, Exercise);
    return 0;
  }
  yarvo::cl_SmartPointer<cl_CharacterModel> model = new cl_CharacterModel();
  std::vector<unsigned char> const untouched = gamefuzz::SavedRecord(*model);
  if (!LoadRecord(*model, data + 1, size - 1)) {
    if (gamefuzz::SavedRecord(*model) != untouched) std::abort();
    return 0;
  }
  Exercise(*model);
  std::vector<unsigned char> const saved = gamefuzz::SavedRecord(*model);
  yarvo::cl_SmartPointer<cl_CharacterModel> again = new cl_CharacterModel();
  if (!LoadRecord(*again, saved.data(), saved.size()) || gamefuzz::SavedRecord(*again) != saved)
    std::abort();
  return 0;
}
