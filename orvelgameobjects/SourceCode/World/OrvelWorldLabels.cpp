// The world's names of things: text labels and internal names of the game's enumerations, the
// measures' repeat timers. Every converter answers a value it does not know with the one shared
// fallback, whose address callers compare.
#include <string>

#include "kernel/String.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

namespace {

// Minutes of a repeat timer to game hours.
constexpr float kHoursPerMinute = 0.016666668f;
// The most a built label holds.
constexpr int kLabelSize = 64;

// The name of `value` in a table indexed from `first`; the fallback outside it or for a gap.
template <std::size_t N>
char const* OrvelWorldLabelsNameOf(char const* const (&names)[N], int first, int value) {
  // Subtracting the first value lets a table start at a number other than 0. The character classes
  // start at 1: class 3 gives index 2, "scholar", and class 0 gives index -1 and so the fallback.
  int const index = value - first;
  if (index < 0 || index >= static_cast<int>(N) || !names[index])
    return cl_OrvelWorld::UnknownLabel();
  return names[index];
}

// Runs in the order of the enumeration from EN_CITYLEVEL_KONTOR on; an entry put in between would
// shift the names of the levels after it.
constexpr char const* kCityLevelLabels[] = {"@LKontor", "@LVillage", "@LSmallTown",
                                            "@LTown",   "@LCapital", "@LImperialCapital"};

// Shares its numbering with kCartTypeLabels below, so a new type needs an entry at the same
// position in both.
constexpr char const* kCartTypeNames[] = {"CartSmall",      "CartMedium", "CartOx",
                                          "CartHorse",      "FisherBoat", "MerchantmanSmall",
                                          "MerchantmanBig", "Warship",    "Corsair"};
// The first four entries are carts and the other five ships, each group counting from +0 again:
// type 4, "FisherBoat", has the ship label +0.
constexpr char const* kCartTypeLabels[] = {
    "@L_ONSCREENHELP_5_CARTS_TYPES_+0", "@L_ONSCREENHELP_5_CARTS_TYPES_+1",
    "@L_ONSCREENHELP_5_CARTS_TYPES_+2", "@L_ONSCREENHELP_5_CARTS_TYPES_+3",
    "@L_ONSCREENHELP_5_SHIPS_TYPES_+0", "@L_ONSCREENHELP_5_SHIPS_TYPES_+1",
    "@L_ONSCREENHELP_5_SHIPS_TYPES_+2", "@L_ONSCREENHELP_5_SHIPS_TYPES_+3",
    "@L_ONSCREENHELP_5_SHIPS_TYPES_+4"};

constexpr char const* kSeasonLabels[] = {"@LSpring", "@LSummer", "@LAutumn", "@LWinter"};

// The position is the profession's number. The null entries at 3, 8, 12 and 14 hold the places of
// numbers without a name and must stay, or the later professions would get wrong names.
constexpr char const* kProfessionNames[] = {
    "none",     "peasant",     "brewer",    nullptr,     "baker",         "blacksmith",
    "joiner",   "tailor",      nullptr,     "alchemist", "towncrier",     "priest",
    nullptr,    "miner",       nullptr,     "robber",    "lumberjack",    "mercenary",
    "myrmidon", "dynastychar", "driver",    "cityguard", "prisonguard",   "inspector",
    "monitor",  "eliteguard",  "thief",     "writer",    "inquisitor",    "fisher",
    "cocotte",  "medic",       "musician",  "usher",     "townhallguard", "executioner",
    "second",   "vendor",      "undertaker"};

constexpr char const* kCharacterClassWords[] = {"patron", "artisan", "scholar", "chiseler",
                                                "bondman"};

constexpr char const* kPenaltyLabels[] = {"@LPENALTY_PRISON", "@LPENALTY_PILLORY",
                                          "@LPENALTY_MONEY",  "@LPENALTY_DEATH",
                                          "@LPENALTY_TITLE",  "@LPENALTY_FUGITIVE"};

}  // namespace

char const* cl_OrvelWorld::UnknownLabel() {
  // One static array gives the same address on each call. Equal string literals in different
  // places need not share an address, so the fallback must come from here for comparisons by
  // pointer to work.
  static char const kUnknown[] = "@L???";
  return kUnknown;
}

char const* cl_OrvelWorld::en_Penalty2Label(en_PenaltyType type) {
  return OrvelWorldLabelsNameOf(kPenaltyLabels, 0, type);
}

char const* cl_OrvelWorld::en_CityLevel2Label(en_CityLevel level) {
  return OrvelWorldLabelsNameOf(kCityLevelLabels, EN_CITYLEVEL_KONTOR, level);
}

char const* cl_OrvelWorld::en_CartType2Label(en_CartType type) {
  return OrvelWorldLabelsNameOf(kCartTypeLabels, 0, type);
}

char const* cl_OrvelWorld::en_CartType2String(en_CartType type) {
  return OrvelWorldLabelsNameOf(kCartTypeNames, 0, type);
}

char const* cl_OrvelWorld::en_Season2Label(en_Season season) {
  return OrvelWorldLabelsNameOf(kSeasonLabels, EN_SEASON_SPRING, season);
}

char const* cl_OrvelWorld::en_ProfessionType2String(int32_t profession) {
  return OrvelWorldLabelsNameOf(kProfessionNames, 0, profession);
}

// The profession's internal name becomes part of the label: baker with a gender other than 0 gives
// "@L_CHARACTERS_2_PROFESSIONS_baker_NAME_+0", with gender 0 it ends in "+1". The result points
// into out.
char const* cl_OrvelWorld::en_ProfessionType2Label(int32_t profession, int32_t gender,
                                                   kernel::cl_String& out) {
  // The longest name in the table, "townhallguard", makes a label of 49 characters, which leaves
  // room within kLabelSize; a much longer name would need a larger size.
  out.Format(kLabelSize,
             gender != 0 ? "@L_CHARACTERS_2_PROFESSIONS_%s_NAME_+0"
                         : "@L_CHARACTERS_2_PROFESSIONS_%s_NAME_+1",
             en_ProfessionType2String(profession));
  return out.GetBuffer();
}

// Builds the label piece by piece in out, with the same gender endings as the professions: class 1
// with gender 0 gives "@L_CHARACTERS_1_CLASSES_patron_NAME_+1".
char const* cl_OrvelWorld::en_CharacterClassType2Label(en_CharacterClassType cls, int32_t gender,
                                                       kernel::cl_String& out) {
  out = "@L_CHARACTERS_1_CLASSES_";
  char const* word = OrvelWorldLabelsNameOf(kCharacterClassWords, 1, cls);
  // Compares addresses, not text. For an unknown class out already holds the bare prefix, so
  // callers must use the returned pointer and not out.
  if (word == UnknownLabel()) return word;
  out += word;
  out += gender == 0 ? "_NAME_+1" : "_NAME_+0";
  return out.GetBuffer();
}

// ---- measure repeat timers

bool cl_OrvelWorld::GetMeasureRepeatTimerName(int measureID, playcore::cl_SimObject* target,
                                              kernel::cl_String& name) {
  // Measure IDs start at 1; a smaller one gives false and leaves name as it was.
  if (measureID < 1) return false;
  std::string text = "_MRT_" + std::to_string(measureID);
  // The target's ID makes a separate timer for each target: measure 12 alone uses "_MRT_12", on
  // object 345 it uses "_MRT_12_345". Timers must be set and read with the same target, or the
  // names differ.
  if (target) text += "_" + std::to_string(target->GetID());
  name = text.c_str();
  return true;
}

// The remaining time in game hours: 90 minutes on the timer give about 1.5. A missing object or a
// measure ID below 1 gives -1.
float cl_OrvelWorld::GetMeasureRepeatTimerLeft(cl_OrvelObject* object, int measureID,
                                               playcore::cl_SimObject* target) {
  kernel::cl_String name;
  if (!object || !GetMeasureRepeatTimerName(measureID, target, name)) return -1.0f;
  return static_cast<float>(object->GetRepeatTimer(name.GetBuffer())) * kHoursPerMinute;
}

// The full length of the same timer, with the same name, unit and -1 answer as
// GetMeasureRepeatTimerLeft, so the two can be set against each other.
float cl_OrvelWorld::GetMeasureRepeatTimerTotal(cl_OrvelObject* object, int measureID,
                                                playcore::cl_SimObject* target) {
  kernel::cl_String name;
  if (!object || !GetMeasureRepeatTimerName(measureID, target, name)) return -1.0f;
  return static_cast<float>(object->GetRepeatTimerTotal(name.GetBuffer())) * kHoursPerMinute;
}

}  // namespace yarvo::orvelgameobjects
