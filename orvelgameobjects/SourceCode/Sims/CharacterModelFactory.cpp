/*
 * Turns the "CharModels" and "FacialExpressions" tables into lookups and lends out render models
 * and library parts from pools. The one shared instance is made and filled by the first
 * GetInstance, but it needs a world from Init before it can load libraries or build models. Model
 * descriptions are found by an integer key made of class, profession, type, gender, detail and
 * armour, and the lookups fall back to more general keys. Render models go round in a loop:
 * GetRenderModel takes the closest free one or makes a new one, and ReleaseRenderModel strips it
 * of scene, parent and animation before pooling it again.
 */
#include "orvelgameobjects/CharacterModelFactory.h"

#include <algorithm>
#include <string_view>

#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharacterModelFactory, cl_RootRef, 0)

cl_CharacterModelFactory* cl_CharacterModelFactory::ms_pInstance = nullptr;

namespace {

// The parts of a model description's key beside type, profession and class.
constexpr int kLowDetailBit = 32768;
// Within a key, the class takes bits 0 to 5, the type starts at bit 6 and the profession at bit 9;
// low detail is bit 15, male bit 16, and armour starts at bit 17.
constexpr int kMaleBit = 65536;
// Equals 256 * 8 * 64. GetModelDesc adds armour * 256 to the profession, which Key multiplies by 8
// and 64, so it arrives at the same keys that BuildDatabase forms with this step.
constexpr int kArmourStep = 131072;
// Class and profession each own six bits of the key; larger values would run into the bits
// above them.
constexpr int kKeyFieldLimit = 64;
// The one class whose look depends on the profession.
constexpr int kProfessionClass = 6;
// Returned models past the pool's limit are evicted at most this many at a time.
constexpr int kMaxEvictions = 10;

// Indexed by en_ModelLibraryType, so the order must follow that enumeration.
constexpr char const* kLibraryFiles[3] = {
    "Characters/beardlibrary.nif", "Characters/HairLibrary.nif", "Characters/hatlibrary.nif"};
// Entries of a facial expression's bone list: a bone name and nine floats.
constexpr std::size_t kBonePoseEntries = 10;

// Null when there is no core or no such node; the table builders then leave their lookups empty.
services::cl_Database* Database() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
              : nullptr;
}

// Names in "CharModels" become file, texture and library names: a plain name of bounded length.
bool IsModelName(char const* name) {
  return name &&
         std::string_view(name).size() <=
             static_cast<std::size_t>(cl_CharacterModelFactory::kMaxModelNameBytes) &&
         kernel::IsPlainFileName(name);
}

// A list entry's name; one that is no plain name stands for nothing, keeping its place.
kernel::cl_String EntryName(services::cl_Entry const& entry, int row, char const* column) {
  char const* name = entry.GetString();
  // An empty or null entry gives an empty name, and "-" is passed on as it is.
  if (!name || !*name || std::string_view(name) == "-") return name && *name ? name : "";
  if (IsModelName(name)) return name;
  services::cl_LogSystem::GetInstance()->LogWarning(
      "@CharModels row %d: \"%s\" entry refused, it stands for nothing", row, column);
  return "-";
}

void CharacterModelFactoryRemoveFromScene(drawcore::i_Object3D* object) {
  // An object hanging on a parent is left alone, so ReleaseRenderModel has to detach it before
  // calling this.
  if (!object || object->GetParentObject()) return;
  if (drawcore::i_Scene3D* scene = object->GetScene()) scene->RemoveObject(object);
}

}  // namespace

cl_CharacterModelFactory::~cl_CharacterModelFactory() = default;

// The class itself holds one reference, taken here and given up in DestroyInstance. After that,
// another call builds a new factory and reads the tables again.
cl_CharacterModelFactory* cl_CharacterModelFactory::GetInstance() {
  if (!ms_pInstance) {
    ms_pInstance = new cl_CharacterModelFactory();
    ms_pInstance->AddRef();
    ms_pInstance->BuildDatabase();
  }
  return ms_pInstance;
}

void cl_CharacterModelFactory::DestroyInstance() {
  if (!ms_pInstance) return;
  ms_pInstance->Release();
  ms_pInstance = nullptr;
}

// Just remembers the world; a null one is refused and leaves the present one in place.
bool cl_CharacterModelFactory::Init(cl_OrvelWorld* world) {
  if (!world) return false;
  m_pWorld = world;
  return true;
}

// Does nothing if the factory serves another world, and does not make a factory merely to clear
// it.
void cl_CharacterModelFactory::ForgetWorld(cl_OrvelWorld* world) {
  if (ms_pInstance && ms_pInstance->m_pWorld == world) ms_pInstance->m_pWorld = nullptr;
}

// The first world to ask becomes the factory's world. Later ones get the same factory without
// replacing it, until ForgetWorld has cleared the pointer.
cl_CharacterModelFactory* cl_OrvelWorld::GetCharacterModelFactory() {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  if (!factory->GetWorld()) factory->Init(this);
  return factory;
}

cl_CharacterModel* cl_CharacterModelFactory::CreateCharModel(cl_CharacterDesc const* desc) {
  auto* model = new cl_CharacterModel();
  // Without a description or a world the caller still gets a model, but a bare one that cannot be
  // shown until it is given a world.
  if (!desc || !m_pWorld) return model;
  model->SetWorld(m_pWorld);
  model->GetDesc() = *desc;
  model->GetDesc().m_Changed = true;
  return model;
}

// ---- model descriptions ----

int cl_CharacterModelFactory::Key(int cls, int profession, int type, bool male) {
  // Added, not masked, as the key always was. Taken in 64 bits and cut back, so that a damaged
  // selector cannot overflow.
  long long const key =
      (static_cast<long long>(type) + static_cast<long long>(profession) * 8) * 64 + cls +
      (male ? kMaleBit : 0);
  // Class 6, profession 2, type 1 and male give (1 + 2 * 8) * 64 + 6 + 65536 = 66630.
  return static_cast<int>(static_cast<uint32_t>(key));
}

st_CharModelDesc const* cl_CharacterModelFactory::GetModelDesc(int key) const {
  auto const found = m_ModelDescs.find(key);
  return found == m_ModelDescs.end() ? nullptr : found->second.get();
}

st_CharModelDesc const* cl_CharacterModelFactory::GetModelDesc(int cls, int profession,
                                                               en_AgeType ageType, bool male,
                                                               int armor, bool lowDetail) const {
  // Rows of other classes are looked up under profession 0, whatever the character's profession
  // is.
  if (cls != kProfessionClass) profession = 0;
  int const extra = lowDetail ? kLowDetailBit : 0;
  // From the most exact to the most general: armour and profession, profession without armour, the
  // class alone, and at last class 0. Type, gender and detail are kept in all four, so a fallback
  // does not change a character's age or sex.
  int const keys[] = {Key(cls, armor * 256 + profession, ageType, male) + extra,
                      Key(cls, profession, ageType, male) + extra,
                      Key(cls, 0, ageType, male) + extra, Key(0, 0, ageType, male) + extra};
  for (int key : keys) {
    if (st_CharModelDesc const* desc = GetModelDesc(key)) return desc;
  }
  return nullptr;
}

// Tries fewer keys than GetModelDesc: neither armour nor class 0 is considered. Without a match
// the description keeps the model id it came with, and the result is false.
bool cl_CharacterModelFactory::UpdateModelID(cl_CharacterDesc& desc) const {
  int const extra = desc.m_LowDetail ? kLowDetailBit : 0;
  for (int key : {Key(desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male) + extra,
                  Key(desc.m_Class, 0, desc.m_AgeType, desc.m_Male) + extra}) {
    if (st_CharModelDesc const* model = GetModelDesc(key)) {
      desc.m_ModelID = model->m_ID;
      return true;
    }
  }
  return false;
}

void cl_CharacterModelFactory::BuildDatabase() {
  services::cl_Database* database = Database();
  services::cl_Table* table = database ? database->GetTable("CharModels") : nullptr;
  if (!table) return;
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  // The last class-0 row of each gender lends its lists to later rows that have none.
  services::cl_Record const* fallback[2] = {nullptr, nullptr};
  // The limit is the highest id and not a count, so it is included; ids without a record are
  // skipped.
  for (int index = 0; index <= table->GetMaxRecordID(); ++index) {
    services::cl_Record const* row = table->GetRecord(index);
    if (!row) continue;
    auto desc = std::make_unique<st_CharModelDesc>();
    char const* name = row->GetString("name");
    bool const male = row->GetInt("male") > 0;
    int const cls = row->GetInt("class");
    int const type = row->GetInt("type");
    int profession = row->GetInt("profession");
    // Class 0 serves as the last fallback in GetModelDesc, which looks for it under profession 0.
    if (cls == 0) profession = 0;
    // Keys of larger selectors would take the place of other rows' keys.
    if (cls < 0 || cls >= kKeyFieldLimit || profession < 0 || profession >= kKeyFieldLimit) {
      log->LogWarning("@CharModels row %d refused: class %d and profession %d must lie in 0..63",
                      index, cls, profession);
      continue;
    }
    if (!IsModelName(name)) {
      log->LogWarning(
          "@CharModels row %d refused: its model name is no plain name of up to %d bytes", index,
          kMaxModelNameBytes);
      continue;
    }
    desc->m_Name = name;
    // Set before the lists are read, so a class-0 row falls back on itself and not on an earlier
    // one. The order of rows matters: a row that comes before the first class-0 row of its gender
    // has nothing to borrow.
    if (cls == 0) fallback[male ? 1 : 0] = row;
    auto list = [&](char const* column) -> std::vector<services::cl_Entry> const* {
      // The fallback works column by column, so a row may have its own hairs and borrow its skins.
      std::vector<services::cl_Entry> const* own = row->GetList(column);
      if (own && !own->empty()) return own;
      services::cl_Record const* other = fallback[male ? 1 : 0];
      return other ? other->GetList(column) : nullptr;
    };
    // Pairs of a name and its hat bits; an empty entry still counts in the alternation.
    auto pairs = [&](char const* column, std::vector<kernel::cl_String>& names,
                     std::vector<int32_t>& bits) {
      std::vector<services::cl_Entry> const* entries = list(column);
      if (!entries) return;
      for (std::size_t i = 0; i < entries->size(); ++i) {
        services::cl_Entry const& entry = (*entries)[i];
        if (entry.IsEmpty()) continue;
        // Even places are names, odd ones hat bits: "a", 3, "b", 5 gives the names a and b and the
        // bits 3 and 5. A refused name becomes "-" instead of being dropped, so that names and
        // bits stay in step.
        if (i % 2 == 0) {
          names.push_back(EntryName(entry, index, column));
        } else {
          bits.push_back(entry.GetInt());
        }
      }
    };
    auto names = [&](char const* column, std::vector<kernel::cl_String>& out) {
      std::vector<services::cl_Entry> const* entries = list(column);
      if (!entries) return;
      for (services::cl_Entry const& entry : *entries) {
        if (!entry.IsEmpty()) out.push_back(EntryName(entry, index, column));
      }
    };
    pairs("hairs", desc->m_Hairs, desc->m_HairHatBits);
    names("skins", desc->m_Skins);
    names("beards", desc->m_Beards);
    names("cloth", desc->m_Cloths);
    pairs("hats", desc->m_Hats, desc->m_HatBits);
    desc->m_Armored = row->GetInt("armortype") > 0;
    desc->m_ID = Key(cls, profession, type, male);
    // A row without armour is one description. An armoured one becomes four, which differ only in
    // name and key.
    if (!desc->m_Armored) {
      m_ModelDescs.emplace(desc->m_ID, std::move(desc));
      continue;
    }
    // Taken before "_cloth" is added, because the armour names start from the plain one: "elf"
    // gives elf_cloth, elf_leather, elf_chain and elf_plate.
    kernel::cl_String const base = desc->m_Name;
    desc->m_Name += "_cloth";
    // Copied out because `desc` is moved into the map further down, while the key is still needed.
    int const key = desc->m_ID;
    std::unique_ptr<st_CharModelDesc> copies[3];
    static constexpr char const* kArmours[] = {"leather", "chain", "plate"};
    for (int armour = 1; armour <= 3; ++armour) {
      copies[armour - 1] = std::make_unique<st_CharModelDesc>(*desc);
      copies[armour - 1]->m_Name = base;
      copies[armour - 1]->m_Name += "_";
      copies[armour - 1]->m_Name += kArmours[armour - 1];
      // Leather is the first step, chain the second and plate the third: for key 66630, leather
      // gets 66630 + 131072 = 197702.
      copies[armour - 1]->m_ID = key + armour * kArmourStep;
    }
    m_ModelDescs.emplace(key, std::move(desc));
    for (auto& copy : copies) m_ModelDescs.emplace(copy->m_ID, std::move(copy));
  }
  BuildFacialExpressions();
}

void cl_CharacterModelFactory::BuildFacialExpressions() {
  services::cl_Database* database = Database();
  services::cl_Table* table = database ? database->GetTable("FacialExpressions") : nullptr;
  if (!table) return;
  for (int index = 0; index <= table->GetMaxRecordID(); ++index) {
    services::cl_Record const* row = table->GetRecord(index);
    char const* name = row ? row->GetString("name") : nullptr;
    // A row without a name could not be asked for, so it is left out.
    if (!name) continue;
    auto expression = std::make_unique<st_FacialExpression>();
    expression->m_Name = name;
    if (std::vector<services::cl_Entry> const* bones = row->GetList("bones")) {
      // Entries that do not complete a group are left out.
      for (std::size_t at = 0; at + kBonePoseEntries <= bones->size(); at += kBonePoseEntries) {
        auto pose = std::make_unique<st_FacialBonePose>();
        // Registers the bone on first sight, so reading this table is what fills the bone list.
        // With 23 entries, two groups are read and the last three ignored.
        pose->m_BoneID = static_cast<int32_t>(GetFacialBoneID((*bones)[at].GetString()));
        float v[9];
        for (int i = 0; i < 9; ++i) v[i] = (*bones)[at + 1 + i].GetFloat();
        // The nine floats are rotation, translation and scale, in this order.
        pose->m_Rotation = {v[0], v[1], v[2]};
        pose->m_Translation = {v[3], v[4], v[5]};
        pose->m_Scale = {v[6], v[7], v[8]};
        expression->m_BonePoses.push_back(std::move(pose));
      }
    }
    // Filed under the hash of the name, not the name itself; GetFacialExpression has to compute it
    // in the same way.
    m_FacialExpressions.emplace(kernel::cl_String::CalcHashCode(name), std::move(expression));
  }
}

// ---- facial bones and expressions ----

uint32_t cl_CharacterModelFactory::GetFacialBoneID(char const* name) {
  if (!name) return static_cast<uint32_t>(-1);
  for (std::size_t i = 0; i < m_FacialBones.size(); ++i) {
    if (m_FacialBones[i] == name) return static_cast<uint32_t>(i);
  }
  // A bone's id is its place in this list, and expressions store it, so the list may be added to
  // but not sorted or shortened. Models enlarge their accumulators when it has grown.
  m_FacialBones.emplace_back(name);
  return static_cast<uint32_t>(m_FacialBones.size() - 1);
}

// Null for an id past the end, which includes the -1 given for a bone without a name.
char const* cl_CharacterModelFactory::GetFacialBoneByID(uint32_t id) const {
  return id < m_FacialBones.size() ? m_FacialBones[id].GetBuffer() : nullptr;
}

st_FacialExpression const* cl_CharacterModelFactory::GetFacialExpression(char const* name,
                                                                         bool) const {
  if (!name) return nullptr;
  auto const found = m_FacialExpressions.find(kernel::cl_String::CalcHashCode(name));
  // The factory keeps ownership. Models store the pointer in their poses and compare it to find an
  // expression again, so an entry has to stay where it is while they use it.
  return found == m_FacialExpressions.end() ? nullptr : found->second.get();
}

// ---- render data and the pool ----

bool cl_CharacterModelFactory::InitRenderData() {
  // Needs a world that has its drawing world, so Init has to come first; otherwise nothing is
  // loaded and the result is false.
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  if (!world3D) return false;
  for (int type = 0; type < 3; ++type)
    m_ModelLibraries[type] = world3D->LoadModel(kLibraryFiles[type]);
  // One built adult model per model description, so that the first characters shown find theirs.
  std::vector<int> keys;
  for (auto const& [key, desc] : m_ModelDescs) {
    // Compares with the previous key alone, which is enough when equal keys follow each other.
    if (keys.empty() || keys.back() != key) keys.push_back(key);
  }
  for (int key : keys) {
    cl_CharacterDesc desc;
    desc.m_Class = key % 64;
    // Undoes Key: for 66630, the class is 66630 % 64 = 6, the profession 1094 / 512 = 2, and the
    // male bit is set. The remainder by kMaleBit also cuts off the armour, and the type is not
    // carried over.
    desc.m_Profession = (key % kMaleBit) / 512;
    desc.m_Male = (key & kMaleBit) != 0;
    if (cl_SmartPointer<cl_CharRenderModel> model = GetRenderModel(&desc))
      ReleaseRenderModel(*model);
  }
  return true;
}

// Free models are filed by m_ModelID, so UpdateModelID should have been run on the description
// before. Among those with the same id the lowest Compare result wins, the first found on a tie;
// results of EN_COMPARE_MODEL or more are not used, and a new model is made instead.
cl_SmartPointer<cl_CharRenderModel> cl_CharacterModelFactory::GetRenderModel(
    cl_CharacterDesc* desc) {
  if (!desc) return nullptr;
  auto best = m_FreeRenderModels.end();
  int bestResult = EN_COMPARE_MODEL;
  auto const [from, to] = m_FreeRenderModels.equal_range(desc->m_ModelID);
  for (auto it = from; it != to; ++it) {
    int const result = it->second->GetDesc().Compare(*desc);
    if (result < bestResult) {
      bestResult = result;
      best = it;
    }
  }
  cl_SmartPointer<cl_CharRenderModel> model;
  if (best == m_FreeRenderModels.end()) {
    model = new cl_CharRenderModel();
  } else {
    model = best->second;
    // Taken out of the pool so that it cannot be lent twice; the smart pointer above already keeps
    // it alive.
    m_FreeRenderModels.erase(best);
  }
  // Brings a reused model to the wanted look and builds a new one. Without a world the model is
  // returned as it is.
  if (m_pWorld) model->UpdateDesc(*m_pWorld, *desc);
  return model;
}

void cl_CharacterModelFactory::ReleaseRenderModel(cl_CharRenderModel& model) {
  // Keeps the model alive to the end, even if detaching it drops the other references.
  cl_SmartPointer<cl_CharRenderModel> hold(&model);
  if (drawcore::i_Object3D* object = model.GetObject3D()) {
    if (model.GetParentObject3D()) model.SetParentObject3D(nullptr);
    if (drawcore::i_AnimatedObject3D* animated = model.GetAnimatedObject3D()) {
      animated->ReturnToLibrary(0, 0);
      // The next borrower must not start with this character's animation, so a caller that wants
      // the state has to copy it before releasing, as SetVisible does.
      animated->ResetAnimation();
    }
    CharacterModelFactoryRemoveFromScene(object);
  }
  // Evicts before the new arrival is added, so the pool can end one above kPoolSize. The search
  // runs through the whole pool for each eviction, and the limit bounds that work per call.
  for (int i = 0; i < kMaxEvictions && m_FreeRenderModels.size() > kPoolSize; ++i) {
    auto oldest = std::min_element(
        m_FreeRenderModels.begin(), m_FreeRenderModels.end(),
        [](auto const& a, auto const& b) { return a.second->GetLRU() < b.second->GetLRU(); });
    m_FreeRenderModels.erase(oldest);
  }
  // The stamp rises with each return, so the lowest one belongs to the model that has lain in the
  // pool longest.
  model.SetLRU(m_LRU++);
  m_FreeRenderModels.emplace(model.GetDesc().m_ModelID, hold);
}

// ---- libraries ----

drawcore::i_Object3D* cl_CharacterModelFactory::GetModelLibrary(en_ModelLibraryType type) const {
  // Null for a type out of range and also for a library that is not loaded.
  return type >= 0 && type < 3 ? m_ModelLibraries[type].Get() : nullptr;
}

cl_SmartPointer<drawcore::i_Object3D> cl_CharacterModelFactory::GetModelLibraryModel(
    en_ModelLibraryType type, char const* name) {
  if (type < 0 || type >= 3 || !name) return nullptr;
  auto& pool = m_FreeLibraryModels[type];
  auto const pooled = pool.find(kernel::cl_String::CalcHashCode(name));
  if (pooled != pool.end()) {
    cl_SmartPointer<drawcore::i_Object3D> clone = pooled->second;
    // The clone leaves the pool and belongs to the caller until FreeModelLibraryModel brings it
    // back.
    pool.erase(pooled);
    return clone;
  }
  drawcore::i_Object3D* library = m_ModelLibraries[type];
  drawcore::i_Object3D* original = library ? library->FindChild(name) : nullptr;
  if (!original) return nullptr;
  // The library's own part is never handed out, only copies, so callers may change or attach what
  // they get.
  cl_SmartPointer<drawcore::i_Object3D> clone = original->Clone();
  // FreeModelLibraryModel files a returned part by its object's name, so the clone must carry the
  // name it was asked for in order to be found again.
  if (clone) clone->SetName(name);
  return clone;
}

void cl_CharacterModelFactory::FreeModelLibraryModel(drawcore::i_Object3D* object,
                                                     en_ModelLibraryType type) {
  drawcore::i_Object3D* library = GetModelLibrary(type);
  // Without its library the object is not pooled and stays with the caller.
  if (!object || !library) return;
  // Taken before the object is attached elsewhere, so that losing its former holder cannot free it
  // on the way.
  cl_SmartPointer<drawcore::i_Object3D> hold(object);
  cl_SmartPointer<cl_RootRef> animated =
      library->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr);
  if (auto* skeleton = yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(animated.Get()))
    skeleton->AttachObject(object);
  m_FreeLibraryModels[type].emplace(kernel::cl_String::CalcHashCode(object->GetName()), hold);
}

}  // namespace yarvo::orvelgameobjects
