#include "orvelgameobjects/CharacterModel.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "RecordBounds.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CharacterModel, cl_Serializeable, 0)

namespace {

// Hand-model names are short model names; anything longer is a damaged record.
constexpr int kMaxHandModelBytes = 1024;
// Bytes of the description record before its two hand-model names and after them.
constexpr int kDescHeadBytes = 4 * 3 + 1 + 4 * 3 + 16 + 4 + 16 + 4 * 4 + 16 + 4 + 16 + 4;
constexpr int kDescTailBytes = 1 + 4;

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

// The look is drawn from the model description of the character model factory; until the
// factory exists no description is found, and the fields keep what they hold.
void cl_CharacterDesc::InitRandom(cl_OrvelWorld* /*world*/) {}
void cl_CharacterDesc::InitValue(cl_OrvelWorld* /*world*/, kernel::cl_String const& /*name*/, int /*value*/) {}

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

}  // namespace yarvo::orvelgameobjects
