// Materials and animation control, both filled from a model's descriptor.
#include "Material.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "Data.h"
#include "Texture.h"
#include "drawcore/RenderLog.h"
#include "drawcore/Renderer3D.h"
#include "World.h"
#include "drawcore/Object3D.h"
#include "kernel/Core.h"
#include "kernel/Ascii.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

YARVO_IMPLEMENT_CLASS(cl_StandInMaterial, i_Material3D, 0)
YARVO_IMPLEMENT_CLASS(cl_StandInAnimation, i_AnimatedObject3D, 0)

void cl_StandInMaterial::InitFrom(st_MaterialData const& data) {
  m_Name = data.name;
  // An empty technique is skipped because SetTechnique("") would mark the material as having one.
  if (!data.technique.empty()) SetTechnique(data.technique.c_str());
  // Stage textures of the descriptor are loaded by a drawing back end when it draws.
}

// Null means either that the stage was never set or that null was stored there.
i_Texture* cl_StandInMaterial::GetTexture(int stage) {
  auto it = m_Textures.find(stage);
  return it == m_Textures.end() ? nullptr : it->second.Get();
}

// Stages run from 0 to 15. A null texture is accepted and replaces the one held for that stage.
bool cl_StandInMaterial::SetTexture(int stage, i_Texture* texture) {
  if (stage < 0 || stage > 15) {
    RenderLog(EN_RENDER_WARNING, "SetTexture: no stage %d", stage);
    return false;
  }
  m_Textures[stage] = texture;
  return true;
}

std::string cl_StandInMaterial::TextureFileOf(int stage) const {
  auto it = m_TextureFiles.find(stage);
  return it == m_TextureFiles.end() ? std::string() : it->second;
}

// The name is kept and recorded before loading, so TextureFileOf can name a file whose texture
// never loaded. A stage such as 16 is neither kept nor recorded, and SetTexture refuses it at the
// end.
bool cl_StandInMaterial::SetTextureFile(int stage, char const* fileName) {
  if (stage >= 0 && stage <= 15 && fileName) {
    m_TextureFiles[stage] = fileName;
    RecordCall(testing::EN_CALL_SET_TEXTURE_FILE, fileName, {double(stage)});
  }
  i_Renderer3D* renderer = i_Renderer3D::GetInstance();
  // Without a renderer there is nothing to load with: the result is false, but the name stays.
  i_Texture* texture = renderer ? renderer->LoadTexture(fileName, 0) : nullptr;
  if (!texture) return false;
  return SetTexture(stage, texture);
}

// Null clears the technique, while an empty string still counts as having one; the flag keeps the
// two apart.
void cl_StandInMaterial::SetTechnique(char const* name) {
  m_HasTechnique = name != nullptr;
  m_Technique = name ? name : "";
}

void cl_StandInMaterial::SetDiffuseColor(services::cl_RGBA const& colour) {
  m_Diffuse = colour;
  // Recorded under the material's name, so InitFrom should have run for the entry to be traceable.
  RecordCall(testing::EN_CALL_SET_DIFFUSE_COLOUR, m_Name, {colour.r, colour.g, colour.b, colour.a});
}

void cl_StandInMaterial::SetShaderConstant(char const* name, int count, float const* values) {
  // Up to 64 floats are taken. A count of 0 may come with null values and stores an empty
  // constant.
  if (!name || count < 0 || count > 64 || (count > 0 && !values)) {
    RenderLog(EN_RENDER_WARNING, "SetShaderConstant: refused");
    return;
  }
  m_Constants[name].assign(values, values + count);
  // Only the first value goes into the record, or 0 for an empty constant.
  RecordCall(testing::EN_CALL_SET_SHADER_CONSTANT, name, {count > 0 ? double(values[0]) : 0.0});
}

// Asking for fewer values than stored is fine: with 4 stored, a count of 2 copies the first two,
// and a count of 5 returns false and leaves the buffer alone.
bool cl_StandInMaterial::GetShaderConstant(char const* name, int count, float* values) {
  if (!name || !values) return false;
  auto it = m_Constants.find(name);
  if (it == m_Constants.end() || static_cast<int>(it->second.size()) < count) return false;
  for (int i = 0; i < count; ++i) values[i] = it->second[i];
  return true;
}

// An id is an index into the model's list. Since -1 gives null, m_Current can be passed in
// unchecked when nothing plays.
st_AnimationData const* cl_StandInAnimation::Find(int id) const {
  if (!m_spModel || id < 0 || id >= static_cast<int>(m_spModel->animations.size())) return nullptr;
  return &m_spModel->animations[id];
}

int cl_StandInAnimation::GetAnimationCount() {
  return m_spModel ? static_cast<int>(m_spModel->animations.size()) : 0;
}

// Compares without regard to case; if two animations share a name, the lower id wins.
int cl_StandInAnimation::GetAnimationID(char const* name) {
  if (!name || !m_spModel) return -1;
  for (std::size_t i = 0; i < m_spModel->animations.size(); ++i)
    if (kernel::EqualsNoCase(m_spModel->animations[i].name.c_str(), name))
      return static_cast<int>(i);
  return -1;
}

// The text belongs to the model, so the pointer must not outlive it.
char const* cl_StandInAnimation::GetAnimationName(int id) {
  st_AnimationData const* animation = Find(id);
  return animation ? animation->name.c_str() : nullptr;
}

bool cl_StandInAnimation::StopAnimation(int id, float) {
  // Only the playing animation can be stopped. The test for negative ids keeps -1 from matching an
  // idle m_Current.
  if (id != m_Current || id < 0) return false;
  // Must come before m_Current is cleared, as MakeAdvances drops the kept steps when no animation
  // plays.
  MakeAdvances();
  m_Current = -1;
  return true;
}

// Only the id is used. Speed and loop count stay as they were set before.
bool cl_StandInAnimation::PlayAnimation(int id, int, int, float) {
  if (!Find(id)) {
    RenderLog(EN_RENDER_WARNING, "PlayAnimation: no animation %d", id);
    return false;
  }
  // The new animation starts from 0: the advances kept would only have moved the time it drops.
  m_PendingSteps = 0;
  m_Current = id;
  m_Time = 0.0f;
  return true;
}

void cl_StandInAnimation::SetLayerSpeed(int, float speed) {
  // The kept steps were taken at the old speed, so they are made before it changes. The layer
  // number is ignored: one speed serves all.
  MakeAdvances();
  m_Speed = speed;
}

// Visual playback only: nothing the simulation reads depends on it. A step of another length
// (to the bit) makes the kept ones first.
void cl_StandInAnimation::Advance(float elapsed) {
  // Equal steps are merely counted: sixty calls with one elapsed value cost sixty increments.
  // Comparing bits keeps 0 and -0 apart and lets equal NaN patterns match. At the counter's
  // maximum the kept steps are made first, so it cannot wrap to 0.
  if (m_PendingSteps == 0 ||
      (std::bit_cast<uint32_t>(elapsed) == std::bit_cast<uint32_t>(m_PendingStep) &&
       m_PendingSteps < std::numeric_limits<uint32_t>::max())) {
    m_PendingStep = elapsed;
    ++m_PendingSteps;
    return;
  }
  MakeAdvancesThenKeep(elapsed);
}

// The old steps must be made before m_PendingStep is overwritten, since they use its value.
void cl_StandInAnimation::MakeAdvancesThenKeep(float elapsed) {
  MakeAdvances();
  m_PendingStep = elapsed;
  m_PendingSteps = 1;
}

// Brings m_Time up to date. Whatever reads the time or changes the animation or speed has to call
// this first or drop the steps on purpose.
void cl_StandInAnimation::MakeAdvances() {
  uint32_t const steps = m_PendingSteps;
  m_PendingSteps = 0;
  // Neither the animation, nor its length, nor the speed changes while advances are kept.
  st_AnimationData const* animation = Find(m_Current);
  // The count is already 0 here, so steps kept while nothing played are lost and do not move a
  // later animation.
  if (!animation) return;
  float const length = animation->length;
  // Adds one step at a time, because a single multiplication would round differently from
  // advancing on every call.
  for (uint32_t i = 0; i < steps; ++i) {
    m_Time += m_PendingStep * m_Speed;
    // Takes off whole lengths: with length 2 and time 5, 5 / 2 cuts to 2 and leaves 5 - 4 = 1. A
    // length of 0 skips this, and a time below 0 is not wrapped.
    if (length > 0.0f && m_Time >= length) m_Time -= length * static_cast<int>(m_Time / length);
  }
}

// Sets the same speed as SetLayerSpeed, hence the same need to make the kept steps first.
void cl_StandInAnimation::SetLoop(int count, float speed) {
  MakeAdvances();
  m_LoopCount = count;
  m_Speed = speed;
}

int cl_StandInAnimation::GetEventCount(int id) {
  st_AnimationData const* animation = Find(id);
  return animation ? static_cast<int>(animation->events.size()) : 0;
}

// On false, time and text are left untouched. The text points into the model's data.
bool cl_StandInAnimation::GetEvent(int id, int index, float& time, char const*& text) {
  st_AnimationData const* animation = Find(id);
  if (!animation || index < 0 || index >= static_cast<int>(animation->events.size())) return false;
  time = animation->events[index].first;
  text = animation->events[index].second.c_str();
  return true;
}

// A bone set by name, else the owner's bone node in its rest pose.
bool cl_StandInAnimation::GetBoneMatrix(char const* bone, cl_Matrix3x4& matrix) {
  // Set first, so a caller that ignores a false result still has a unit matrix.
  matrix.Unit();
  if (!bone) return false;
  auto it = m_Bones.find(bone);
  if (it != m_Bones.end()) {
    matrix = it->second;
    return true;
  }
  i_Object3D* node = m_pOwner ? m_pOwner->FindBone(bone) : nullptr;
  if (!node) return false;
  node->GetRotationMatrix(matrix);
  cl_Vector3 position;
  node->GetPosition(position);
  // Comes after the rotation has been filled in, so that the position is not overwritten.
  matrix.SetTranslation(position);
  return true;
}

bool cl_StandInAnimation::SetBoneTransform(char const* bone, cl_Matrix3x4 const& matrix) {
  // A transform is stored only for a bone that the owner has, so an animation without an owner
  // takes none.
  if (!bone || !m_pOwner || !m_pOwner->FindBone(bone)) {
    RenderLog(EN_RENDER_WARNING, "SetBoneTransform: no bone \"%s\"", bone ? bone : "(null)");
    return false;
  }
  m_Bones[bone] = matrix;
  return true;
}

bool cl_StandInAnimation::AttachObject(i_Object3D* object) {
  if (!object || !m_pOwner) return false;
  return object->AttachTo(m_pOwner, 0, nullptr);
}

bool cl_StandInAnimation::DetachObject(i_Object3D* object) {
  // Only an object whose direct parent is the owner is let go; one hanging from another node is
  // refused.
  if (!object || !m_pOwner || object->GetParentObject() != m_pOwner) return false;
  return object->Detach();
}

namespace {

// Animation sets are model descriptors of their own under "characters/", read through the file
// system and parsed once per content. A character's own animated object takes its set on every
// peer, shown or not, so the set never depends on a registered 3D world.
std::shared_ptr<st_ModelData const> AnimationSet(char const* name) {
  // Lock and cache are shared by all animated objects and last as long as the program.
  static std::mutex lock;
  static std::map<std::string,
                  std::pair<std::vector<unsigned char>, std::shared_ptr<st_ModelData const>>>
      sets;
  // The name must be a plain one: empty names, either slash and ".." are refused, so the path
  // built below stays directly under the folder.
  if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\') ||
      std::strstr(name, ".."))
    return nullptr;
  std::string const file = std::string("characters/") + name + ".model.json";
  std::vector<unsigned char> bytes;
  // Reads at most 1048576 bytes, and does so before taking the lock, so a slow read does not hold
  // up other threads.
  if (!ReadDataFile(file.c_str(), bytes, 1 << 20)) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  auto& kept = sets[name];
  // The file is read on each call and parsed again only if its bytes differ. Those who hold the
  // former set keep it through their shared pointer. A parse that gave null is tried again next
  // time.
  if (!kept.second || kept.first != bytes) {
    kept.second = ParseModel((std::string("characters/") + name + ".nif").c_str(), bytes);
    // Moved only after parsing, which still needs the bytes.
    kept.first = std::move(bytes);
  }
  return kept.second;
}

}  // namespace

// On failure the model in use stays as it was.
bool cl_StandInAnimation::SetAnimationSet(char const* name) {
  std::shared_ptr<st_ModelData const> set = AnimationSet(name);
  if (!set) {
    RenderLog(EN_RENDER_WARNING, "SetAnimationSet: no animation set \"%s\"",
              name ? name : "(null)");
    return false;
  }
  SetModel(set);
  return true;
}

// The same animation by name, since two models may number their animations differently.
void cl_StandInAnimation::CopyAnimationState(i_AnimatedObject3D* other) {
  auto* from = ::yarvo::DynamicCast<cl_StandInAnimation>(other);
  if (!from || from == this) return;
  // The other's time lags behind until its kept steps are made, so this must precede reading it.
  from->MakeAdvances();
  // Everything the kept advances would change is taken from the other.
  m_PendingSteps = 0;
  st_AnimationData const* playing = from->Find(from->m_Current);
  // If this model has no animation of that name, the id becomes -1 and the time 0, while loop
  // count and speed are still copied.
  m_Current = playing ? GetAnimationID(playing->name.c_str()) : -1;
  m_LoopCount = from->m_LoopCount;
  m_Speed = from->m_Speed;
  m_Time = m_Current >= 0 ? from->m_Time : 0.0f;
}

// The second argument is the step to advance by; the first is ignored.
void cl_StandInAnimation::Update(float, float length) { Advance(length); }

// Drops the kept steps, since the time goes back to 0 anyway. The model and the bone transforms
// stay.
void cl_StandInAnimation::ResetAnimation() {
  m_PendingSteps = 0;
  m_Current = -1;
  m_LoopCount = 0;
  m_Speed = 1.0f;
  m_Time = 0.0f;
}

float cl_StandInAnimation::GetAnimationLength(int id) {
  st_AnimationData const* animation = Find(id);
  return animation ? animation->length : 0.0f;
}

// Gives an empty string both for a material of another class and for a stage without a file name.
std::string testing::TextureFile(i_Material3D* material, int stage) {
  auto* own = ::yarvo::DynamicCast<cl_StandInMaterial>(material);
  return own ? own->TextureFileOf(stage) : std::string();
}

}  // namespace yarvo::platform::renderer
