// Cutscene cameras as a savegame holds them: the first byte chooses the version the camera's record
// is read as when the stream names none (1 has no focus point, 2 has), the rest is the stream. Any
// bytes must load or fail without crashing or hanging; a record that fails leaves the camera's pose
// as it was; what loaded is inactive, blends on and saves again.
//
// Seeds (corpus/CutsceneCameraLoad/) are cameras holding their pose or in a linear, sine, logistic
// or zero-length blend, read as versions 2 and 1; they are made by this file built with
// -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GameFuzz.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/CutsceneCamera.h"

using namespace yarvo::orvelgameobjects;
using yarvo::services::cl_Vector3;

namespace {

void Prepare(cl_CutsceneCamera& camera) { camera.Set(9, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}); }

bool Kept(cl_CutsceneCamera& camera) {
  return camera.GetAreaID() == 9 && camera.GetEyePos() == cl_Vector3(1, 2, 3) &&
         camera.GetRotation() == cl_Vector3(4, 5, 6) && camera.GetFocus() == cl_Vector3(7, 8, 9) &&
         camera.GetBlendMode() == cl_CutsceneCamera::EN_BLEND_NONE;
}

void Exercise(cl_CutsceneCamera& camera) {
  if (camera.IsActive()) std::abort();
  for (float elapsed : {0.0f, 0.1f, 1.0f, 100.0f}) camera.ProcessMovement(elapsed);
  camera.HandleCollision();
  (void)camera.GetCutscene();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_CutsceneCamera>(
      data, size, cl_CutsceneCamera::m_cs, cl_CutsceneCamera::kRecordVersion + 1,
      {{&cl_CutsceneCamera::m_cs, false}, {&yarvo::kernel::cl_CoreNode::m_cs, false}}, Prepare,
      Kept, Exercise);
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, unsigned char version, cl_CutsceneCamera& camera) {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(camera);
    yarvo::services::cl_MemStream memory;
    if (!out.Save(memory)) std::abort();
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.put(static_cast<char>(version));
    file.write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  };
  yarvo::cl_SmartPointer<cl_CutsceneCamera> still = new cl_CutsceneCamera();
  still->Set(4, {100, 300, -50}, {30, 190, 0}, {100, 0, 200});
  put("holding-as-2", 2, *still);
  yarvo::cl_SmartPointer<cl_CutsceneCamera> blending = new cl_CutsceneCamera();
  blending->SetName("Overlook");
  blending->Set(4, {0, 200, 0}, {20, 170, 0}, {0, 0, 500});
  blending->Blend(3.0f, cl_CutsceneCamera::EN_BLEND_SINE);
  blending->Set(4, {400, 250, 0}, {25, -170, 0}, {0, 0, 500});
  blending->ProcessMovement(1.5f);
  put("sine-blend-halfway-as-2", 2, *blending);
  put("sine-blend-halfway-as-1", 1, *blending);
  put("holding-as-1", 1, *still);
  blending->Blend(0.0f, cl_CutsceneCamera::EN_BLEND_LOGISTIC);
  put("blend-of-no-length-as-2", 2, *blending);
  yarvo::cl_SmartPointer<cl_CutsceneCamera> turning = new cl_CutsceneCamera();
  turning->Set(0, {0, 100, 0}, {10, 170, 0}, {0, 0, 0});
  turning->Blend(2.0f, cl_CutsceneCamera::EN_BLEND_LINEAR);
  turning->Set(0, {0, 100, 300}, {10, -170, 0}, {0, 0, 0});
  put("linear-turn-through-180-as-2", 2, *turning);
  turning->ProcessMovement(0.5f);
  put("linear-turn-a-quarter-in-as-2", 2, *turning);
  yarvo::cl_SmartPointer<cl_CutsceneCamera> easing = new cl_CutsceneCamera();
  easing->SetValueInt("Shot", 3);
  easing->Set(77, {-5, 40, 5}, {0, 90, 0}, {0, 40, 0});
  easing->Blend(1.0f, cl_CutsceneCamera::EN_BLEND_LOGISTIC);
  easing->Set(77, {-50, 40, 50}, {5, 45, 0}, {0, 40, 0});
  put("logistic-blend-in-a-room-as-2", 2, *easing);
  put("logistic-blend-in-a-room-as-1", 1, *easing);
  return 0;
}
#endif
