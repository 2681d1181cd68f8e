/*
 * Holds the description of a character's look: draws it at random, sets single values by name,
 * compares two looks and stores them as a binary record or as user settings. Class, profession,
 * age type, sex and armour select a model description, whose lists bound the choices set by name.
 * Random draws come from the world's generator, so their number and order are part of the
 * behaviour. Colours lie on fixed ranges and can be turned into a code and back, which is how the
 * settings keep them. Records are read into a temporary that replaces the description only once it
 * has passed the checks.
 */
#include "orvelgameobjects/CharacterDesc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "kernel/DataStream.h"
#include "kernel/FileName.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Game.h"
#include "../World/RecordBounds.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// Goes with each random draw together with the line of the call, so adding lines above a draw
// changes the number it passes.
constexpr char const* kSyncFile = "SourceCode\\Character\\CHARACTERDESC";
constexpr char const* kIniSection = "UserConfig";
constexpr char const* kLogChannel = "CharacterDesc";

// Bytes of the record before its two hand-model names and after them.
constexpr int kDescHeadBytes = 4 * 3 + 1 + 4 * 3 + 16 + 4 + 16 + 4 * 4 + 16 + 4 + 16 + 4;
// The low-detail flag and the voice.
constexpr int kDescTailBytes = 1 + 4;

// A straight line between two colours; fraction 0 is `a` and 1 is `b`.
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
// Needs kRangeCount rows, as Along clamps its index to that count.
constexpr st_ColourRange kClothRanges[] = {{{0.471f, 0.236f, 0.227f}, {0.716f, 0.409f, 0.378f}},
                                           {{0.32f, 0.35f, 0.28f}, {0.535f, 0.585f, 0.423f}},
                                           {{0.309f, 0.291f, 0.338f}, {0.457f, 0.43f, 0.497f}},
                                           {{0.237f, 0.288f, 0.35f}, {0.637f, 0.58f, 0.471f}},
                                           {{0.296f, 0.393f, 0.408f}, {0.443f, 0.586f, 0.611f}}};
constexpr int kRangeCount = 5;
constexpr int kRandomHairRanges = 4;
constexpr int kHairColourSteps = 15;
// Four steps (0, 1/3, 2/3, 1) cover one range with both its ends.
constexpr float kHairColourStep = 0.33333334f;
// Part choices are drawn without looking at the model's lists. The render model brings them into
// range by a modulo: 300 with seven hairs gives entry 6.
constexpr int kRandomChoices = 512;
constexpr int kVoices = 3;
// The alpha of a colour no operation sets.
constexpr float kOpaque = 1.0f;
// Two colours differ when a channel differs by more than this.
constexpr float kCharacterDescColourTolerance = 0.05f;

// The colour `fraction` along the range; the alpha is left as the colour had it.
void Along(st_ColourRange const* ranges, int range, float fraction, services::cl_RGBA& colour) {
  // The range is clamped, the fraction is not. Halfway along hair range 1 the red is 0.42 - 0.04 *
  // 0.5 = 0.40.
  st_ColourRange const& r = ranges[std::clamp(range, 0, kRangeCount - 1)];
  colour.r = r.a[0] + (r.b[0] - r.a[0]) * fraction;
  colour.g = r.a[1] + (r.b[1] - r.a[1]) * fraction;
  colour.b = r.a[2] + (r.b[2] - r.a[2]) * fraction;
}

// A colour code (100 × range + percentage) back to its colour; the alpha stays.
void Decode(st_ColourRange const* ranges, int code, services::cl_RGBA& colour) {
  // Code 250 means range 2 at fraction 0.5.
  Along(ranges, code / 100, static_cast<float>(code % 100) * 0.01f, colour);
}

// The code of the first range the colour lies on. A channel in which a range does not change
// says nothing of the fraction: it only has to hold the range's value. The end of a range is
// coded as its 99th percent, so that the code decodes into the same range; the percentage is
// taken with a hair of slack so that a decoded code codes back to itself.
int Translate(st_ColourRange const* ranges, int rangeCount, services::cl_RGBA const& colour) {
  // Traced for hair colour (0.40, 0.32, 0.20): in range 0 red and green give about -1.52 and
  // -1.59, which do not agree; in range 1 the three channels each give 0.5, so the code is 150.
  float const channel[3] = {colour.r, colour.g, colour.b};
  for (int i = 0; i < rangeCount; ++i) {
    st_ColourRange const& r = ranges[i];
    float fraction = 0.0f;
    bool found = false;
    bool fits = true;
    for (int c = 0; c < 3 && fits; ++c) {
      float const span = r.b[c] - r.a[c];
      // Also keeps the division below away from a span of zero, as with the blue of hair range 3.
      if (span == 0.0f) {
        fits = std::fabs(channel[c] - r.a[c]) < 0.005f;
        continue;
      }
      float const t = (channel[c] - r.a[c]) / span;
      if (!found) {
        // The first channel that changes sets the fraction; the later ones only have to agree with
        // it.
        fraction = t;
        found = true;
      } else {
        fits = std::fabs(fraction - t) < 0.01f;
      }
    }
    // Without `found` no channel gave a fraction, as in a range whose two ends are the same
    // colour; such a range is never reported.
    if (!fits || !found || fraction > 1.0f + 1e-4f || fraction < -1e-4f) continue;
    // Adding 0.001 before the cut keeps a percentage that rounding left just under a whole number,
    // say 49.9999, from falling to 49.
    int const percent = std::clamp(static_cast<int>(fraction * 100.0f + 1e-3f), 0, 99);
    return 100 * i + percent;
  }
  // -1 says that the colour lies on none of the ranges.
  return -1;
}

// Alpha is not compared.
bool CharacterDescDiffers(services::cl_RGBA const& x, services::cl_RGBA const& y) {
  return std::fabs(x.r - y.r) > kCharacterDescColourTolerance ||
         std::fabs(x.g - y.g) > kCharacterDescColourTolerance ||
         std::fabs(x.b - y.b) > kCharacterDescColourTolerance;
}

// The model description of the description's selectors; the factory's only with a world, whose
// generator the look is drawn from.
st_CharModelDesc const* ModelDescOf(cl_OrvelWorld* world, cl_CharacterDesc const& desc) {
  // Without a world or a factory the answer is null, and InitRandom and InitValue then leave the
  // description untouched.
  if (!world) return nullptr;
  cl_CharacterModelFactory* factory = cl_CharacterModelFactory::GetInstance();
  return factory ? factory->GetModelDesc(desc.m_Class, desc.m_Profession, desc.m_AgeType,
                                         desc.m_Male, desc.m_ArmorID, desc.m_LowDetail)
                 : nullptr;
}

int ClampedChoice(int value, std::size_t count) {
  // The inner limit keeps the length within int before the cast. With five entries a value of 9
  // becomes 5 and -3 becomes 0.
  return std::clamp(value, 0, static_cast<int>(std::min<std::size_t>(count, 0x7FFFFFFF)));
}

// The record's fields in their order, on either kind of stream.
template <class Stream>
void SaveRecord(cl_CharacterDesc const& d, Stream& stream) {
  // Order and widths here have to match ReadHead, the tail read in CharacterDescLoadRecord and the
  // two byte counts at the top of the file. A field added in one place alone shifts all that
  // follow it.
  auto colour = [&](services::cl_RGBA const& c) { stream << c.r << c.g << c.b << c.a; };
  stream << static_cast<int>(d.m_Class) << static_cast<int>(d.m_Profession)
         << static_cast<int>(d.m_ModelID) << d.m_Male << d.m_Thickness << static_cast<int>(d.m_Age)
         << static_cast<int>(d.m_BeardID);
  colour(d.m_BeardColor);
  stream << static_cast<int>(d.m_HairID);
  colour(d.m_HairColor);
  stream << static_cast<int>(d.m_HairColorID) << static_cast<int>(d.m_HatID)
         << static_cast<int>(d.m_ArmorID) << static_cast<int>(d.m_SkinID);
  colour(d.m_SkinColor);
  stream << static_cast<int>(d.m_ClothID);
  colour(d.m_ClothColor);
  stream << static_cast<int>(d.m_AgeType) << d.m_HandModel[0] << d.m_HandModel[1] << d.m_LowDetail
         << static_cast<int>(d.m_VoiceID);
}

// The fixed fields before the hand-model names.
template <class Stream>
void ReadHead(cl_CharacterDesc& d, Stream& stream) {
  auto colour = [&](services::cl_RGBA& c) { stream >> c.r >> c.g >> c.b >> c.a; };
  // The whole numbers go through an int because SaveRecord writes them as int, whatever type the
  // field has. The comma makes the read finish before the assignment.
  int value = 0;
  stream >> value, d.m_Class = value;
  stream >> value, d.m_Profession = value;
  stream >> value, d.m_ModelID = value;
  stream >> d.m_Male >> d.m_Thickness;
  stream >> value, d.m_Age = value;
  stream >> value, d.m_BeardID = value;
  colour(d.m_BeardColor);
  stream >> value, d.m_HairID = value;
  colour(d.m_HairColor);
  stream >> value, d.m_HairColorID = value;
  stream >> value, d.m_HatID = value;
  stream >> value, d.m_ArmorID = value;
  stream >> value, d.m_SkinID = value;
  colour(d.m_SkinColor);
  stream >> value, d.m_ClothID = value;
  colour(d.m_ClothColor);
  stream >> value, d.m_AgeType = value;
}

// A hand-model name of a data stream: its count is checked against the bound and the bytes left
// before the stream reads it.
bool ReadHandModel(kernel::i_DataStream& stream, kernel::cl_String& name) {
  // Kept so that the stream can be set back: the count is only looked at here, and the string's
  // own read takes it again.
  int const start = stream.Tell();
  if (stream.GetSize() - start < 4) return false;
  int count = 0;
  stream >> count;
  // The negative test comes first, as such a count would pass both upper limits.
  if (count < 0 || count > cl_CharacterDesc::kMaxHandModelBytes ||
      count > stream.GetSize() - stream.Tell() || !stream.Seek(start))
    return false;
  stream >> name;
  // A zero byte would cut the name short of its count: the record is damaged.
  return stream.Tell() == start + 4 + count &&
         static_cast<int>(std::strlen(name.GetBuffer())) == count;
}

// Both kinds of stream report refusals through this one line.
void LogRefusedRecord(char const* why) {
  services::cl_LogSystem::GetInstance()->LogWarning("@CharacterDesc description record refused: %s",
                                                    why);
}

// The bytes a stream has left and a bounded hand-model name, for either kind of stream.
int BytesLeft(kernel::i_DataStream& stream) { return stream.GetSize() - stream.Tell(); }
// With these overloads the template below can treat both streams alike; a new kind of stream needs
// its own BytesLeft and ReadName.
int BytesLeft(kernel::cl_SerializeStream& stream) { return stream.BytesLeft(); }
bool ReadName(kernel::i_DataStream& stream, kernel::cl_String& name) {
  return ReadHandModel(stream, name);
}
bool ReadName(kernel::cl_SerializeStream& stream, kernel::cl_String& name) {
  return record::ReadText(stream, name, cl_CharacterDesc::kMaxHandModelBytes);
}

// The whole record or nothing: a record cut short or naming a hand model outside the data leaves
// the description as it was.
template <class Stream>
bool CharacterDescLoadRecord(cl_CharacterDesc& desc, Stream& stream) {
  // The fixed part is 117 bytes, so it is checked once here and ReadHead can read without further
  // tests.
  if (BytesLeft(stream) < kDescHeadBytes) {
    LogRefusedRecord("cut short");
    return false;
  }
  // Fields go into a temporary, so a refusal halfway through leaves the caller's description
  // whole. The stream is not set back in that case.
  cl_CharacterDesc read;
  ReadHead(read, stream);
  // The names vary in length, so what is left for the tail can only be checked after both have
  // been read. The `||` keeps them in order and stops at the first bad one.
  if (!ReadName(stream, read.m_HandModel[0]) || !ReadName(stream, read.m_HandModel[1]) ||
      BytesLeft(stream) < kDescTailBytes) {
    LogRefusedRecord("a bad hand-model name or cut short");
    return false;
  }
  int voice = 0;
  stream >> read.m_LowDetail >> voice;
  read.m_VoiceID = voice;
  // Both names are checked before anything is taken over; an empty name passes.
  if (!cl_CharacterDesc::IsHandModelName(read.m_HandModel[0].GetBuffer()) ||
      !cl_CharacterDesc::IsHandModelName(read.m_HandModel[1].GetBuffer())) {
    LogRefusedRecord("a hand model outside the data");
    return false;
  }
  desc = read;
  // Set after the assignment, which would otherwise bring in the temporary's flag.
  desc.m_Changed = true;
  return true;
}

}  // namespace

// ---- construction ----

cl_CharacterDesc::cl_CharacterDesc() { InitDefaults(); }

// The selectors have to be set before InitRandom, which looks up the model by them. Without a
// world or a matching model the look stays at its defaults.
cl_CharacterDesc::cl_CharacterDesc(cl_OrvelWorld* world, int cls, int profession,
                                   en_AgeType ageType, bool male) {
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

// A copy is marked as changed whatever the source's flag says; code that needs the old flag has to
// put it back, as the render model's constructor does.
cl_CharacterDesc::cl_CharacterDesc(cl_CharacterDesc const& other) : cl_CharacterDesc() {
  *this = other;
  m_Changed = true;
}

// The values of -1 mean "not chosen" and equal the render model's not-built marks, so a new model
// gets no part for them until a look is drawn, set or loaded.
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

services::cl_RGBA cl_CharacterDesc::GetHairColor(int range, float fraction) {
  services::cl_RGBA colour{0.0f, 0.0f, 0.0f, kOpaque};
  Along(kHairRanges, range, fraction, colour);
  return colour;
}

// The range is clamped to the table; the result is opaque.
services::cl_RGBA cl_CharacterDesc::GetClothColor(int range, float fraction) {
  services::cl_RGBA colour{0.0f, 0.0f, 0.0f, kOpaque};
  Along(kClothRanges, range, fraction, colour);
  return colour;
}

// Uses two draws, the range and then the fraction. Without a world it draws nothing and gives
// opaque black.
services::cl_RGBA cl_CharacterDesc::RandHairColor(cl_OrvelWorld* world) {
  if (!world) return {0.0f, 0.0f, 0.0f, kOpaque};
  // Drawn into a local first, because C++ does not fix the order in which the arguments of one
  // call are evaluated, and the order of draws matters.
  int const range = world->WorldRand(kRandomHairRanges, kSyncFile, __LINE__);
  return GetHairColor(range, world->WorldRandf(1.0f, kSyncFile, __LINE__));
}

// As for the hair, the range is drawn in a statement of its own before the fraction, but from all
// five ranges.
services::cl_RGBA cl_CharacterDesc::RandClothColor(cl_OrvelWorld* world) {
  if (!world) return {0.0f, 0.0f, 0.0f, kOpaque};
  int const range = world->WorldRand(kRangeCount, kSyncFile, __LINE__);
  return GetClothColor(range, world->WorldRandf(1.0f, kSyncFile, __LINE__));
}

// Searches only the ranges that hair is drawn from and gives -1 for a colour on none of them.
int cl_CharacterDesc::TranslateHairColor(services::cl_RGBA const& colour) {
  return Translate(kHairRanges, kRandomHairRanges, colour);
}

int cl_CharacterDesc::TranslateClothColor(services::cl_RGBA const& colour) {
  return Translate(kClothRanges, kRangeCount, colour);
}

// Accepts the fifth range too: codes from 400 up give its single colour.
services::cl_RGBA cl_CharacterDesc::DecodeHairColor(int code) {
  services::cl_RGBA colour{0.0f, 0.0f, 0.0f, kOpaque};
  Decode(kHairRanges, code, colour);
  return colour;
}

services::cl_RGBA cl_CharacterDesc::DecodeClothColor(int code) {
  services::cl_RGBA colour{0.0f, 0.0f, 0.0f, kOpaque};
  Decode(kClothRanges, code, colour);
  return colour;
}

// ---- drawing the look ----

// Every peer draws the same numbers in this order.
void cl_CharacterDesc::InitRandom(cl_OrvelWorld* world) {
  st_CharModelDesc const* model = ModelDescOf(world, *this);
  // Leaves before the first draw, so the generator is not advanced when no model is found.
  if (!model) return;
  m_ModelID = model->m_ID;
  // A child's age and thickness are fixed and use no draws. Age types 2 and 3 use one draw for
  // each, so they take eleven draws in this method against nine for a child.
  if (m_AgeType == 1) {
    m_Age = 4;
    m_Thickness = 1.0f;
  } else if (m_AgeType == 2 || m_AgeType == 3) {
    m_Age = (m_AgeType == 2 ? 16 + world->WorldRand(34, kSyncFile, __LINE__)
                            : 50 + world->WorldRand(30, kSyncFile, __LINE__));
    // The thickness is also the fraction between the two ends of the render model's bone table.
    m_Thickness = world->WorldRandf(1.0f, kSyncFile, __LINE__);
  }
  int const step = world->WorldRand(kHairColourSteps, kSyncFile, __LINE__);
  m_HairColorID = step;
  // Step 6 gives range 1 at fraction 2/3, so a red of about 0.393.
  Along(kHairRanges, step / 4, static_cast<float>(step % 4) * kHairColourStep, m_HairColor);
  m_HairID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_BeardID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  // The beard takes the hair's colour without a draw of its own. Copying channel by channel leaves
  // its alpha as it was.
  m_BeardColor.r = m_HairColor.r;
  m_BeardColor.g = m_HairColor.g;
  m_BeardColor.b = m_HairColor.b;
  m_HatID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_SkinID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  m_SkinColor.r = m_SkinColor.g = m_SkinColor.b = 1.0f;
  m_ClothID = world->WorldRand(kRandomChoices, kSyncFile, __LINE__);
  // Draws twice, between the cloth choice and the voice; moving the call would change the draws
  // after it.
  services::cl_RGBA const cloth = RandClothColor(world);
  m_ClothColor.r = cloth.r;
  m_ClothColor.g = cloth.g;
  m_ClothColor.b = cloth.b;
  // Voices count from 1, which keeps them apart from the default of -1.
  m_VoiceID = 1 + world->WorldRand(kVoices, kSyncFile, __LINE__);
}

// Sets one value by name. List choices are bounded by the model that the present selectors lead
// to, so the selectors have to be set first.
void cl_CharacterDesc::InitValue(cl_OrvelWorld* world, kernel::cl_String const& name, int value) {
  st_CharModelDesc const* model = ModelDescOf(world, *this);
  if (!model) return;
  // The upper bound is the list's length: the render model's modulo shows it as the first entry.
  if (name == "Thickness") {
    // A percentage: 75 becomes 0.75. It is not clamped.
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
    // Colours are given as codes: 250 sets the middle of hair range 2 and keeps the alpha.
    Decode(kHairRanges, value, m_HairColor);
  } else if (name == "BeardColor") {
    Decode(kHairRanges, value, m_BeardColor);
  } else if (name == "ClothColor") {
    Decode(kClothRanges, value, m_ClothColor);
  }
  // Set for an unknown name as well, although no value changes then.
  m_Changed = true;
}

// Reports the first kind of difference found, in the order model, parts, textures, colours; a
// result therefore says nothing about the kinds after it. Thickness, age, voice, hair colour ID,
// model ID and the low-detail flag are not looked at.
en_CompareResult cl_CharacterDesc::Compare(cl_CharacterDesc const& other) const {
  if (m_Class != other.m_Class || m_Male != other.m_Male || m_AgeType != other.m_AgeType ||
      m_Profession != other.m_Profession || m_ArmorID != other.m_ArmorID)
    return EN_COMPARE_MODEL;
  if (m_BeardID != other.m_BeardID || m_HairID != other.m_HairID || m_HatID != other.m_HatID ||
      m_HandModel[0] != other.m_HandModel[0] || m_HandModel[1] != other.m_HandModel[1])
    return EN_COMPARE_PARTS;
  if (m_SkinID != other.m_SkinID || m_ClothID != other.m_ClothID) return EN_COMPARE_TEXTURES;
  // Uses the tolerance, so colours less than 0.05 apart in each channel count as equal.
  if (CharacterDescDiffers(m_ClothColor, other.m_ClothColor) ||
      CharacterDescDiffers(m_HairColor, other.m_HairColor) ||
      CharacterDescDiffers(m_BeardColor, other.m_BeardColor) ||
      CharacterDescDiffers(m_SkinColor, other.m_SkinColor))
    return EN_COMPARE_COLOURS;
  return EN_COMPARE_EQUAL;
}

// The one rule for hand-model names, asked both when a record is read and before the render model
// loads a file.
bool cl_CharacterDesc::IsHandModelName(char const* name) {
  // No name is valid and means an empty hand. A caller that wants to load a file has to test for
  // that itself.
  if (!name || !*name) return true;
  std::string_view const text(name);
  return text.size() <= static_cast<std::size_t>(kMaxHandModelBytes) &&
         kernel::IsConfinedPath(text);
}

// ---- the record ----

void cl_CharacterDesc::Save(kernel::i_DataStream& stream) const { SaveRecord(*this, stream); }

void cl_CharacterDesc::Save(kernel::cl_SerializeStream& stream) const { SaveRecord(*this, stream); }

// On false the description is unchanged and m_Changed keeps its value.
bool cl_CharacterDesc::Load(kernel::i_DataStream& stream) {
  return CharacterDescLoadRecord(*this, stream);
}

bool cl_CharacterDesc::Load(kernel::cl_SerializeStream& stream) {
  return CharacterDescLoadRecord(*this, stream);
}

// ---- user settings ----

void cl_CharacterDesc::SaveIni(playcore::i_Game& game) const {
  // Keeps the look and the armour and age types; class, profession, sex, age in years and hand
  // models are not written.
  game.SetSettingFloat(kIniSection, "m_Thickness", m_Thickness);
  game.SetSettingInt(kIniSection, "m_HairID", m_HairID);
  game.SetSettingInt(kIniSection, "m_HatID", m_HatID);
  game.SetSettingInt(kIniSection, "m_BeardID", m_BeardID);
  game.SetSettingInt(kIniSection, "m_ClothID", m_ClothID);
  game.SetSettingInt(kIniSection, "m_ArmorID", m_ArmorID);
  game.SetSettingInt(kIniSection, "m_SkinID", m_SkinID);
  game.SetSettingInt(kIniSection, "m_AgeType", m_AgeType);
  // Stored as a code in whole percents, so a little precision is lost: hair at 2/3 of range 1 is
  // saved as 166 and comes back at 0.66.
  game.SetSettingInt(kIniSection, "m_HairColor", TranslateHairColor(m_HairColor));
  game.SetSettingInt(kIniSection, "m_HairColorID", m_HairColorID);
  game.SetSettingInt(kIniSection, "m_BeardColor", TranslateHairColor(m_BeardColor));
  game.SetSettingInt(kIniSection, "m_ClothColor", TranslateClothColor(m_ClothColor));
  game.SetSettingInt(kIniSection, "m_VoiceID", m_VoiceID);
}

// The cloth colour is not read back: a sim's comes from its dynasty.
void cl_CharacterDesc::LoadIni(playcore::i_Game& game) {
  // The present value is passed as the fallback for these settings.
  m_Thickness = game.GetSettingFloat(kIniSection, "m_Thickness", m_Thickness);
  m_HairID = game.GetSettingInt(kIniSection, "m_HairID", m_HairID);
  m_HairColorID = game.GetSettingInt(kIniSection, "m_HairColorID", m_HairColorID);
  m_HatID = game.GetSettingInt(kIniSection, "m_HatID", m_HatID);
  m_BeardID = game.GetSettingInt(kIniSection, "m_BeardID", m_BeardID);
  m_ClothID = game.GetSettingInt(kIniSection, "m_ClothID", m_ClothID);
  m_ArmorID = game.GetSettingInt(kIniSection, "m_ArmorID", m_ArmorID);
  m_SkinID = game.GetSettingInt(kIniSection, "m_SkinID", m_SkinID);
  m_AgeType = game.GetSettingInt(kIniSection, "m_AgeType", m_AgeType);
  m_VoiceID = game.GetSettingInt(kIniSection, "m_VoiceID", m_VoiceID);
  // The fallback code 0 is the start of the first hair range.
  int const hair = game.GetSettingInt(kIniSection, "m_HairColor", 0);
  Decode(kHairRanges, hair, m_HairColor);
  // The hair's code is the fallback here, so a beard without a setting of its own matches the
  // hair.
  Decode(kHairRanges, game.GetSettingInt(kIniSection, "m_BeardColor", hair), m_BeardColor);
  // Only the fields are set here; m_ModelID is not looked up again for the armour and age type
  // just read.
  m_Changed = true;
}

void cl_CharacterDesc::LogDesc() const {
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  static constexpr char const* kStars = "*********************************************";
  log->LogMessage(kLogChannel, "%s", kStars);
  // Logged as a percentage, the unit InitValue takes, with the fraction cut off.
  log->LogMessage(kLogChannel, "Thickness %d", static_cast<int>(m_Thickness * 100.0f));
  log->LogMessage(kLogChannel, "Beard %d", m_BeardID);
  log->LogMessage(kLogChannel, "Hair %d", m_HairID);
  log->LogMessage(kLogChannel, "Hat %d", m_HatID);
  log->LogMessage(kLogChannel, "Skin %d", m_SkinID);
  log->LogMessage(kLogChannel, "Cloth %d", m_ClothID);
  // The log shows the same codes that SaveIni stores, with -1 for a colour on none of the ranges.
  log->LogMessage(kLogChannel, "HairColor %d", TranslateHairColor(m_HairColor));
  log->LogMessage(kLogChannel, "BeardColor %d", TranslateHairColor(m_BeardColor));
  log->LogMessage(kLogChannel, "ClothColor %d", TranslateClothColor(m_ClothColor));
  log->LogMessage(kLogChannel, "%s", kStars);
}

}  // namespace yarvo::orvelgameobjects
