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

// The process-wide store of the model descriptions, read once from "CharModels". So far the
// descriptions alone: render models, libraries and facial expressions come with drawing.
class cl_CharacterModelFactory : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharacterModelFactory() = default;
  ~cl_CharacterModelFactory() override = default;
  char const* NameOfClass() const override { return "cl_CharacterModelFactory"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Made and filled from the database on first use.
  static cl_CharacterModelFactory* GetInstance();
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

 private:
  void BuildDatabase();

  cl_OrvelWorld* m_pWorld = nullptr;  // not counted
  std::multimap<int, std::unique_ptr<st_CharModelDesc>> m_ModelDescs;

  static cl_CharacterModelFactory* ms_pInstance;
};

class cl_CharacterModel : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharacterModel() = default;
  ~cl_CharacterModel() override = default;
  char const* NameOfClass() const override { return "cl_CharacterModel"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Brings the model's render data up to `timeIndex`, blending over `length` seconds.
  virtual void SetupRenderData(float /*timeIndex*/, float /*length*/) {}

  cl_CharacterDesc& GetDesc() { return m_Desc; }
  cl_CharacterDesc const& GetDesc() const { return m_Desc; }
  void SetWorld(cl_OrvelWorld* world) { m_pWorld = world; }
  void SetSimID(int id) { m_SimID = id; }
  int GetSimID() const { return m_SimID; }
  void SetPosition(services::cl_Vector3 const& position) { m_Position = position; }
  void SetRotation(services::cl_Vector3 const& rotation) { m_Rotation = rotation; }
  services::cl_Vector3 const& GetPosition() const { return m_Position; }
  bool IsVisible() const { return m_Visible; }
  void SetOverrideVisibility(bool visible) { m_OverrideVisibility = visible; }
  bool GetOverrideVisibility() const { return m_OverrideVisibility; }

  // ---- scene (least form until the render model lands) ----
  // The scene the model is drawn in (a room's while its sim is inside and viewed); a 3D object
  // made already moves from its present scene into that one at the model's place.
  void SetScene(drawcore::i_Scene3D* scene);
  drawcore::i_Scene3D* GetScene() const { return m_pScene; }
  void SetVisible(bool visible) { m_Visible = visible; }
  bool GetVisible() const { return m_Visible; }

  // ---- animation (movement) ----
  // The model's 3D object, made on first request by the world's model world from the sims'
  // model description (not saved: made again after loading); null where none can be made.
  drawcore::i_Object3D* GetObject3D();
  // The 3D object's animated interface; null without one.
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D();

  // The serialisable's record; the world (link), position, rotation, a reserved 0, the
  // description, the sim, in-terrain and the visibility override. A load leaves it hidden.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted
  bool m_Visible = false;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
  int32_t m_Reserved = 0;
  cl_CharacterDesc m_Desc;
  int32_t m_SimID = -1;
  bool m_InTerrain = false;
  bool m_OverrideVisibility = true;
  // ---- animation (movement) ----
  cl_SmartPointer<drawcore::i_Object3D> m_spObject3D;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
  bool m_bObjectTried = false;
  // ---- scene ----
  drawcore::i_Scene3D* m_pScene = nullptr;  // not counted: the room holding it clears it first
};

}  // namespace yarvo::orvelgameobjects
