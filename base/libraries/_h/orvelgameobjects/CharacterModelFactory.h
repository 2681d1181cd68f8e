// The process-wide store of character looks: the model descriptions of "CharModels", the
// facial expressions of "FacialExpressions", the hair, beard and hat libraries, and a pool of
// built render models that characters borrow while they are shown and give back when hidden.
// The world holds it (GetCharacterModelFactory); the library's end destroys it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "drawcore/Object3D.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterDesc.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_CharacterModel;
class cl_OrvelWorld;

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

// One bone's pose in a facial expression: angles about x, y and z, translation and scale.
struct st_FacialBonePose {
  int32_t m_BoneID = 0;
  services::cl_Vector3 m_Rotation;
  services::cl_Vector3 m_Translation;
  services::cl_Vector3 m_Scale;
};

struct st_FacialExpression {
  kernel::cl_String m_Name;
  std::vector<std::unique_ptr<st_FacialBonePose>> m_BonePoses;
};

enum en_ModelLibraryType : int32_t {
  EN_LIBRARY_BEARD = 0,
  EN_LIBRARY_HAIR = 1,
  EN_LIBRARY_HAT = 2,
};

class cl_CharacterModelFactory : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_CharacterModelFactory() = default;
  ~cl_CharacterModelFactory() override;
  char const* NameOfClass() const override { return "cl_CharacterModelFactory"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Made and filled from the database on first use.
  static cl_CharacterModelFactory* GetInstance();
  // The factory when one exists, without making it (character models give back what they hold
  // also after the library's end).
  static cl_CharacterModelFactory* PeekInstance() { return ms_pInstance; }
  static void DestroyInstance();
  // False for a null world.
  bool Init(cl_OrvelWorld* world);
  // A world that ends unbinds itself from the factory, if there is one and it is bound to it.
  static void ForgetWorld(cl_OrvelWorld* world);
  cl_OrvelWorld* GetWorld() const { return m_pWorld; }
  // Loads the three libraries and builds one adult render model per model description into the
  // pool; false without a 3D world.
  bool InitRenderData();

  // A new character model of the description (copied) in the factory's world; a default one
  // without a world for a null description or before Init.
  cl_CharacterModel* CreateCharModel(cl_CharacterDesc const* desc);

  // The description for these selectors: all of them, then without armour, without profession,
  // without class (only class 6 looks at the profession); null when none exists.
  st_CharModelDesc const* GetModelDesc(int cls, int profession, en_AgeType ageType, bool male,
                                       int armor, bool lowDetail) const;
  // Exactly that key; the earliest of several made with it.
  st_CharModelDesc const* GetModelDesc(int key) const;
  // The key a row of these selectors gets.
  static int Key(int cls, int profession, int type, bool male);
  // Sets the description's model key from its selectors (armour left out); false when no
  // model description fits.
  bool UpdateModelID(cl_CharacterDesc& desc) const;

  // ---- the pool of render models ----
  // A render model built for the description, the pooled one that compares best (below 4) or a
  // new one; the caller holds the one reference. Null for a null description.
  cl_SmartPointer<cl_CharRenderModel> GetRenderModel(cl_CharacterDesc* desc);
  // Takes a render model back: taken out of its scene and parent, stamped and pooled under its
  // model key. Above 256 pooled models the least recently returned go first, ten at most.
  void ReleaseRenderModel(cl_CharRenderModel& model);
  std::size_t GetPooledRenderModelCount() const { return m_FreeRenderModels.size(); }
  uint32_t GetLRU() const { return m_LRU; }

  // ---- libraries of hair, beard and hat models ----
  drawcore::i_Object3D* GetModelLibrary(en_ModelLibraryType type) const;
  // A clone of the named model of a library, pooled or new; null when there is none.
  cl_SmartPointer<drawcore::i_Object3D> GetModelLibraryModel(en_ModelLibraryType type,
                                                             char const* name);
  // Takes a clone back into its library's pool.
  void FreeModelLibraryModel(drawcore::i_Object3D* object, en_ModelLibraryType type);

  // ---- facial bones and expressions ----
  // The bone's ID, registering a new name; -1 (as unsigned) for null.
  uint32_t GetFacialBoneID(char const* name);
  char const* GetFacialBoneByID(uint32_t id) const;
  uint32_t GetFacialBoneCnt() const { return static_cast<uint32_t>(m_FacialBones.size()); }
  st_FacialExpression const* GetFacialExpression(char const* name, bool unused = false) const;

  // The pool's limit.
  static constexpr std::size_t kPoolSize = 256;
  // The longest name a "CharModels" entry may have; longer ones stand for nothing.
  static constexpr int kMaxModelNameBytes = 64;

 private:
  void BuildDatabase();
  void BuildFacialExpressions();

  cl_OrvelWorld* m_pWorld = nullptr;  // not counted
  std::multimap<int, std::unique_ptr<st_CharModelDesc>> m_ModelDescs;
  std::multimap<int, cl_SmartPointer<cl_CharRenderModel>> m_FreeRenderModels;
  cl_SmartPointer<drawcore::i_Object3D> m_ModelLibraries[3];
  std::vector<kernel::cl_String> m_FacialBones;
  std::map<uint32_t, std::unique_ptr<st_FacialExpression>> m_FacialExpressions;
  std::multimap<uint32_t, cl_SmartPointer<drawcore::i_Object3D>> m_FreeLibraryModels[3];
  uint32_t m_LRU = 0;

  static cl_CharacterModelFactory* ms_pInstance;
};

}  // namespace yarvo::orvelgameobjects
