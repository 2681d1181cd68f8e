// The look of one character: which model of the character model database it wears and the
// parts on it (hair, beard, hat, skin, cloth), their colours, the objects in its hands and its
// voice. A plain value held by every character model; its render model keeps a copy of what it
// built and compares the two to rebuild only what changed.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::kernel {
class cl_SerializeStream;
class i_DataStream;
}  // namespace yarvo::kernel

namespace yarvo::playcore {
class i_Game;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelWorld;

// 1 child, 2 adult, 3 old.
using en_AgeType = int32_t;

// How far two looks differ, from the model itself down to colours.
enum en_CompareResult : int32_t {
  EN_COMPARE_EQUAL = 0,
  EN_COMPARE_COLOURS = 1,
  EN_COMPARE_TEXTURES = 2,
  EN_COMPARE_PARTS = 3,
  EN_COMPARE_MODEL = 4,
};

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
  // The colour code (100 × range + percentage) of a colour on the hair or cloth ranges; -1 when
  // it lies on none. Decoding the code gives the colour back within a percent.
  static int TranslateHairColor(services::cl_RGBA const& colour);
  static int TranslateClothColor(services::cl_RGBA const& colour);
  // The colour of a code of the hair or cloth ranges.
  static services::cl_RGBA DecodeHairColor(int code);
  static services::cl_RGBA DecodeClothColor(int code);

  // How much a render model built for `other` must rebuild for this look.
  en_CompareResult Compare(cl_CharacterDesc const& other) const;

  // The record on a peer's data stream and in a savegame: the same fields in the same order.
  void Save(kernel::i_DataStream& stream) const;
  void Save(kernel::cl_SerializeStream& stream) const;
  // False (the look unchanged) when the record is cut short or a hand-model name is no name of
  // a model file under the data root.
  bool Load(kernel::i_DataStream& stream);
  bool Load(kernel::cl_SerializeStream& stream);

  // The player's own look between games, in the user settings' section "UserConfig".
  void SaveIni(playcore::i_Game& game) const;
  void LoadIni(playcore::i_Game& game);
  // The look on the log, channel "CharacterDesc".
  void LogDesc() const;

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

  // The longest hand-model name a record may carry.
  static constexpr int kMaxHandModelBytes = 128;
  // Whether a hand-model name may be loaded: empty, or a model file name under the data root
  // no longer than the bound.
  static bool IsHandModelName(char const* name);
};

}  // namespace yarvo::orvelgameobjects
