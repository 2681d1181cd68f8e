/*
 * Describes how a character looks, finds the model for it and shows it. A description's selectors
 * lead to a model description, which the one shared factory builds from the "CharModels" table,
 * and the other features are drawn from the world's generator. A character model keeps its own
 * place and animation state and borrows a render model from the factory's pool while shown,
 * copying the animation state across and back. SetupRenderData drives the fades of expressions,
 * visibility outdoors and placement. The bone accumulators are shared by the characters, so each
 * one sums and applies its expressions in a single call.
 */
#include "orvelgameobjects/CharacterModel.h"

#include <algorithm>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/World3D.h"
#include "drawcore/Scene3D.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "RecordBounds.h"
#include "services/Database.h"
#include "services/PerfLog.h"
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
// The low-detail flag and the voice ID. Both sizes follow the fields of Save, so a field added
// there has to be counted here or in the head.
constexpr int kDescTailBytes = 1 + 4;

// The parts of a model description's key beside type, profession and class.
constexpr int kLowDetailBit = 32768;
constexpr int kMaleBit = 65536;
// One armour step equals 256 professions (256 × 8 × 64 = 131072), which is why GetModelDesc can
// ask for armour as armor * 256 + profession.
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

// The selectors must be set before InitRandom, which looks the model up by them. Without a world
// or a matching model the other features keep their defaults.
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
  // A copy counts as changed whatever the source's flag said, so that a model given the copy
  // applies it to its render model.
  m_Changed = true;
}

// Leaves m_LowDetail, m_Changed and the hand models alone; the constructor with selectors sets the
// two flags itself.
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

// The red, green and blue of a range's two ends: a at fraction 0, b at fraction 1.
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
// Four steps make a range, so steps 0 to 14 stay within the first four; step 14 lies two thirds
// along range 3.
constexpr int kHairColourSteps = 15;
constexpr float kHairColourStep = 0.33333334f;
constexpr int kRandomChoices = 512;
constexpr int kVoices = 3;
// The alpha of a colour no operation sets.
constexpr float kOpaque = 1.0f;

// The colour `fraction` along the range; the alpha is left as the colour had it.
void Along(st_ColourRange const* ranges, int range, float fraction, services::cl_RGBA& colour) {
  // The range is clamped so that a code from outside cannot read past the table: code 720 asks for
  // range 7 and gets range 4. The fraction is not clamped.
  st_ColourRange const& r = ranges[std::clamp(range, 0, kRangeCount - 1)];
  colour.r = r.a[0] + (r.b[0] - r.a[0]) * fraction;
  colour.g = r.a[1] + (r.b[1] - r.a[1]) * fraction;
  colour.b = r.a[2] + (r.b[2] - r.a[2]) * fraction;
}

// A colour code (100 × range + percentage) back to its colour; the alpha stays.
void Decode(st_ColourRange const* ranges, int code, services::cl_RGBA& colour) {
  // Code 250 is halfway along range 2; for hair its red is 0.45 + (0.42 - 0.45) × 0.5 = 0.435.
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
  // The range is drawn in a statement of its own because C++ does not fix the order in which a
  // call's arguments are evaluated, and every peer must draw range first, then fraction.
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
  // The result runs from 0 to the count itself: with 5 entries, 9 becomes 5 and -3 becomes 0. The
  // inner minimum keeps a huge count from turning negative in the cast.
  return std::clamp(value, 0, static_cast<int>(std::min<std::size_t>(count, 0x7FFFFFFF)));
}

}  // namespace

// Every peer draws the same numbers in this order.
void cl_CharacterDesc::InitRandom(cl_OrvelWorld* world) {
  st_CharModelDesc const* model = ModelDescOf(world, *this);
  // Without a model nothing is drawn at all, so peers stay in step only if their model tables
  // agree.
  if (!model) return;
  m_ModelID = model->m_ID;
  // Type 1 gets a fixed age and thickness without a draw, types 2 and 3 draw both, and other types
  // keep the values they had. The number of draws thus depends on the type.
  if (m_AgeType == 1) {
    m_Age = 4;
    m_Thickness = 1.0f;
  } else if (m_AgeType == 2 || m_AgeType == 3) {
    m_Age = (m_AgeType == 2 ? 16 + world->WorldRand(34, kSyncFile, __LINE__)
                            : 50 + world->WorldRand(30, kSyncFile, __LINE__));
    m_Thickness = world->WorldRandf(1.0f, kSyncFile, __LINE__);
  }
  // The step gives both range and fraction: step 6 is range 6 / 4 = 1 and 6 % 4 = 2 thirds along
  // it.
  int const step = world->WorldRand(kHairColourSteps, kSyncFile, __LINE__);
  m_HairColorID = step;
  Along(kHairRanges, step / 4, static_cast<float>(step % 4) * kHairColourStep, m_HairColor);
  // The choices are drawn out of 512 whatever the lengths of the model's lists, so the draws
  // themselves do not depend on the table's entries.
  m_HairID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_BeardID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  // The beard takes the hair's colour without a draw; its alpha stays as it was.
  m_BeardColor.r = m_HairColor.r;
  m_BeardColor.g = m_HairColor.g;
  m_BeardColor.b = m_HairColor.b;
  m_HatID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_SkinID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_SkinColor.r = m_SkinColor.g = m_SkinColor.b = 1.0f;
  m_ClothID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  // Takes two numbers from the generator, range and fraction, between the cloth and the voice.
  services::cl_RGBA const cloth = RandClothColor(world);
  m_ClothColor.r = cloth.r;
  m_ClothColor.g = cloth.g;
  m_ClothColor.b = cloth.b;
  m_VoiceID = 1 + world->WorldRand(kVoices, kSyncFile, __LINE__);
}

// Sets one feature by name. Thickness is a percentage (75 gives 0.75), the list choices are
// clamped to the model's lists, and colours come as codes of 100 × range + percentage. An unknown
// name sets no feature but still marks the description as changed; without a model nothing
// happens.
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

// Load reads these fields in the same order. m_Changed is not part of the record, as loading
// always sets it.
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

// Reads into a temporary description and takes it over only when the whole record was there, so a
// failed load leaves this one as it was, though the stream has moved on. The two names vary in
// length, so the size is checked in stages: the head, each name, then the tail.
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
  // Made on first request. The reference added here belongs to ms_pInstance and is given back by
  // DestroyInstance.
  if (!ms_pInstance) {
    ms_pInstance = new cl_CharacterModelFactory();
    ms_pInstance->AddRef();
    // GetInstance reads the table only when it makes the factory, so the database must be in place
    // before the first call; later calls do not try again.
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
  // GetRenderModel needs this world to load models for the render models it lends.
  m_pWorld = world;
  return true;
}

// Packs the selectors into one number: class in units of 1, type of 64, profession of 512, and the
// male bit on top. Class 6, profession 2, type 3, male gives (3 + 2 × 8) × 64 + 6 + 65536 = 66758.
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
  // Other classes have their rows looked up under profession 0, whatever the description says.
  if (cls != kProfessionClass) profession = 0;
  int const extra = lowDetail ? kLowDetailBit : 0;
  // From the closest match to the most general: with armour, without armour, without profession,
  // then class 0. Type, gender and low detail are never relaxed, so a miss on all four gives null.
  // Armour 0 makes the first two keys equal.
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
  // Without the table the facial expressions are not built either, since that call comes at the
  // end.
  if (!table) return;
  // The last class-0 row of each gender lends its lists to later rows that have none.
  services::cl_Record const* fallback[2] = {nullptr, nullptr};
  // IDs may have gaps, so empty places are skipped. The order matters, because a row can borrow
  // lists only from a class-0 row with a lower or equal ID.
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
    // Set before the lists are read, so a class-0 row falls back on itself and never borrows from
    // an earlier class-0 row.
    if (cls == 0) {
      profession = 0;
      fallback[male ? 1 : 0] = row;
    }
    // The row's own column if it has any entries, else the same column of the fallback row for its
    // gender; null if there is no such row yet.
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
    // A row without armour types yields one description under its plain key.
    if (!desc->m_Armored) {
      m_ModelDescs.emplace(desc->m_ID, std::move(desc));
      continue;
    }
    kernel::cl_String const base = desc->m_Name;
    static constexpr char const* kArmours[] = {"leather", "chain", "plate"};
    // An armoured row stands for four models. The three armours get the row's key plus 131072,
    // 262144 or 393216, the numbers GetModelDesc reaches with armor 1 to 3. The suffix matters, as
    // the render model builds its file name from m_Name.
    for (int armour = 1; armour <= 3; ++armour) {
      auto copy = std::make_unique<st_CharModelDesc>(*desc);
      copy->m_Name = base;
      copy->m_Name += "_";
      copy->m_Name += kArmours[armour - 1];
      copy->m_ID = desc->m_ID + armour * kArmourStep;
      m_ModelDescs.emplace(copy->m_ID, std::move(copy));
    }
    // The row's own key, found for armour 0, takes the cloth variant. This comes after the loop
    // because the copies are made from desc, which is moved away here.
    desc->m_Name += "_cloth";
    m_ModelDescs.emplace(desc->m_ID, std::move(desc));
  }
  BuildFacialExpressions();
}

// ---- model ----

std::vector<st_SetupBoneStore>* cl_CharacterModel::ms_pBoneAccum = nullptr;
// Follows the size of the shared accumulators and goes back to 0 when they are freed.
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
  // Set last, so that the scale and the turns do not act on the translation.
  matrix.SetTranslation(pose.m_Translation);
  return matrix;
}

}  // namespace

cl_CharacterModel::cl_CharacterModel() { m_Desc.m_Changed = true; }

cl_CharacterModel::cl_CharacterModel(cl_OrvelWorld* world, cl_CharacterDesc const& desc)
    : m_pWorld(world), m_Desc(desc) {
  m_Desc.m_Changed = true;
}

cl_CharacterModel::~cl_CharacterModel() {
  // The render model goes back to the pool for another character. The factory is only peeked at
  // and checked, as it may have been destroyed before this model.
  if (m_spRenderModel) {
    if (cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance()) {
      factory->ReleaseRenderModel(*m_spRenderModel);
    }
  }
  m_ExpressionPoses.clear();
  m_spParentObject3D = nullptr;
  m_spAnimatedObject3D = nullptr;
  m_spRenderModel = nullptr;
}

// Frees what the characters share, not the data of one of them. SetFacialExpression and
// SetupFacialExpressions make the accumulators again when needed.
void cl_CharacterModel::FreeStaticData() {
  delete ms_pBoneAccum;
  ms_pBoneAccum = nullptr;
  ms_BoneAccumCnt = 0;
}

drawcore::i_Object3D* cl_CharacterModel::GetObject3D() {
  // Null while no render model is borrowed, so callers have to check.
  return m_spRenderModel ? m_spRenderModel->GetObject3D() : nullptr;
}

void cl_CharacterModel::PlaceObject(drawcore::i_Object3D* object) {
  if (!object) return;
  object->SetPosition(m_Position);
  object->SetRotation(m_Rotation);
  object->SetValueInt("GameObj", m_SimID);
}

void cl_CharacterModel::SetSimID(int id) {
  m_SimID = id;
  if (drawcore::i_Object3D* object = GetObject3D()) object->SetValueInt("GameObj", id);
}

void cl_CharacterModel::SetScene(drawcore::i_Scene3D* scene) {
  // Remembered even without an object: SetVisible puts the object into this scene once a render
  // model is borrowed.
  m_pScene = scene;
  drawcore::i_Object3D* object = GetObject3D();
  // An attached object is left alone, because its place comes from its parent.
  if (!object || m_spParentObject3D || object->GetScene() == scene) return;
  if (drawcore::i_Scene3D* present = object->GetScene()) present->RemoveObject(object);
  object->SetPosition(m_Position);
  object->SetRotation(m_Rotation);
  if (scene) scene->AddObject(object);
}

void cl_CharacterModel::SetParentObject3D(drawcore::i_Object3D* parent) {
  m_spParentObject3D = parent;
  // An attached model is no longer shown and hidden by the camera test in SetupRenderData.
  if (parent) m_InTerrain = false;
  if (!m_spRenderModel) return;
  m_spRenderModel->SetParentObject3D(parent);
  if (!parent) {
    // Back from the parent into the model's own scene.
    SetVisible(false);
    // Giving the render model back and borrowing again puts the object into m_pScene at
    // m_Position. The animation state survives the trip in the model's own animated object, if it
    // has one. If visibility is overridden, the second call borrows nothing.
    SetVisible(true);
  }
}

// Borrows a render model when the character is to be shown and is allowed to be, otherwise gives
// it back. A call that changes nothing is cheap, as a render model already held is kept. m_Visible
// records what was asked for even when the override hides the character, so that
// SetOverrideVisibility can apply it later.
void cl_CharacterModel::SetVisible(bool visible) {
  if (visible && m_OverrideVisibility) {
    if (!m_spRenderModel) {
      PERFORMACELOGGER("CharacterModel_MakeVisible");
      cl_CharacterModelFactory* factory = m_pWorld ? cl_CharacterModelFactory::GetInstance() : nullptr;
      if (!factory) return;  // a model without a world cannot be shown
      // Must come before GetRenderModel, which searches the pool by this ID.
      factory->UpdateModelID(m_Desc);
      m_spRenderModel = factory->GetRenderModel(&m_Desc);
      if (m_spRenderModel) {
        // Without a parent this adds the object to the scene; with one it does nothing and the
        // next line attaches the object instead.
        SetScene(m_pScene);
        if (m_spParentObject3D) m_spRenderModel->SetParentObject3D(m_spParentObject3D);
        drawcore::i_AnimatedObject3D* lent = m_spRenderModel->GetAnimatedObject3D();
        // The lent object may come from another character, so it takes over the state this one
        // kept while hidden.
        if (m_spAnimatedObject3D && lent) lent->CopyAnimationState(m_spAnimatedObject3D);
        PlaceObject(m_spRenderModel->GetObject3D());
      }
    }
    m_Visible = true;
    return;
  }
  if (m_spRenderModel) {
    drawcore::i_AnimatedObject3D* lent = m_spRenderModel->GetAnimatedObject3D();
    // The state is saved before the release, which stops the animations of the lent object.
    if (m_spAnimatedObject3D && lent) m_spAnimatedObject3D->CopyAnimationState(lent);
    // Holds the render model through the release while the member is already cleared, so that this
    // model no longer reaches the object it is giving back.
    cl_SmartPointer<cl_CharRenderModel> returned = m_spRenderModel;
    m_spRenderModel = nullptr;
    if (cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance()) {
      factory->ReleaseRenderModel(*returned);
    }
  }
  m_Visible = visible;
}

void cl_CharacterModel::SetOverrideVisibility(bool visible) {
  m_OverrideVisibility = visible;
  // Applies the wish recorded in m_Visible again under the new setting.
  SetVisible(m_Visible);
}

// Brings the borrowed render model in line with a changed description. While nothing is borrowed
// the flag stays set, and the work is done after the next SetVisible.
void cl_CharacterModel::UpdateRenderModel() {
  if (!m_Desc.m_Changed || !m_spRenderModel || !m_pWorld) return;
  PERFORMACELOGGER("cl_CharacterModel_UpdateRenderModel");
  cl_CharacterModelFactory::GetInstance()->UpdateModelID(m_Desc);
  // The smart pointer keeps the old object alive through UpdateDesc, so the comparison of
  // addresses below is sound. Its scene is read now because UpdateDesc takes the object out of it.
  cl_SmartPointer<drawcore::i_Object3D> old = m_spRenderModel->GetObject3D();
  drawcore::i_Scene3D* scene = old ? old->GetScene() : nullptr;
  m_spRenderModel->UpdateDesc(*m_pWorld, m_Desc);
  drawcore::i_Object3D* object = m_spRenderModel->GetObject3D();
  if (object && object != old.Get()) {
    // The model was replaced: the new object takes the old one's place.
    object->SetPosition(m_Position);
    object->SetRotation(m_Rotation);
    if (scene) scene->AddObject(object);
    if (m_spParentObject3D) m_spRenderModel->SetParentObject3D(m_spParentObject3D);
    object->SetValueInt("GameObj", m_SimID);
  }
  // Cleared even if the new model could not be loaded, so the load is not tried again until the
  // description changes.
  m_Desc.m_Changed = false;
}

// Advances the expressions, decides outdoors whether the character holds a render model, then
// passes the place on to its object. A hidden character only advances its own animation.
void cl_CharacterModel::SetupRenderData(float time, float length) {
  PERFORMACELOGGER("cl_CharacterModel_SetupRenderData");
  // Runs before visibility is decided, so it works with the m_Visible of the previous call. The
  // fades go on while the character is hidden, but no bones are set.
  if (m_ExpressionCnt != 0) SetupFacialExpressions(time, length);
  if (m_InTerrain) {
    // Outdoors only what the main camera sees holds a render model.
    bool visible = false;
    if (m_OverrideVisibility) {
      if (!m_pWorld) return;
      drawcore::i_Camera3D* camera = m_pWorld->GetMainCamera();
      // A camera that looks at another scene, such as an interior, sees nothing of this character.
      if (camera && camera->GetScene() == m_pScene) {
        services::cl_Vector3 position = m_Position;
        if (m_spParentObject3D) m_spParentObject3D->GetWorldPosition(position);
        visible = camera->IsPointVisible(position, kViewRadius, kViewRange);
      }
    }
    SetVisible(visible);
  }
  if (!m_spRenderModel) {
    // Keeps the hidden character's animation running, so that it is up to date when SetVisible
    // copies it to a lent object.
    if (m_spAnimatedObject3D) m_spAnimatedObject3D->Advance(length);
    return;
  }
  if (!m_spRenderModel->GetObject3D()) return;
  if (m_Desc.m_Changed) UpdateRenderModel();
  // Fetched again, as UpdateRenderModel may have replaced the object.
  if (drawcore::i_Object3D* object = m_spRenderModel->GetObject3D()) {
    object->SetRenderPosition(m_Position, length);
    object->SetRenderRotation(m_Rotation, length);
  }
}

void cl_CharacterModel::InitPhysicsData(float /*unused*/) {
  // Made once per model and kept; if it could not be made, the next request tries again.
  if (m_spAnimatedObject3D || !m_pWorld) return;
  drawcore::i_World3D* world3D = m_pWorld->GetModelWorld3D();
  cl_SmartPointer<drawcore::i_AnimatedObject3D> made = world3D ? world3D->CreateAnimatedObject() : nullptr;
  if (made) made->SetAnimationSet(kAnimationSet);
  m_spAnimatedObject3D = made;
}

drawcore::i_AnimatedObject3D* cl_CharacterModel::GetAnimatedObject3D() {
  if (m_spRenderModel) {
    // While the character is shown, the lent object holds the current state; the model's own is
    // refreshed only when the render model goes back.
    if (drawcore::i_AnimatedObject3D* lent = m_spRenderModel->GetAnimatedObject3D()) return lent;
  }
  // Made on first request too: every peer asks for animation lengths, shown or not.
  if (!m_spAnimatedObject3D) InitPhysicsData(0.0f);
  return m_spAnimatedObject3D;
}

// ---- facial expressions ----

void cl_CharacterModel::SetFacialExpression(char const* name, float weight, en_Expression_Fade fade, float time,
                                            en_Expression_Channel channel) {
  // Starts or redirects an expression. A pose that already shows it is reused, then an empty slot,
  // and only then does the list grow.
  if (!m_pWorld) return;
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  if (!ms_pBoneAccum) {
    ms_BoneAccumCnt = factory->GetFacialBoneCnt();
    ms_pBoneAccum = new std::vector<st_SetupBoneStore>(ms_BoneAccumCnt);
  }
  st_FacialExpression const* expression = factory->GetFacialExpression(name);
  if (!expression) return;
  st_FacialExpressionPose* pose = nullptr;
  for (auto const& slot : m_ExpressionPoses) {
    if (slot && slot->m_pExpression == expression) pose = slot.get();
  }
  if (!pose) {
    for (auto& slot : m_ExpressionPoses) {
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
  // Counts poses whose target rises above the threshold, so a change from 0.5 to 0.8 is not
  // counted twice. SetupFacialExpressions lowers the count when a pose ends, and SetupRenderData
  // skips the expressions while it is 0. The limit keeps the 8-bit range from wrapping.
  if (weight > kShownWeight && pose->m_TargetWeight < kShownWeight && m_ExpressionCnt < UINT8_MAX) ++m_ExpressionCnt;
  if (fade == EN_EXPRESSION_FADE_SET) pose->m_Weight = weight;
  // A fade starts from the weight now shown, so an expression changed halfway through does not
  // jump.
  pose->m_StartWeight = pose->m_Weight;
  pose->m_Fade = fade;
  pose->m_TargetWeight = weight;
  pose->m_Channel = channel;
  pose->m_FadeTime = time;
  pose->m_TimeLeft = time;
  pose->m_pExpression = expression;
}

void cl_CharacterModel::FadeOutAllFacialExpressions(float time, en_Expression_Channel channel) {
  for (auto& pose : m_ExpressionPoses) {
    // Channel -1 takes in every pose.
    if (!pose || (channel != -1 && pose->m_Channel != channel)) continue;
    pose->m_FadeTime = time;
    pose->m_TimeLeft = time;
    pose->m_StartWeight = pose->m_Weight;
    // The target weight is left alone, so GetExpressionFinalWeight still reports the old target
    // until the pose has ended.
    pose->m_Fade = EN_EXPRESSION_FADE_OUT;
  }
}

float cl_CharacterModel::GetExpressionFinalWeight(char const* name) const {
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::PeekInstance();
  st_FacialExpression const* expression = factory ? factory->GetFacialExpression(name) : nullptr;
  if (!expression) return 0.0f;
  for (auto const& pose : m_ExpressionPoses) {
    // The weight the expression is heading for, not the one shown at this moment.
    if (pose && pose->m_pExpression == expression) return pose->m_TargetWeight;
  }
  return 0.0f;
}

bool cl_CharacterModel::GetIsMoodFading() const {
  for (auto const& pose : m_ExpressionPoses) {
    // Only poses on channel 0 count as mood.
    if (pose && pose->m_Channel == 0 && pose->m_TimeLeft >= kFadeEnd) return true;
  }
  return false;
}

// Works in two passes. The first moves each pose along its fade and adds its bone matrices, times
// its weight, to the shared accumulators; the second brings each bone's weights to a sum of 1 and
// hands the result to the render model.
void cl_CharacterModel::SetupFacialExpressions(float /*time*/, float length) {
  PERFORMACELOGGER("cl_CharacterModel_SetupFacialExpressions");
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  // Bones registered after the accumulators were made get theirs now.
  if (!ms_pBoneAccum) ms_pBoneAccum = new std::vector<st_SetupBoneStore>();
  if (ms_pBoneAccum->size() < factory->GetFacialBoneCnt()) ms_pBoneAccum->resize(factory->GetFacialBoneCnt());
  ms_BoneAccumCnt = static_cast<uint32_t>(ms_pBoneAccum->size());
  std::vector<st_SetupBoneStore>& accum = *ms_pBoneAccum;
  // A negative sum marks a bone no pose has touched in this call. The matrices still hold what the
  // last character left, so the first pose to use a bone clears it below.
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
        // A finished fade turns into a set pose instead of ending here. If its target is below the
        // threshold, the next call ends it through that case.
        if (pose->m_TimeLeft < kFadeEnd) {
          pose->m_Fade = EN_EXPRESSION_FADE_SET;
          pose->m_Weight = pose->m_TargetWeight;
        } else {
          // The weight moves in a straight line: from 0.2 to 1.0 over 2 seconds, with 0.5 left, it
          // is 1.0 + (0.2 - 1.0) × 0.5 / 2 = 0.8.
          pose->m_Weight = pose->m_TargetWeight +
                           (pose->m_StartWeight - pose->m_TargetWeight) * pose->m_TimeLeft / pose->m_FadeTime;
        }
        break;
      case EN_EXPRESSION_FADE_OUT:
        pose->m_TimeLeft -= length;
        // The time left starts equal to the fade time, so a fade time of 0 ends here on the first
        // call and never reaches the division.
        if (pose->m_TimeLeft < kFadeEnd) {
          ended = true;
        } else {
          pose->m_Weight = pose->m_StartWeight * pose->m_TimeLeft / pose->m_FadeTime;
        }
        break;
      case EN_EXPRESSION_FADE_RISE_HOLD_FALL: {
        pose->m_TimeLeft -= length;
        if (pose->m_TimeLeft < kFadeEnd) {
          ended = true;
          break;
        }
        // Rise, hold and fall take a third each. For 3 seconds from 0 to 0.9, 2.5 left gives 0.9 -
        // 0.9 × 0.5 / 1 = 0.45, 1.5 left holds 0.9, and 0.5 left gives 0.45 again.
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
    // A hidden character's poses still age and end, but add nothing to the bones.
    if (pose->m_pExpression && m_Visible) {
      for (auto const& bone : pose->m_pExpression->m_BonePoses) {
        // A bone ID the accumulators have no place for is skipped.
        if (bone->m_BoneID < 0 || static_cast<std::size_t>(bone->m_BoneID) >= accum.size()) continue;
        st_SetupBoneStore& store = accum[static_cast<std::size_t>(bone->m_BoneID)];
        if (store.m_WeightSum < 0.0f) {
          for (auto& row : store.m_Matrix.m) row[0] = row[1] = row[2] = 0.0f;
          store.m_WeightSum = 0.0f;
        }
        store.m_Matrix.AddWeighted(BoneMatrix(*bone), pose->m_Weight);
        store.m_WeightSum += pose->m_Weight;
        touched = true;
      }
    }
    if (ended) {
      // The slot is emptied, not erased: the loop over the list stays valid and
      // SetFacialExpression can use the slot again.
      slot.reset();
      // A pose set too weak to raise the count ends too: the count stays at 0 then.
      if (m_ExpressionCnt > 0) --m_ExpressionCnt;
    }
  }
  drawcore::i_AnimatedObject3D* animated = m_spRenderModel ? m_spRenderModel->GetAnimatedObject3D() : nullptr;
  // Without a touched bone or a lent animated object there is nothing to set.
  if (!touched || !m_Visible || !animated) return;
  for (std::size_t bone = 0; bone < accum.size(); ++bone) {
    st_SetupBoneStore& store = accum[bone];
    if (store.m_WeightSum < 0.0f) continue;
    // A sum of 0.3 takes 0.7 of the rest pose. If only an ended pose touched the bone, the sum is
    // 0 and the rest pose replaces it fully.
    if (store.m_WeightSum < kWeightSumLow) {
      // The rest pose makes up the missing weight.
      services::cl_Matrix3x4 rest;
      rest.SetTranslation(m_spRenderModel->GetOriginalFacialBoneTranslate(static_cast<uint32_t>(bone)));
      store.m_Matrix.AddWeighted(rest, 1.0f - store.m_WeightSum);
    } else if (store.m_WeightSum > kWeightSumHigh) {
      // Several strong expressions on one bone are scaled back to a sum of 1: a sum of 1.25 is
      // multiplied by 0.8.
      float const scale = 1.0f / store.m_WeightSum;
      for (auto& row : store.m_Matrix.m) {
        row[0] *= scale;
        row[1] *= scale;
        row[2] *= scale;
      }
    }
    kernel::cl_String const* name = factory->GetFacialBoneByID(static_cast<uint32_t>(bone));
    if (name) animated->SetBoneTransform(name->GetBuffer(), store.m_Matrix);
  }
}

// ---- record ----

bool cl_CharacterModel::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  // Save writes the world only as a link, so the world has to be collected as an object of its
  // own.
  if (m_pWorld) m_pWorld->CollectObjects(stream);
  return true;
}

bool cl_CharacterModel::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pWorld);
  // Load checks the size of this block and of the one after the description, so a field added to
  // either changes a byte count there.
  stream << m_Position.x << m_Position.y << m_Position.z << m_Rotation.x << m_Rotation.y << m_Rotation.z << m_Reserved;
  m_Desc.Save(stream);
  stream << m_SimID << m_InTerrain << m_OverrideVisibility;
  return true;
}

bool cl_CharacterModel::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  // Only reads past the link here; LinkObjects turns it into the world pointer in a later step.
  stream.ReadLinkID();
  // Read whole before anything is taken: a damaged record changes nothing.
  services::cl_Vector3 position, rotation;
  int32_t reserved = 0;
  // Six floats of position and rotation and the reserved number, 28 bytes.
  if (stream.BytesLeft() < 7 * 4) return false;
  stream >> position.x >> position.y >> position.z >> rotation.x >> rotation.y >> rotation.z >> reserved;
  cl_CharacterDesc desc;
  // The description checks its own size; after it come the sim ID and two flags, 6 bytes.
  if (!desc.Load(stream) || stream.BytesLeft() < 4 + 1 + 1) return false;
  int32_t simID = -1;
  bool inTerrain = false;
  bool overrideVisibility = true;
  stream >> simID >> inTerrain >> overrideVisibility;
  m_Position = position;
  m_Rotation = rotation;
  m_Reserved = reserved;
  m_Desc = desc;
  // Makes the next UpdateRenderModel apply the loaded look.
  m_Desc.m_Changed = true;
  m_SimID = simID;
  m_InTerrain = inTerrain;
  m_OverrideVisibility = overrideVisibility;
  // A loaded model starts as hidden; it can be shown once LinkObjects has given it a world and
  // SetVisible is called.
  m_Visible = false;
  return true;
}

bool cl_CharacterModel::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  // A link to an object of another type gives a null world, and SetVisible then borrows nothing.
  m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(static_cast<cl_Root*>(stream.LinkSerializeable()));
  return true;
}

}  // namespace yarvo::orvelgameobjects
