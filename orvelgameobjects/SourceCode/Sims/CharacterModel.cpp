/*
 * Keeps one character's place, look and animation, borrowing a render model from
 * cl_CharacterModelFactory while the character is shown. SetVisible does the borrowing and
 * returning and carries the animation state across both ways. Each frame, SetupRenderData mixes
 * the facial expressions, settles visibility in the terrain, then places the shown object or just
 * counts an animation step for a hidden one. Counted steps, and those a sleeping sim object owes,
 * must become real advances before the animation is read or copied. The bone accumulators are
 * static scratch space, shared by all models and refilled by each in turn.
 */
#include "orvelgameobjects/CharacterModel.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/World3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimObject.h"
#include "services/PerfLog.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharacterModel, cl_Serializeable, 0)

// ---- model ----

std::vector<st_SetupBoneStore>* cl_CharacterModel::ms_pBoneAccum = nullptr;
// Follows the size of ms_pBoneAccum and is set again wherever that vector is made or grown.
uint32_t cl_CharacterModel::ms_BoneAccumCnt = 0;
uint32_t cl_CharacterModel::ms_CharacterModelDetailLevel = 1;
uint32_t cl_CharacterModel::ms_SkipLODLevel = 0;

namespace {

// What the camera is asked about a character in the terrain: its radius and the range.
constexpr float kViewRadius = 1000.0f;
constexpr float kViewRange = 10000.0f;
constexpr char const* kAnimationSet = "CharacterAnimation";
// Weights at or below this do not count as an expression being shown.
constexpr float kShownWeight = 0.01f;
// A fade with less time left than this has ended.
constexpr float kFadeEnd = 0.001f;
// Sums of bone weights within these bounds are used as they are.
constexpr float kWeightSumLow = 0.98f;
constexpr float kWeightSumHigh = 1.02f;
constexpr float kThird = 0.33333334f;

// The pose's bone matrix: the scale on the diagonal, turned about x and y by minus their
// angles and about z by its angle, then moved by the translation.
services::cl_Matrix3x4 BoneMatrix(st_FacialBonePose const& pose) {
  services::cl_Matrix3x4 matrix;
  matrix.m[0][0] = pose.m_Scale.x;
  matrix.m[1][1] = pose.m_Scale.y;
  matrix.m[2][2] = pose.m_Scale.z;
  services::cl_Matrix3x4 turn;
  turn.RotateX(-pose.m_Rotation.x);
  matrix *= turn;
  turn.RotateY(-pose.m_Rotation.y);
  matrix *= turn;
  turn.RotateZ(pose.m_Rotation.z);
  matrix *= turn;
  matrix.SetTranslation(pose.m_Translation);
  return matrix;
}

}  // namespace

// The description starts out as changed, so the first UpdateRenderModel that finds both a render
// model and a world applies it and then clears the flag.
cl_CharacterModel::cl_CharacterModel() { m_Desc.m_Changed = true; }

cl_CharacterModel::cl_CharacterModel(cl_OrvelWorld* world, cl_CharacterDesc const& desc)
    : m_pWorld(world), m_Desc(desc) {
  m_Desc.m_Changed = true;
}

cl_CharacterModel::~cl_CharacterModel() {
  if (m_spRenderModel) {
    // PeekInstance does not make a factory, so a model that outlives the factory simply drops its
    // render model here.
    if (cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance()) {
      factory->ReleaseRenderModel(*m_spRenderModel);
    }
  }
  // The sleeper hands its steps over through HoldSleptSteps, which needs this model's fields and
  // animated object, so it is woken before they are let go.
  WakeSleeper();
  m_ExpressionPoses.clear();
  m_spParentObject3D = nullptr;
  // Made before the reference is dropped, so that anyone else holding the animated object finds it
  // advanced up to the last frame.
  MakeHeldAdvances();
  m_spAnimatedObject3D = nullptr;
  m_spRenderModel = nullptr;
}

// The accumulators may be needed again afterwards: SetFacialExpression and SetupFacialExpressions
// both make them anew when the pointer is null.
void cl_CharacterModel::FreeStaticData() {
  delete ms_pBoneAccum;
  ms_pBoneAccum = nullptr;
  ms_BoneAccumCnt = 0;
}

drawcore::i_Object3D* cl_CharacterModel::GetObject3D() {
  return m_spRenderModel ? m_spRenderModel->GetObject3D() : nullptr;
}

void cl_CharacterModel::PlaceObject(drawcore::i_Object3D* object) {
  if (!object) return;
  object->SetPosition(m_Position);
  object->SetRotation(m_Rotation);
  object->SetValueInt("GameObj", m_SimID);
}

// The object carries the sim's id in its "GameObj" value, so a change made while the model is
// shown must be written there too. A hidden model gets it from PlaceObject when it is next shown.
void cl_CharacterModel::SetSimID(int id) {
  m_SimID = id;
  if (drawcore::i_Object3D* object = GetObject3D()) object->SetValueInt("GameObj", id);
}

void cl_CharacterModel::SetScene(drawcore::i_Scene3D* scene) {
  // Remembered even when there is no object yet: SetVisible passes m_pScene back into this method
  // once it has borrowed a render model.
  m_pScene = scene;
  drawcore::i_Object3D* object = GetObject3D();
  // The scene compared is the object's own, not m_pScene, so a freshly borrowed object is still
  // added although m_pScene has not changed. An object hanging on a parent is left where it is.
  if (!object || m_spParentObject3D || object->GetScene() == scene) return;
  if (drawcore::i_Scene3D* present = object->GetScene()) present->RemoveObject(object);
  object->SetPosition(m_Position);
  object->SetRotation(m_Rotation);
  if (scene) scene->AddObject(object);
}

void cl_CharacterModel::SetParentObject3D(drawcore::i_Object3D* parent) {
  // Woken before m_InTerrain changes, because HoldSleptSteps looks at that flag when it takes over
  // the slept steps.
  WakeSleeper();
  m_spParentObject3D = parent;
  // A character on a parent is no longer subject to the camera test in SetupRenderData. Taking the
  // parent away does not set the flag again.
  if (parent) m_InTerrain = false;
  if (!m_spRenderModel) return;
  m_spRenderModel->SetParentObject3D(parent);
  if (!parent) {
    // Back from the parent into the model's own scene.
    SetVisible(false);
    // Showing borrows a render model anew, and that path runs SetScene and PlaceObject, which put
    // the object into m_pScene at the model's own position.
    SetVisible(true);
  }
}

// Showing needs both the request and m_OverrideVisibility; in the other cases a held render model
// goes back to the factory. Repeated calls with the same value are cheap, since a render model is
// borrowed only if none is held and returned only if there is one.
void cl_CharacterModel::SetVisible(bool visible) {
  WakeSleeper();
  if (visible && m_OverrideVisibility) {
    if (!m_spRenderModel) {
      PERFORMACELOGGER("CharacterModel_MakeVisible");
      cl_CharacterModelFactory* factory =
          m_pWorld ? cl_CharacterModelFactory::GetInstance() : nullptr;
      if (!factory) return;  // a model without a world cannot be shown
      // The model key is chosen for the copy shown: the sim's own description is saved and
      // must not depend on which sims this peer's camera happens to see.
      cl_CharacterDesc shown = m_Desc;
      factory->UpdateModelID(shown);
      m_spRenderModel = factory->GetRenderModel(&shown);
      if (m_spRenderModel) {
        // Scene first, then the parent, so that SetScene's test for a parent decides whether the
        // object enters the scene by itself.
        SetScene(m_pScene);
        if (m_spParentObject3D) m_spRenderModel->SetParentObject3D(m_spParentObject3D);
        drawcore::i_AnimatedObject3D* lent = m_spRenderModel->GetAnimatedObject3D();
        // The held steps are made first, so that the state copied to the lent object is that of
        // the present frame and not of the last time the animation was read.
        MakeHeldAdvances();
        if (m_spAnimatedObject3D && lent) lent->CopyAnimationState(m_spAnimatedObject3D);
        PlaceObject(m_spRenderModel->GetObject3D());
      }
    }
    m_Visible = true;
    return;
  }
  if (m_spRenderModel) {
    drawcore::i_AnimatedObject3D* lent = m_spRenderModel->GetAnimatedObject3D();
    // Clears the count before the lent state is copied back; steps left over would later be
    // advanced on top of the newer state.
    MakeHeldAdvances();
    if (m_spAnimatedObject3D && lent) m_spAnimatedObject3D->CopyAnimationState(lent);
    // The local reference keeps the render model alive while the member is already empty, until
    // the factory's pool has taken its own.
    cl_SmartPointer<cl_CharRenderModel> returned = m_spRenderModel;
    m_spRenderModel = nullptr;
    if (cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance()) {
      factory->ReleaseRenderModel(*returned);
    }
  }
  // With the override off, a request to show is still recorded as true although nothing is shown.
  // SetOverrideVisibility relies on this: it passes m_Visible back in, and the character reappears
  // once the override is on again.
  m_Visible = visible;
}

void cl_CharacterModel::SetOverrideVisibility(bool visible) {
  WakeSleeper();
  m_OverrideVisibility = visible;
  SetVisible(m_Visible);
}

void cl_CharacterModel::UpdateRenderModel() {
  // The flag stays set while there is no render model or no world, so a change made to a hidden
  // character is not lost.
  if (!m_Desc.m_Changed || !m_spRenderModel || !m_pWorld) return;
  PERFORMACELOGGER("cl_CharacterModel_UpdateRenderModel");
  cl_CharacterDesc shown = m_Desc;  // as when shown: the model key stays out of the record
  cl_CharacterModelFactory::GetInstance()->UpdateModelID(shown);
  // Held by a smart pointer so that the old object cannot be freed during UpdateDesc; its address
  // could otherwise be reused and make the comparison below fail to see the replacement.
  cl_SmartPointer<drawcore::i_Object3D> old = m_spRenderModel->GetObject3D();
  // Read before UpdateDesc, since the old object may no longer be in the scene afterwards.
  drawcore::i_Scene3D* scene = old ? old->GetScene() : nullptr;
  m_spRenderModel->UpdateDesc(*m_pWorld, shown);
  drawcore::i_Object3D* object = m_spRenderModel->GetObject3D();
  if (object && object != old.Get()) {
    // The model was replaced: the new object takes the old one's place.
    object->SetPosition(m_Position);
    object->SetRotation(m_Rotation);
    if (scene) scene->AddObject(object);
    if (m_spParentObject3D) m_spRenderModel->SetParentObject3D(m_spParentObject3D);
    object->SetValueInt("GameObj", m_SimID);
  }
  m_Desc.m_Changed = false;
}

void cl_CharacterModel::SetupRenderData(float time, float length) {
  auto const setup = [ this, time, length ]() __attribute__((always_inline)) {
    // Called while its character sleeps: by another's frame, which counts after the sleeper's.
    WakeSleeper();
    // Runs before visibility is settled, so the mixing works with m_Visible as the previous frame
    // left it.
    if (m_ExpressionCnt != 0) SetupFacialExpressions(time, length);
    if (m_InTerrain) {
      // Outdoors only what the main camera sees holds a render model.
      bool visible = false;
      if (m_OverrideVisibility) {
        // Leaves before a step is counted. OnlyCountsSteps and HoldSleptSteps treat a terrain
        // model without a world in the same way and must stay in line with this.
        if (!m_pWorld) return;
        drawcore::i_Camera3D* camera = m_pWorld->GetMainCamera();
        // A camera looking into another scene cannot see this character, whatever its position.
        if (camera && camera->GetScene() == m_pScene) {
          services::cl_Vector3 position = m_Position;
          if (m_spParentObject3D) m_spParentObject3D->GetWorldPosition(position);
          visible = camera->IsPointVisible(position, kViewRadius, kViewRange);
        }
      }
      // Hidden and holding no render model (every character of a world without a camera),
      // there is nothing to give back: the model only stays hidden.
      if (visible || m_spRenderModel) {
        SetVisible(visible);
      } else {
        m_Visible = false;
      }
    }
    if (!m_spRenderModel) {
      if (!m_spAnimatedObject3D) return;
      // Held back while the steps keep their length (nearly always), so that the frame does not
      // read the animation; made as they were held.
      if (m_HeldSteps != 0 &&
          (std::bit_cast<uint32_t>(length) != std::bit_cast<uint32_t>(m_HeldStep) ||
           m_HeldSteps == std::numeric_limits<uint32_t>::max()))
        MakeHeldAdvancesNow();
      // Here either no steps are held or they have exactly this length, so one length and one
      // count describe them all. Three frames of 0.05 followed by one of 0.1 lead to three
      // advances of 0.05 and then one held step of 0.1. Lengths are compared by their bits, so 0.0
      // and -0.0 count as different and a NaN matches itself.
      m_HeldStep = length;
      ++m_HeldSteps;
      return;
    }
    if (!m_spRenderModel->GetObject3D()) return;
    // May replace the object, which is why it is fetched again below instead of being kept from
    // the test above.
    if (m_Desc.m_Changed) UpdateRenderModel();
    if (drawcore::i_Object3D* object = m_spRenderModel->GetObject3D()) {
      object->SetRenderPosition(m_Position, length);
      object->SetRenderRotation(m_Rotation, length);
    }
  };
  // The scope is there only while the performance logger records: off, as nearly always, the
  // hidden model's frame is a few tests and a jump to its animation's advance.
  if (services::cl_PerfLog::IsEnabled()) {
    PERFORMACELOGGER("cl_CharacterModel_SetupRenderData");
    setup();
    return;
  }
  setup();
}

void cl_CharacterModel::NoteFrameReads(playcore::st_FrameReads& reads) const {
  reads.Add(this);
  reads.Add(&m_HeldStep);
}

// Makes one Advance call per held step: four steps of 0.05 are four calls, not one of 0.2, so the
// result matches advancing in each frame. The count is cleared first, so the steps are used up
// even when there is no animated object.
void cl_CharacterModel::MakeHeldAdvancesNow() {
  uint32_t const steps = m_HeldSteps;
  m_HeldSteps = 0;
  if (!m_spAnimatedObject3D) return;
  for (uint32_t i = 0; i < steps; ++i) m_spAnimatedObject3D->Advance(m_HeldStep);
}

// True when a frame of SetupRenderData would do nothing but count a step, so that a sleeper may
// count in its place. Expressions, a render model or a sleeper already noted rule that out. In the
// terrain with the override on, it takes a world without a main camera: with a camera the
// character might come into view, and without a world the frame returns before counting.
bool cl_CharacterModel::OnlyCountsSteps() const {
  if (m_ExpressionCnt != 0 || m_spRenderModel || m_pSleeper) return false;
  if (!m_InTerrain || !m_OverrideVisibility) return true;
  cl_OrvelWorld* world = m_pWorld.Get();
  return world && !world->GetMainCamera();
}

void cl_CharacterModel::HoldSleptSteps(playcore::cl_SimObject const* sleeper, uint64_t steps,
                                       float length) {
  // Only the sim object noted as the sleeper is heeded, and the note is cleared at once, so the
  // same sleep cannot be added twice.
  if (!sleeper || m_pSleeper != sleeper) return;
  m_pSleeper = nullptr;
  // The render data's hidden path (see SetupRenderData), `steps` times.
  if (m_InTerrain) {
    if (m_OverrideVisibility && !m_pWorld) return;
    m_Visible = false;
  }
  if (!m_spAnimatedObject3D) return;
  while (steps != 0) {
    if (m_HeldSteps != 0 &&
        (std::bit_cast<uint32_t>(length) != std::bit_cast<uint32_t>(m_HeldStep) ||
         m_HeldSteps == std::numeric_limits<uint32_t>::max()))
      MakeHeldAdvancesNow();
    m_HeldStep = length;
    // The count has 32 bits and `steps` has 64, so they are taken in portions. With 4294967290
    // held and 10 to add, the room is 5: five are taken, the full count is made into advances on
    // the next round, and the other five start a new count.
    uint64_t const room = std::numeric_limits<uint32_t>::max() - m_HeldSteps;
    uint64_t const taken = std::min(steps, room);
    m_HeldSteps += static_cast<uint32_t>(taken);
    steps -= taken;
  }
}

// Needs m_pSleeper to be set, as it is used without a test. It is copied to a local because
// HoldSleptSteps clears the member while WakePhysics is still running.
void cl_CharacterModel::WakeSleeperNow() {
  playcore::cl_SimObject* const sleeper = m_pSleeper;
  sleeper->WakePhysics();
  // Woken, it has handed its steps over; one that could not be woken is not asked again.
  m_pSleeper = nullptr;
}

void cl_CharacterModel::InitPhysicsData(float /*unused*/) {
  WakeSleeper();
  // Does nothing once the animated object exists. If the world has no model world yet, the member
  // stays null and a later call tries again.
  if (m_spAnimatedObject3D || !m_pWorld) return;
  drawcore::i_World3D* world3D = m_pWorld->GetModelWorld3D();
  cl_SmartPointer<drawcore::i_AnimatedObject3D> made =
      world3D ? world3D->CreateAnimatedObject() : nullptr;
  if (made) made->SetAnimationSet(kAnimationSet);
  m_spAnimatedObject3D = made;
}

drawcore::i_AnimatedObject3D* cl_CharacterModel::GetAnimatedObject3D() {
  WakeSleeper();
  // While the character is shown, the animation runs on the lent object and the model's own one is
  // out of date, so the lent one is preferred.
  if (m_spRenderModel) {
    if (drawcore::i_AnimatedObject3D* lent = m_spRenderModel->GetAnimatedObject3D()) return lent;
  }
  // Made on first request too: every peer asks for animation lengths, shown or not.
  if (!m_spAnimatedObject3D) InitPhysicsData(0.0f);
  // The caller may read the animation, so the steps counted while hidden are made before the
  // object is handed out.
  MakeHeldAdvances();
  return m_spAnimatedObject3D;
}

// ---- facial expressions ----

void cl_CharacterModel::SetFacialExpression(char const* name, float weight, en_Expression_Fade fade,
                                            float time, en_Expression_Channel channel) {
  WakeSleeper();
  if (!m_pWorld) return;
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  if (!ms_pBoneAccum) {
    ms_BoneAccumCnt = factory->GetFacialBoneCnt();
    ms_pBoneAccum = new std::vector<st_SetupBoneStore>(ms_BoneAccumCnt);
  }
  st_FacialExpression const* expression = factory->GetFacialExpression(name);
  if (!expression) return;
  st_FacialExpressionPose* pose = nullptr;
  // An expression has at most one pose. Finding the present one keeps its current weight, from
  // which a new fade can go on.
  for (auto const& slot : m_ExpressionPoses) {
    if (slot && slot->m_pExpression == expression) pose = slot.get();
  }
  if (!pose) {
    for (auto& slot : m_ExpressionPoses) {
      // Ended poses leave an empty slot behind, which is used again before the list grows.
      if (slot) continue;
      slot = std::make_unique<st_FacialExpressionPose>();
      pose = slot.get();
      break;
    }
  }
  if (!pose) {
    m_ExpressionPoses.push_back(std::make_unique<st_FacialExpressionPose>());
    pose = m_ExpressionPoses.back().get();
  }
  // Counts only a target that goes from below 0.01 to above it: from 0 to 0.5 raises the count, a
  // later change from 0.5 to 0.8 does not. SetupRenderData mixes expressions only while the count
  // is not 0.
  if (weight > kShownWeight && pose->m_TargetWeight < kShownWeight && m_ExpressionCnt < UINT8_MAX)
    ++m_ExpressionCnt;
  if (fade == EN_EXPRESSION_FADE_SET) pose->m_Weight = weight;
  // Must follow the line above, so that an immediate set starts at its own weight. Other fades
  // start from the weight shown now, so one that interrupts another halfway does not jump.
  pose->m_StartWeight = pose->m_Weight;
  pose->m_Fade = fade;
  pose->m_TargetWeight = weight;
  pose->m_Channel = channel;
  pose->m_FadeTime = time;
  pose->m_TimeLeft = time;
  pose->m_pExpression = expression;
}

// A channel of -1 means all channels. The count of expressions is left alone here;
// SetupFacialExpressions lowers it as each fade ends.
void cl_CharacterModel::FadeOutAllFacialExpressions(float time, en_Expression_Channel channel) {
  WakeSleeper();
  for (auto& pose : m_ExpressionPoses) {
    if (!pose || (channel != -1 && pose->m_Channel != channel)) continue;
    pose->m_FadeTime = time;
    pose->m_TimeLeft = time;
    pose->m_StartWeight = pose->m_Weight;
    pose->m_Fade = EN_EXPRESSION_FADE_OUT;
  }
}

// Gives the weight the expression is heading for, not the one shown at the moment, and 0 for an
// unknown name or one without a pose.
float cl_CharacterModel::GetExpressionFinalWeight(char const* name) const {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance();
  st_FacialExpression const* expression = factory ? factory->GetFacialExpression(name) : nullptr;
  if (!expression) return 0.0f;
  for (auto const& pose : m_ExpressionPoses) {
    if (pose && pose->m_pExpression == expression) return pose->m_TargetWeight;
  }
  return 0.0f;
}

// Looks at channel 0 alone and uses the same limit for an ended fade as SetupFacialExpressions.
bool cl_CharacterModel::GetIsMoodFading() const {
  for (auto const& pose : m_ExpressionPoses) {
    if (pose && pose->m_Channel == 0 && pose->m_TimeLeft >= kFadeEnd) return true;
  }
  return false;
}

void cl_CharacterModel::SetupFacialExpressions(float /*time*/, float length) {
  // Works in three passes: mark all bones untouched, age each pose and add its bones to the
  // accumulators by weight, then even out each touched bone and hand it to the animation.
  PERFORMACELOGGER("cl_CharacterModel_SetupFacialExpressions");
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  // Bones registered after the accumulators were made get theirs now.
  if (!ms_pBoneAccum) ms_pBoneAccum = new std::vector<st_SetupBoneStore>();
  if (ms_pBoneAccum->size() < factory->GetFacialBoneCnt())
    ms_pBoneAccum->resize(factory->GetFacialBoneCnt());
  ms_BoneAccumCnt = static_cast<uint32_t>(ms_pBoneAccum->size());
  std::vector<st_SetupBoneStore>& accum = *ms_pBoneAccum;
  // A negative sum marks a bone that no pose has touched in this call. A sum of 0 is different:
  // such a bone was touched and has to be written.
  for (st_SetupBoneStore& store : accum) store.m_WeightSum = -1.0f;
  bool touched = false;
  for (auto& slot : m_ExpressionPoses) {
    st_FacialExpressionPose* pose = slot.get();
    if (!pose) continue;
    bool ended = false;
    switch (pose->m_Fade) {
      case EN_EXPRESSION_FADE_SET:
        if (pose->m_Weight < kShownWeight) {
          ended = true;
        } else {
          pose->m_Weight = pose->m_TargetWeight;
        }
        break;
      case EN_EXPRESSION_FADE_TO:
        pose->m_TimeLeft -= length;
        if (pose->m_TimeLeft < kFadeEnd) {
          // A finished fade turns into a held weight. One that faded to 0 is therefore ended by
          // the case above on the next call, not on this one.
          pose->m_Fade = EN_EXPRESSION_FADE_SET;
          pose->m_Weight = pose->m_TargetWeight;
        } else {
          // Runs in a straight line from start to target as the time left shrinks: from 0 to 1
          // over 2 seconds, with 0.5 left, gives 1 + (0 - 1) * 0.5 / 2 = 0.75.
          pose->m_Weight = pose->m_TargetWeight + (pose->m_StartWeight - pose->m_TargetWeight) *
                                                      pose->m_TimeLeft / pose->m_FadeTime;
        }
        break;
      case EN_EXPRESSION_FADE_OUT:
        pose->m_TimeLeft -= length;
        if (pose->m_TimeLeft < kFadeEnd) {
          ended = true;
        } else {
          // From 0.8 over 2 seconds, with 0.5 left, this gives 0.8 * 0.5 / 2 = 0.2.
          pose->m_Weight = pose->m_StartWeight * pose->m_TimeLeft / pose->m_FadeTime;
        }
        break;
      case EN_EXPRESSION_FADE_RISE_HOLD_FALL: {
        pose->m_TimeLeft -= length;
        if (pose->m_TimeLeft < kFadeEnd) {
          ended = true;
          break;
        }
        // The time is split into equal thirds for rising, holding and falling. With a fade time of
        // 3, start 0 and target 1, the weight is about 0.5 at 2.5 left, 1 at 1.5 left and about
        // 0.5 again at 0.5 left.
        float const third = pose->m_FadeTime * kThird;
        if (pose->m_TimeLeft > 2.0f * third) {
          pose->m_Weight = pose->m_TargetWeight + (pose->m_StartWeight - pose->m_TargetWeight) *
                                                      (pose->m_TimeLeft - 2.0f * third) / third;
        } else if (pose->m_TimeLeft <= third) {
          pose->m_Weight = pose->m_TargetWeight * pose->m_TimeLeft / third;
        } else {
          pose->m_Weight = pose->m_TargetWeight;
        }
        break;
      }
    }
    // An ended pose still takes part with weight 0, so its bones go back to rest.
    if (ended) pose->m_Weight = 0.0f;
    // Hidden characters skip the bone work, but their poses have already aged above, so fades run
    // out on time unseen.
    if (pose->m_pExpression && m_Visible) {
      for (auto const& bone : pose->m_pExpression->m_BonePoses) {
        // A bone entry without a name has the id -1 and is passed over here.
        if (bone->m_BoneID < 0 || static_cast<std::size_t>(bone->m_BoneID) >= accum.size())
          continue;
        st_SetupBoneStore& store = accum[static_cast<std::size_t>(bone->m_BoneID)];
        if (store.m_WeightSum < 0.0f) {
          // The first pose to reach a bone clears what an earlier frame or another model left in
          // the shared accumulator.
          for (auto& row : store.m_Matrix.m) row[0] = row[1] = row[2] = 0.0f;
          store.m_WeightSum = 0.0f;
        }
        store.m_Matrix.AddWeighted(BoneMatrix(*bone), pose->m_Weight);
        store.m_WeightSum += pose->m_Weight;
        touched = true;
      }
    }
    if (ended) {
      // Only the pose is freed; the slot stays in the list, so the loop goes on undisturbed and
      // SetFacialExpression can fill it again.
      slot.reset();
      // A pose set too weak to raise the count ends too: the count stays at 0 then.
      if (m_ExpressionCnt > 0) --m_ExpressionCnt;
    }
  }
  drawcore::i_AnimatedObject3D* animated =
      m_spRenderModel ? m_spRenderModel->GetAnimatedObject3D() : nullptr;
  if (!touched || !m_Visible || !animated) return;
  for (std::size_t bone = 0; bone < accum.size(); ++bone) {
    st_SetupBoneStore& store = accum[bone];
    if (store.m_WeightSum < 0.0f) continue;
    if (store.m_WeightSum < kWeightSumLow) {
      // The rest pose makes up the missing weight.
      services::cl_Matrix3x4 rest;
      rest.SetTranslation(
          m_spRenderModel->GetOriginalFacialBoneTranslate(static_cast<uint32_t>(bone)));
      // A sum of 0.6 takes 0.4 of the rest pose. A bone whose only pose has just ended has a sum
      // of 0 and gets the rest pose whole.
      store.m_Matrix.AddWeighted(rest, 1.0f - store.m_WeightSum);
    } else if (store.m_WeightSum > kWeightSumHigh) {
      // Too much weight is scaled back to 1: a sum of 1.25 multiplies the matrix by 0.8.
      float const scale = 1.0f / store.m_WeightSum;
      for (auto& row : store.m_Matrix.m) {
        row[0] *= scale;
        row[1] *= scale;
        row[2] *= scale;
      }
    }
    if (char const* name = factory->GetFacialBoneByID(static_cast<uint32_t>(bone))) {
      animated->SetBoneTransform(name, store.m_Matrix);
    }
  }
}

void cl_CharacterModel::SetWorld(cl_OrvelWorld* world) {
  // Woken while the old world is still set, since HoldSleptSteps can drop the steps of a terrain
  // model that has no world.
  WakeSleeper();
  m_pWorld = world;
}

cl_OrvelWorld* cl_CharacterModel::GetWorld() const { return m_pWorld; }

// ---- record ----

bool cl_CharacterModel::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  // Save writes only a link to the world, so the world itself has to be collected along with the
  // model.
  if (m_pWorld) m_pWorld->CollectObjects(stream);
  return true;
}

// The order of the fields is the record's format and must match Load. The scene, the parent, the
// render model and the running expressions are not part of it.
bool cl_CharacterModel::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pWorld);
  stream << m_Position.x << m_Position.y << m_Position.z << m_Rotation.x << m_Rotation.y
         << m_Rotation.z << m_Reserved;
  m_Desc.Save(stream);
  stream << m_SimID << m_InTerrain << m_OverrideVisibility;
  return true;
}

bool cl_CharacterModel::Load(kernel::cl_SerializeStream& stream) {
  WakeSleeper();
  if (!cl_Serializeable::Load(stream)) return false;
  // Only takes the link in its place in the stream; LinkObjects turns it into the world pointer
  // later.
  stream.ReadLinkID();
  // Read whole before anything is taken: a damaged record changes nothing.
  services::cl_Vector3 position, rotation;
  int32_t reserved = 0;
  // Six floats and the reserved integer, 28 bytes, must be there before they are read.
  if (stream.BytesLeft() < 7 * 4) return false;
  stream >> position.x >> position.y >> position.z >> rotation.x >> rotation.y >> rotation.z >>
      reserved;
  cl_CharacterDesc desc;
  // After the description, a four-byte id and two one-byte flags have to follow.
  if (!desc.Load(stream) || stream.BytesLeft() < 4 + 1 + 1) return false;
  int32_t simID = -1;
  bool inTerrain = false;
  bool overrideVisibility = true;
  stream >> simID >> inTerrain >> overrideVisibility;
  m_Position = position;
  m_Rotation = rotation;
  m_Reserved = reserved;
  m_Desc = desc;
  m_Desc.m_Changed = true;
  m_SimID = simID;
  m_InTerrain = inTerrain;
  m_OverrideVisibility = overrideVisibility;
  // Visibility is not in the record: a loaded character counts as hidden until SetVisible is next
  // asked to show it.
  m_Visible = false;
  return true;
}

bool cl_CharacterModel::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  // May leave the world null; such a model cannot be shown, and the methods that need a world test
  // for it.
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(stream.LinkSerializeable()));
  return true;
}

}  // namespace yarvo::orvelgameobjects
