// A sim's appearance: the description of its look (a value saved with the model) and the model
// that stands for the sim in a scene. So far the model holds the description, its place and its
// sim, saved with the sim; drawing and the model factory complete it in place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Object3D.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class i_Game;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;
class cl_CharRenderModel;
struct st_FacialExpression;

// 1 child, 2 adult, 3 old.
using en_AgeType = int32_t;

// A character's look: model choice, thickness, age, hair, beard, hat, skin, cloth, colours,
// hand objects and voice. A plain value; its stream record has no version.
class cl_CharacterDesc {
 public:
  cl_CharacterDesc();
  // The look drawn for class, profession, age type and gender; without a model description of
  // the factory the other fields keep their defaults.
  cl_CharacterDesc(cl_OrvelWorld* world, int cls, int profession, en_AgeType ageType, bool male);
  cl_CharacterDesc(cl_CharacterDesc const& other);
  cl_CharacterDesc& operator=(cl_CharacterDesc const& other) = default;

  void InitDefaults();
  // Draws the look from the factory's model description; nothing without one.
  void InitRandom(cl_OrvelWorld* world);
  // One field by name from a character property template; nothing without a model description.
  void InitValue(cl_OrvelWorld* world, kernel::cl_String const& name, int value);

  // The colour at `fraction` along a hair or cloth range (clamped to the ranges there are).
  static services::cl_RGBA GetHairColor(int range, float fraction);
  static services::cl_RGBA GetClothColor(int range, float fraction);
  // A random colour: the range drawn first, then the fraction; without a world the colour is
  // left as it comes (alpha 1.0, the rest 0.0).
  static services::cl_RGBA RandHairColor(cl_OrvelWorld* world);
  static services::cl_RGBA RandClothColor(cl_OrvelWorld* world);

  void Save(kernel::cl_SerializeStream& stream) const;
  // False when the record is cut short.
  bool Load(kernel::cl_SerializeStream& stream);

  int32_t m_Class = 0;
  int32_t m_Profession = 0;
  int32_t m_ModelID = -1;
  bool m_Male = true;
  float m_Thickness = -1.0f;
  int32_t m_Age = -1;
  int32_t m_BeardID = -1;
  services::cl_RGBA m_BeardColor{1.0f, 0.8f, 0.6f};
  int32_t m_HairID = -1;
  services::cl_RGBA m_HairColor{1.0f, 0.8f, 0.6f};
  int32_t m_HairColorID = 0;
  int32_t m_HatID = -1;
  int32_t m_ArmorID = 0;
  int32_t m_SkinID = -1;
  services::cl_RGBA m_SkinColor{1.0f, 0.9f, 0.8f};
  int32_t m_ClothID = -1;
  services::cl_RGBA m_ClothColor{1.0f, 1.0f, 1.0f};
  en_AgeType m_AgeType = 2;
  int32_t m_VoiceID = -1;
  kernel::cl_String m_HandModel[2];
  bool m_LowDetail = false;
  bool m_Changed = true;
};

// One model of the character model database: the base model and the lists of hairs, beards,
// hats, cloth and skin textures that fit it. "-" in a list stands for nothing.
struct st_CharModelDesc {
  int32_t m_ID = 0;
  kernel::cl_String m_Name;
  std::vector<kernel::cl_String> m_Beards;
  std::vector<kernel::cl_String> m_Hairs;
  std::vector<int32_t> m_HairHatBits;
  std::vector<kernel::cl_String> m_Hats;
  std::vector<int32_t> m_HatBits;
  std::vector<kernel::cl_String> m_Cloths;
  std::vector<kernel::cl_String> m_Skins;
  bool m_Armored = false;
};

// ---- facial expressions (factory) ----
// One bone of an expression: angles about x, y and z, a translation and a scale per axis.
struct st_FacialBonePose {
  int32_t m_BoneID = 0;  // index into the factory's facial bones
  services::cl_Vector3 m_Rotation;
  services::cl_Vector3 m_Translation;
  services::cl_Vector3 m_Scale;
};
// A named blend of facial bone poses ("FacialExpressions").
struct st_FacialExpression {
  kernel::cl_String m_Name;
  std::vector<std::unique_ptr<st_FacialBonePose>> m_BonePoses;
};

// The process-wide store of the model descriptions, read once from "CharModels". So far the
// descriptions alone: render models, libraries and facial expressions come with drawing.
class cl_CharacterModelFactory : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharacterModelFactory() = default;
  ~cl_CharacterModelFactory() override;
  char const* NameOfClass() const override { return "cl_CharacterModelFactory"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Made and filled from the database on first use.
  static cl_CharacterModelFactory* GetInstance();
  // The factory when one exists, without making it.
  static cl_CharacterModelFactory* PeekInstance() { return ms_pInstance; }
  static void DestroyInstance();
  // False for a null world.
  bool Init(cl_OrvelWorld* world);
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }

  // The description for these selectors: all of them, then without armour, without profession,
  // without class (only class 6 looks at the profession); null when none exists.
  st_CharModelDesc const* GetModelDesc(int cls, int profession, en_AgeType ageType, bool male, int armor,
                                       bool lowDetail) const;
  // Exactly that key; the earliest of several made with it.
  st_CharModelDesc const* GetModelDesc(int key) const;
  // The key a row of these selectors gets.
  static int Key(int cls, int profession, int type, bool male);

  // ---- facial expressions ----
  // The bone's index, registering a new name; -1 (as unsigned) for null.
  uint32_t GetFacialBoneID(char const* name);
  // Null for an index out of range.
  kernel::cl_String const* GetFacialBoneByID(uint32_t id) const;
  uint32_t GetFacialBoneCnt() const { return static_cast<uint32_t>(m_FacialBones.size()); }
  // Null when no expression has that name.
  st_FacialExpression const* GetFacialExpression(char const* name, bool unused = false) const;

  // ---- render models (least form until the pool is complete) ----
  // Sets the description's model key from its selectors (profession whatever the class, armour
  // ignored); false when no model description fits.
  bool UpdateModelID(cl_CharacterDesc& desc) const;
  // A render model built for the description, pooled or new, with one reference for the caller.
  cl_SmartPointer<cl_CharRenderModel> GetRenderModel(cl_CharacterDesc* desc);
  // Takes a render model back into the pool.
  void ReleaseRenderModel(cl_CharRenderModel& model);
  uint32_t GetLRU() const { return m_LRU; }
  std::size_t GetFreeRenderModelCount() const { return m_FreeRenderModels.size(); }

 private:
  void BuildDatabase();
  // Reads "FacialExpressions": a name and groups of a bone name and nine floats.
  void BuildFacialExpressions();

  cl_OrvelWorld* m_pWorld = nullptr;  // not counted
  std::multimap<int, std::unique_ptr<st_CharModelDesc>> m_ModelDescs;
  // ---- facial expressions ----
  std::vector<kernel::cl_String> m_FacialBones;
  std::map<uint32_t, std::unique_ptr<st_FacialExpression>> m_FacialExpressions;  // by name hash
  // ---- render models ----
  std::multimap<int, cl_SmartPointer<cl_CharRenderModel>> m_FreeRenderModels;
  uint32_t m_LRU = 0;

  static cl_CharacterModelFactory* ms_pInstance;
};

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
  cl_CharacterModel();
  cl_CharacterModel(cl_OrvelWorld* world, cl_CharacterDesc const& desc);
  ~cl_CharacterModel() override;
  char const* NameOfClass() const override { return "cl_CharacterModel"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  cl_CharacterDesc& GetDesc() { return m_Desc; }
  cl_CharacterDesc const& GetDesc() const { return m_Desc; }
  void SetWorld(cl_OrvelWorld* world) { m_pWorld = world; }
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }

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
  void SetInTerrain(bool inTerrain) { m_InTerrain = inTerrain; }
  bool GetInTerrain() const { return m_InTerrain; }

  // ---- render data ----
  // Hands a changed description to the render model of a shown model, once.
  void UpdateRenderModel();
  // Once per physics frame: expressions, visibility by the camera, animation or placement.
  virtual void SetupRenderData(float time, float length);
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
  std::vector<std::unique_ptr<st_FacialExpressionPose>> const& GetExpressionPoses() const { return m_ExpressionPoses; }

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

  cl_OrvelWorld* m_pWorld = nullptr;  // not counted
  cl_SmartPointer<cl_CharRenderModel> m_spRenderModel;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimatedObject3D;
  bool m_Visible = false;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
  int32_t m_Reserved = 0;
  cl_CharacterDesc m_Desc;
  drawcore::i_Scene3D* m_pScene = nullptr;  // not counted: the room or terrain holding it clears it first
  cl_SmartPointer<drawcore::i_Object3D> m_spParentObject3D;
  int32_t m_SimID = -1;
  bool m_InTerrain = false;
  bool m_OverrideVisibility = true;
  // Counts shown expressions; the set-up runs only while it is above 0, and never drops below.
  uint8_t m_ExpressionCnt = 0;
  std::vector<std::unique_ptr<st_FacialExpressionPose>> m_ExpressionPoses;

  static std::vector<st_SetupBoneStore>* ms_pBoneAccum;
  static uint32_t ms_BoneAccumCnt;
  static uint32_t ms_CharacterModelDetailLevel;
  static uint32_t ms_SkipLODLevel;
};

}  // namespace yarvo::orvelgameobjects
