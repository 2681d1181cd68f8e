#include "orvelgameobjects/CharacterModel.h"

#include <algorithm>

#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "RecordBounds.h"
#include "services/Database.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharacterModel, cl_Serializeable, 0)
YARVO_IMPLEMENT_CLASS(cl_CharacterModelFactory, cl_RootRef, 0)

cl_CharacterModelFactory* cl_CharacterModelFactory::ms_pInstance = nullptr;

namespace {

// Hand-model names are short model names; anything longer is a damaged record.
constexpr int kMaxHandModelBytes = 1024;
// Bytes of the description record before its two hand-model names and after them.
constexpr int kDescHeadBytes = 4 * 3 + 1 + 4 * 3 + 16 + 4 + 16 + 4 * 4 + 16 + 4 + 16 + 4;
constexpr int kDescTailBytes = 1 + 4;

// The parts of a model description's key beside type, profession and class.
constexpr int kLowDetailBit = 32768;
constexpr int kMaleBit = 65536;
constexpr int kArmourStep = 131072;
// The one class whose look depends on the profession.
constexpr int kProfessionClass = 6;

void SaveColour(kernel::cl_SerializeStream& stream, services::cl_RGBA const& colour) {
  stream << colour.r << colour.g << colour.b << colour.a;
}
void LoadColour(kernel::cl_SerializeStream& stream, services::cl_RGBA& colour) {
  stream >> colour.r >> colour.g >> colour.b >> colour.a;
}

}  // namespace

// ---- description ----

cl_CharacterDesc::cl_CharacterDesc() { InitDefaults(); }

cl_CharacterDesc::cl_CharacterDesc(cl_OrvelWorld* world, int cls, int profession, en_AgeType ageType, bool male) {
  InitDefaults();
  m_Class = cls;
  m_Profession = profession;
  m_AgeType = ageType;
  m_Male = male;
  m_ArmorID = 0;
  m_LowDetail = false;
  m_Changed = true;
  InitRandom(world);
}

cl_CharacterDesc::cl_CharacterDesc(cl_CharacterDesc const& other) : cl_CharacterDesc() {
  *this = other;
  m_Changed = true;
}

void cl_CharacterDesc::InitDefaults() {
  m_Class = 0;
  m_Profession = 0;
  m_ModelID = -1;
  m_Male = true;
  m_Thickness = -1.0f;
  m_Age = -1;
  m_BeardID = -1;
  m_BeardColor = {1.0f, 0.8f, 0.6f};
  m_HairID = -1;
  m_HairColor = {1.0f, 0.8f, 0.6f};
  m_HairColorID = 0;
  m_HatID = -1;
  m_ArmorID = 0;
  m_SkinID = -1;
  m_SkinColor = {1.0f, 0.9f, 0.8f};
  m_ClothID = -1;
  m_ClothColor = {1.0f, 1.0f, 1.0f};
  m_AgeType = 2;
  m_VoiceID = -1;
}

// ---- colours ----

namespace {

constexpr char const* kSyncFile = "SourceCode\\Character\\CHARACTERDESC";

struct st_ColourRange {
  float a[3];
  float b[3];
};
// Hair and beard colours run along the first four ranges (the fifth is only ever decoded);
// cloth colours along all five.
constexpr st_ColourRange kHairRanges[] = {{{0.732f, 0.664f, 0.51f}, {0.95f, 0.88f, 0.624f}},
                                          {{0.42f, 0.35f, 0.22f}, {0.38f, 0.29f, 0.18f}},
                                          {{0.45f, 0.44f, 0.41f}, {0.42f, 0.46f, 0.44f}},
                                          {{0.65f, 0.3f, 0.1f}, {0.9f, 0.5f, 0.1f}},
                                          {{0.144f, 0.198f, 0.242f}, {0.144f, 0.198f, 0.242f}}};
constexpr st_ColourRange kClothRanges[] = {{{0.471f, 0.236f, 0.227f}, {0.716f, 0.409f, 0.378f}},
                                           {{0.32f, 0.35f, 0.28f}, {0.535f, 0.585f, 0.423f}},
                                           {{0.309f, 0.291f, 0.338f}, {0.457f, 0.43f, 0.497f}},
                                           {{0.237f, 0.288f, 0.35f}, {0.637f, 0.58f, 0.471f}},
                                           {{0.296f, 0.393f, 0.408f}, {0.443f, 0.586f, 0.611f}}};
constexpr int kRangeCount = 5;
constexpr int kRandomHairRanges = 4;
constexpr int kHairColourSteps = 15;
constexpr float kHairColourStep = 0.33333334f;
constexpr int kRandomChoices = 512;
constexpr int kVoices = 3;
// The alpha of a colour no operation sets.
constexpr float kOpaque = 1.0f;

// The colour `fraction` along the range; the alpha is left as the colour had it.
void Along(st_ColourRange const* ranges, int range, float fraction, services::cl_RGBA& colour) {
  st_ColourRange const& r = ranges[std::clamp(range, 0, kRangeCount - 1)];
  colour.r = r.a[0] + (r.b[0] - r.a[0]) * fraction;
  colour.g = r.a[1] + (r.b[1] - r.a[1]) * fraction;
  colour.b = r.a[2] + (r.b[2] - r.a[2]) * fraction;
}

// A colour code (100 × range + percentage) back to its colour; the alpha stays.
void Decode(st_ColourRange const* ranges, int code, services::cl_RGBA& colour) {
  Along(ranges, code / 100, static_cast<float>(code % 100) * 0.01f, colour);
}

}  // namespace

services::cl_RGBA cl_CharacterDesc::GetHairColor(int range, float fraction) {
  services::cl_RGBA colour{0.0f, 0.0f, 0.0f, kOpaque};
  Along(kHairRanges, range, fraction, colour);
  return colour;
}

services::cl_RGBA cl_CharacterDesc::GetClothColor(int range, float fraction) {
  services::cl_RGBA colour{0.0f, 0.0f, 0.0f, kOpaque};
  Along(kClothRanges, range, fraction, colour);
  return colour;
}

services::cl_RGBA cl_CharacterDesc::RandHairColor(cl_OrvelWorld* world) {
  if (!world) return {0.0f, 0.0f, 0.0f, kOpaque};
  int const range = world->WorldRand(kRandomHairRanges, kSyncFile, __LINE__);
  return GetHairColor(range, world->WorldRandf(1.0f, kSyncFile, __LINE__));
}

services::cl_RGBA cl_CharacterDesc::RandClothColor(cl_OrvelWorld* world) {
  if (!world) return {0.0f, 0.0f, 0.0f, kOpaque};
  int const range = world->WorldRand(kRangeCount, kSyncFile, __LINE__);
  return GetClothColor(range, world->WorldRandf(1.0f, kSyncFile, __LINE__));
}

// ---- drawing the look ----

namespace {

// The model description of the description's selectors; the factory's only with a world, whose
// generator the look is drawn from.
st_CharModelDesc const* ModelDescOf(cl_OrvelWorld* world, cl_CharacterDesc const& desc) {
  if (!world) return nullptr;
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  return factory ? factory->GetModelDesc(desc.m_Class, desc.m_Profession, desc.m_AgeType, desc.m_Male,
                                         desc.m_ArmorID, desc.m_LowDetail)
                 : nullptr;
}

int ClampedChoice(int value, std::size_t count) {
  return std::clamp(value, 0, static_cast<int>(std::min<std::size_t>(count, 0x7FFFFFFF)));
}

}  // namespace

// Every peer draws the same numbers in this order.
void cl_CharacterDesc::InitRandom(cl_OrvelWorld* world) {
  st_CharModelDesc const* model = ModelDescOf(world, *this);
  if (!model) return;
  m_ModelID = model->m_ID;
  if (m_AgeType == 1) {
    m_Age = 4;
    m_Thickness = 1.0f;
  } else if (m_AgeType == 2 || m_AgeType == 3) {
    m_Age = (m_AgeType == 2 ? 16 + world->WorldRand(34, kSyncFile, __LINE__)
                            : 50 + world->WorldRand(30, kSyncFile, __LINE__));
    m_Thickness = world->WorldRandf(1.0f, kSyncFile, __LINE__);
  }
  int const step = world->WorldRand(kHairColourSteps, kSyncFile, __LINE__);
  m_HairColorID = step;
  Along(kHairRanges, step / 4, static_cast<float>(step % 4) * kHairColourStep, m_HairColor);
  m_HairID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_BeardID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_BeardColor.r = m_HairColor.r;
  m_BeardColor.g = m_HairColor.g;
  m_BeardColor.b = m_HairColor.b;
  m_HatID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_SkinID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_SkinColor.r = m_SkinColor.g = m_SkinColor.b = 1.0f;
  m_ClothID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  services::cl_RGBA const cloth = RandClothColor(world);
  m_ClothColor.r = cloth.r;
  m_ClothColor.g = cloth.g;
  m_ClothColor.b = cloth.b;
  m_VoiceID = 1 + world->WorldRand(kVoices, kSyncFile, __LINE__);
}

void cl_CharacterDesc::InitValue(cl_OrvelWorld* world, kernel::cl_String const& name, int value) {
  st_CharModelDesc const* model = ModelDescOf(world, *this);
  if (!model) return;
  // The upper bound is the list's length: the render model's modulo shows it as the first entry.
  if (name == "Thickness") {
    m_Thickness = static_cast<float>(value) * 0.01f;
  } else if (name == "Beard") {
    m_BeardID = ClampedChoice(value, model->m_Beards.size());
  } else if (name == "Hair") {
    m_HairID = ClampedChoice(value, model->m_Hairs.size());
  } else if (name == "Hat") {
    m_HatID = ClampedChoice(value, model->m_Hats.size());
  } else if (name == "Skin") {
    m_SkinID = ClampedChoice(value, model->m_Skins.size());
  } else if (name == "Cloth") {
    m_ClothID = ClampedChoice(value, model->m_Cloths.size());
  } else if (name == "HairColor") {
    Decode(kHairRanges, value, m_HairColor);
  } else if (name == "BeardColor") {
    Decode(kHairRanges, value, m_BeardColor);
  } else if (name == "ClothColor") {
    Decode(kClothRanges, value, m_ClothColor);
  }
  m_Changed = true;
}

void cl_CharacterDesc::Save(kernel::cl_SerializeStream& stream) const {
  stream << m_Class << m_Profession << m_ModelID << m_Male << m_Thickness << m_Age << m_BeardID;
  SaveColour(stream, m_BeardColor);
  stream << m_HairID;
  SaveColour(stream, m_HairColor);
  stream << m_HairColorID << m_HatID << m_ArmorID << m_SkinID;
  SaveColour(stream, m_SkinColor);
  stream << m_ClothID;
  SaveColour(stream, m_ClothColor);
  stream << m_AgeType << m_HandModel[0] << m_HandModel[1] << m_LowDetail << m_VoiceID;
}

bool cl_CharacterDesc::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < kDescHeadBytes) return false;
  cl_CharacterDesc read;
  stream >> read.m_Class >> read.m_Profession >> read.m_ModelID >> read.m_Male >> read.m_Thickness >> read.m_Age >>
      read.m_BeardID;
  LoadColour(stream, read.m_BeardColor);
  stream >> read.m_HairID;
  LoadColour(stream, read.m_HairColor);
  stream >> read.m_HairColorID >> read.m_HatID >> read.m_ArmorID >> read.m_SkinID;
  LoadColour(stream, read.m_SkinColor);
  stream >> read.m_ClothID;
  LoadColour(stream, read.m_ClothColor);
  stream >> read.m_AgeType;
  if (!record::ReadText(stream, read.m_HandModel[0], kMaxHandModelBytes) ||
      !record::ReadText(stream, read.m_HandModel[1], kMaxHandModelBytes) || stream.BytesLeft() < kDescTailBytes)
    return false;
  stream >> read.m_LowDetail >> read.m_VoiceID;
  *this = read;
  m_Changed = true;
  return true;
}

// ---- model factory ----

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

bool cl_CharacterModelFactory::Init(cl_OrvelWorld* world) {
  if (!world) return false;
  m_pWorld = world;
  return true;
}

int cl_CharacterModelFactory::Key(int cls, int profession, int type, bool male) {
  // Added, not masked, as the key always was: a profession of 64 or more overlaps the upper bits.
  // Taken in 64 bits and cut back, so a damaged row cannot overflow.
  long long const key = (static_cast<long long>(type) + static_cast<long long>(profession) * 8) * 64 + cls +
                        (male ? kMaleBit : 0);
  return static_cast<int>(static_cast<uint32_t>(key));
}

st_CharModelDesc const* cl_CharacterModelFactory::GetModelDesc(int key) const {
  auto const found = m_ModelDescs.find(key);
  return found == m_ModelDescs.end() ? nullptr : found->second.get();
}

st_CharModelDesc const* cl_CharacterModelFactory::GetModelDesc(int cls, int profession, en_AgeType ageType,
                                                               bool male, int armor, bool lowDetail) const {
  if (cls != kProfessionClass) profession = 0;
  int const extra = lowDetail ? kLowDetailBit : 0;
  int const keys[] = {Key(cls, armor * 256 + profession, ageType, male) + extra, Key(cls, profession, ageType, male) + extra,
                      Key(cls, 0, ageType, male) + extra, Key(0, 0, ageType, male) + extra};
  for (int key : keys) {
    if (st_CharModelDesc const* desc = GetModelDesc(key)) return desc;
  }
  return nullptr;
}

void cl_CharacterModelFactory::BuildDatabase() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* database = core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false)) : nullptr;
  services::cl_Table* table = database ? database->GetTable("CharModels") : nullptr;
  if (!table) return;
  // The last class-0 row of each gender lends its lists to later rows that have none.
  services::cl_Record const* fallback[2] = {nullptr, nullptr};
  for (int index = 0; index <= table->GetMaxRecordID(); ++index) {
    services::cl_Record const* row = table->GetRecord(index);
    if (!row) continue;
    auto desc = std::make_unique<st_CharModelDesc>();
    char const* name = row->GetString("name");
    desc->m_Name = name ? name : "";
    bool const male = row->GetInt("male") > 0;
    int const cls = row->GetInt("class");
    int const type = row->GetInt("type");
    int profession = row->GetInt("profession");
    if (cls == 0) {
      profession = 0;
      fallback[male ? 1 : 0] = row;
    }
    auto list = [&](char const* column) -> std::vector<services::cl_Entry> const* {
      std::vector<services::cl_Entry> const* own = row->GetList(column);
      if (own && !own->empty()) return own;
      services::cl_Record const* other = fallback[male ? 1 : 0];
      return other ? other->GetList(column) : nullptr;
    };
    // Pairs of a name and its hat bits; an empty entry still counts in the alternation.
    auto pairs = [](std::vector<services::cl_Entry> const* entries, std::vector<kernel::cl_String>& names,
                    std::vector<int32_t>& bits) {
      if (!entries) return;
      for (std::size_t i = 0; i < entries->size(); ++i) {
        services::cl_Entry const& entry = (*entries)[i];
        if (entry.IsEmpty()) continue;
        if (i % 2 == 0) {
          names.emplace_back(entry.GetString() ? entry.GetString() : "");
        } else {
          bits.push_back(entry.GetInt());
        }
      }
    };
    auto names = [](std::vector<services::cl_Entry> const* entries, std::vector<kernel::cl_String>& out) {
      if (!entries) return;
      for (services::cl_Entry const& entry : *entries) {
        if (!entry.IsEmpty()) out.emplace_back(entry.GetString() ? entry.GetString() : "");
      }
    };
    pairs(list("hairs"), desc->m_Hairs, desc->m_HairHatBits);
    names(list("skins"), desc->m_Skins);
    names(list("beards"), desc->m_Beards);
    names(list("cloth"), desc->m_Cloths);
    pairs(list("hats"), desc->m_Hats, desc->m_HatBits);
    desc->m_Armored = row->GetInt("armortype") > 0;
    desc->m_ID = Key(cls, profession, type, male);
    if (!desc->m_Armored) {
      m_ModelDescs.emplace(desc->m_ID, std::move(desc));
      continue;
    }
    kernel::cl_String const base = desc->m_Name;
    static constexpr char const* kArmours[] = {"leather", "chain", "plate"};
    for (int armour = 1; armour <= 3; ++armour) {
      auto copy = std::make_unique<st_CharModelDesc>(*desc);
      copy->m_Name = base;
      copy->m_Name += "_";
      copy->m_Name += kArmours[armour - 1];
      copy->m_ID = desc->m_ID + armour * kArmourStep;
      m_ModelDescs.emplace(copy->m_ID, std::move(copy));
    }
    desc->m_Name += "_cloth";
    m_ModelDescs.emplace(desc->m_ID, std::move(desc));
  }
}

// ---- model ----

bool cl_CharacterModel::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (m_pWorld) m_pWorld->CollectObjects(stream);
  return true;
}

bool cl_CharacterModel::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pWorld);
  stream << m_Position.x << m_Position.y << m_Position.z << m_Rotation.x << m_Rotation.y << m_Rotation.z << m_Reserved;
  m_Desc.Save(stream);
  stream << m_SimID << m_InTerrain << m_OverrideVisibility;
  return true;
}

bool cl_CharacterModel::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  stream.ReadLinkID();
  if (stream.BytesLeft() < 7 * 4) return false;
  stream >> m_Position.x >> m_Position.y >> m_Position.z >> m_Rotation.x >> m_Rotation.y >> m_Rotation.z >> m_Reserved;
  if (!m_Desc.Load(stream) || stream.BytesLeft() < 6) return false;
  stream >> m_SimID >> m_InTerrain >> m_OverrideVisibility;
  m_Visible = false;
  return true;
}

bool cl_CharacterModel::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(stream.LinkSerializeable()));
  return true;
}

void cl_CharacterModel::SetScene(drawcore::i_Scene3D* scene) {
  drawcore::i_Scene3D* old = m_pScene;
  m_pScene = scene;
  // Only an object already made moves; one made later goes where the model is then.
  if (!m_spObject3D || old == scene || m_spObject3D->GetParentObject()) return;
  if (old) old->RemoveObject(m_spObject3D);
  m_spObject3D->SetPosition(m_Position);
  m_spObject3D->SetRotation(m_Rotation);
  if (scene) scene->AddObject(m_spObject3D);
}

}  // namespace yarvo::orvelgameobjects
