// The model that stands for a sim in a scene: its look (CharacterDesc.h, a value saved with the
// model), its place, its sim and the facial expressions it shows. While shown it borrows a render
// model from the character model factory (CharacterModelFactory.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "kernel/Serializeable.h"
#include "kernel/LineMemory.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "playcore/FrameReads.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// ---- facial expressions (character models) ----
// 0 set at once, 1 fade from the start weight to the target, 2 fade out to nothing, 3 rise,
// hold and fall (a third of the time each).
enum en_Expression_Fade : int32_t {
  EN_EXPRESSION_FADE_SET = 0,
  EN_EXPRESSION_FADE_TO = 1,
  EN_EXPRESSION_FADE_OUT = 2,
  EN_EXPRESSION_FADE_RISE_HOLD_FALL = 3,
};
// The callers' numbering: 0 the mood, 1 emotes and idle eye movements; -1 every channel where
// a call takes all of them.
using en_Expression_Channel = int32_t;

// One expression on one model, in a reusable slot of the model.
struct st_FacialExpressionPose {
  float m_Weight = 0.0f;
  float m_StartWeight = 0.0f;
  float m_TargetWeight = 0.0f;
  en_Expression_Fade m_Fade = EN_EXPRESSION_FADE_SET;
  en_Expression_Channel m_Channel = 0;
  float m_FadeTime = 0.0f;
  float m_TimeLeft = 0.0f;
  st_FacialExpression const* m_pExpression = nullptr;  // the factory's
};

// One facial bone's blended matrix in a frame; a negative weight sum marks it untouched.
struct st_SetupBoneStore {
  services::cl_Matrix3x4 m_Matrix;
  float m_WeightSum = -1.0f;
};

// The displayed body of one character: place, scene, parent object, look and facial
// expressions. While shown it holds a render model lent by the factory; hidden, it keeps its
// own animated object so that the animations go on. The sim owns it.
class cl_CharacterModel : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  // Every frame of every character reads the model's first bytes: its objects start on a cache
  // line (kernel/LineMemory.h), where those bytes lie on one.
  YARVO_LINE_MEMORY()
  cl_CharacterModel();
  cl_CharacterModel(cl_OrvelWorld* world, cl_CharacterDesc const& desc);
  ~cl_CharacterModel() override;
  char const* NameOfClass() const override { return "cl_CharacterModel"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  cl_CharacterDesc& GetDesc() { return m_Desc; }
  cl_CharacterDesc const& GetDesc() const { return m_Desc; }
  void SetWorld(cl_OrvelWorld* world);
  cl_OrvelWorld* GetWorld() const;

  // ---- place, scene and visibility ----
  void SetPosition(services::cl_Vector3 const& position) { m_Position = position; }
  void SetRotation(services::cl_Vector3 const& rotation) { m_Rotation = rotation; }
  services::cl_Vector3 const& GetPosition() const { return m_Position; }
  services::cl_Vector3 const& GetRotation() const { return m_Rotation; }
  // The scene the model is drawn in; a shown model's object moves there at the model's place
  // (not while it hangs on a parent object).
  void SetScene(drawcore::i_Scene3D* scene);
  drawcore::i_Scene3D* GetScene() const { return m_pScene; }
  // Stored, and written as "GameObj" on the shown object.
  void SetSimID(int id);
  int GetSimID() const { return m_SimID; }
  // The object the model rides on (a vehicle), or null; a parent takes the model out of the
  // terrain. Clearing it puts a shown model back into its scene.
  void SetParentObject3D(drawcore::i_Object3D* parent);
  drawcore::i_Object3D* GetParentObject3D() const { return m_spParentObject3D; }
  // Showing takes a render model from the factory (with this model's animation state), hiding
  // gives it back (taking the state home). A model without a world shows nothing.
  void SetVisible(bool visible);
  bool GetVisible() const { return m_Visible; }
  bool IsVisible() const { return m_Visible; }
  // False keeps the model hidden; true shows it again when it was meant to be visible.
  void SetOverrideVisibility(bool visible);
  bool GetOverrideVisibility() const { return m_OverrideVisibility; }
  // In the open terrain the model is shown only while the main camera sees it.
  void SetInTerrain(bool inTerrain) {
    WakeSleeper();
    m_InTerrain = inTerrain;
  }
  bool GetInTerrain() const { return m_InTerrain; }

  // ---- render data ----
  // Hands a changed description to the render model of a shown model, once.
  void UpdateRenderModel();
  // Once per physics frame: expressions, visibility by the camera, animation or placement.
  virtual void SetupRenderData(float time, float length);
  // Where the render data reads (see playcore/FrameReads.h): the model's own fields and its
  // animation.
  void NoteFrameReads(playcore::st_FrameReads& reads) const;
  // ---- a character asleep in the physics step ----
  // The render data of this model, as it stands, only counts the steps held back for its
  // animation (or does nothing): hidden, holding no render model, showing no expression, and in
  // the open terrain only while its world has no main camera (the world wakes the sleepers when
  // one appears). No other character sleeps on it.
  bool OnlyCountsSteps() const;
  // The character whose frames, left out of the physics step, would call this model's render
  // data: whatever changes or reads what those frames would have, and any other frame calling
  // it, wakes the character first, and the wake-up hands the steps over (HoldSleptSteps).
  void SetSleeper(playcore::cl_SimObject* sleeper) { m_pSleeper = sleeper; }
  void ForgetSleeper(playcore::cl_SimObject const* sleeper) {
    if (m_pSleeper == sleeper) m_pSleeper = nullptr;
  }
  // For the sleeper: what `steps` calls of the render data of `length` would have done, with
  // OnlyCountsSteps true throughout; the sleeper is forgotten.
  void HoldSleptSteps(playcore::cl_SimObject const* sleeper, uint64_t steps, float length);
  // Makes the model's own animated object (the animation set "CharacterAnimation").
  void InitPhysicsData(float unused);
  // The render model's animated object while shown, else the model's own (made on first
  // request, on every peer: animation lengths steer movement).
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D();
  // The shown 3D object; null while hidden.
  drawcore::i_Object3D* GetObject3D();
  cl_CharRenderModel* GetRenderModel() const { return m_spRenderModel; }

  // ---- facial expressions ----
  // Starts, changes or fades an expression of the factory by name; unknown names and models
  // without a world are ignored.
  void SetFacialExpression(char const* name, float weight, en_Expression_Fade fade, float time,
                           en_Expression_Channel channel);
  // Every pose of the channel (-1: all) fades out over `time`.
  void FadeOutAllFacialExpressions(float time, en_Expression_Channel channel);
  // The target weight of the expression on this model; 0.0 when it is not shown.
  float GetExpressionFinalWeight(char const* name) const;
  // A pose of the mood channel still fades.
  bool GetIsMoodFading() const;
  int GetExpressionCnt() const { return m_ExpressionCnt; }
  std::vector<std::unique_ptr<st_FacialExpressionPose>> const& GetExpressionPoses() const {
    return m_ExpressionPoses;
  }

  // ---- detail settings shared by every model ----
  static uint32_t GetDetailLevel() { return ms_CharacterModelDetailLevel; }
  static void SetDetailLevel(uint32_t level) { ms_CharacterModelDetailLevel = level; }
  static uint32_t GetSkipLOD() { return ms_SkipLODLevel; }
  static void SetSkipLOD(uint32_t level) { ms_SkipLODLevel = level; }
  static void FreeStaticData();

  // The serialisable's record: the world (link), position, rotation, a reserved 0, the
  // description, the sim, in-terrain and the visibility override. A load leaves it hidden.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  void SetupFacialExpressions(float time, float length);
  // Puts the shown object at the model's place and writes the sim's ID on it.
  void PlaceObject(drawcore::i_Object3D* object);

  // Makes the animation's advances held back so far, in their order (see m_HeldSteps).
  void MakeHeldAdvances() {
    if (m_HeldSteps != 0) MakeHeldAdvancesNow();
  }
  [[gnu::noinline]] void MakeHeldAdvancesNow();
  void WakeSleeper() {
    if (m_pSleeper) WakeSleeperNow();
  }
  [[gnu::noinline]] void WakeSleeperNow();

  // What every physics frame of a hidden character reads, next to the table: the render model,
  // the animation, the advances held back for it and the four flags that decide whether
  // anything else is to be done (bytes 24 to 51).
  cl_SmartPointer<cl_CharRenderModel> m_spRenderModel;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimatedObject3D;
  bool m_Visible = false;
  bool m_InTerrain = false;
  bool m_OverrideVisibility = true;
  // Counts shown expressions; the set-up runs only while it is above 0, and never drops below.
  uint8_t m_ExpressionCnt = 0;
  // A hidden model's frames hold back their animation's advances, m_HeldSteps steps of
  // m_HeldStep seconds (to the bit), and make them, in their order, before anything reaches the
  // animation: the animation sees the same calls, later, and its object (another block on the
  // heap) is not read in every frame of every hidden character.
  uint32_t m_HeldSteps = 0;
  float m_HeldStep = 0.0f;
  playcore::cl_SimObject* m_pSleeper = nullptr;  // not counted: it clears this when it wakes
  // Not counted (the world holds the sims that hold their models), but observed: a model loaded
  // from a damaged savegame can outlive the world its record names.
  cl_WeakPointer<cl_OrvelWorld> m_pWorld;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
  int32_t m_Reserved = 0;
  cl_CharacterDesc m_Desc;
  drawcore::i_Scene3D* m_pScene =
      nullptr;  // not counted: the room or terrain holding it clears it first
  cl_SmartPointer<drawcore::i_Object3D> m_spParentObject3D;
  int32_t m_SimID = -1;
  std::vector<std::unique_ptr<st_FacialExpressionPose>> m_ExpressionPoses;

  static std::vector<st_SetupBoneStore>* ms_pBoneAccum;
  static uint32_t ms_BoneAccumCnt;
  static uint32_t ms_CharacterModelDetailLevel;
  static uint32_t ms_SkipLODLevel;
};

}  // namespace yarvo::orvelgameobjects
