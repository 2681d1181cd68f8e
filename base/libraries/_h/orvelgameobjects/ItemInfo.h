// The record of one good of the game, as the world root's item table keeps it (one table for the
// process, refilled from the database "Items" at every world load), with the enumerations stored
// in the database and in savegames. Also the record of one good a trading post offers.
#pragma once

#include <cstdint>

#include "kernel/String.h"
#include "orvelgameobjects/Recipe.h"

namespace yarvo::orvelgameobjects {

enum en_ItemType : int32_t {
  ITEM_TYPE_NOT_TRADED = 0,
  ITEM_TYPE_RESOURCE = 1,
  ITEM_TYPE_INTERSTAGEPRODUCT = 2,
  ITEM_TYPE_NEED = 3,
  ITEM_TYPE_SUPPLY = 4,
  ITEM_TYPE_ARTIFACT = 5,
  ITEM_TYPE_ANIMAL = 6,
  ITEM_TYPE_PRODBYMEASURE = 7,
  ITEM_TYPE_GATHERING = 8,
};

// Trade category; 6 has no label.
enum en_ItemCategory : int32_t {
  ITEM_CATEGORY_NOT_TRADED = 0,
  ITEM_CATEGORY_RESOURCE = 1,
  ITEM_CATEGORY_FOOD = 2,
  ITEM_CATEGORY_SMITHY = 3,
  ITEM_CATEGORY_TEXTILE = 4,
  ITEM_CATEGORY_ALCHEMIST = 5,
  ITEM_CATEGORY_HANDICRAFT = 7,
};

// The citizens' need an item satisfies; 1 has no label. Goods of NEED_LUXORY are the trading
// posts' goods.
enum en_Need : int32_t {
  NEED_UNDEFINED = 0,
  NEED_WEAPON = 2,
  NEED_ARMOR = 3,
  NEED_FOOD = 4,
  NEED_AMUSEMENT = 5,
  NEED_REPAIRBUILDING = 6,
  NEED_CLOTHES = 7,
  NEED_SOCIALSTANDING = 8,
  NEED_PREVENTILLNESS = 9,
  NEED_SPECIAL = 10,
  NEED_LUXORY = 11,
};

// The social rank an item is meant for.
enum en_Rank : int32_t {
  RANK_UNDEFINED = 0,
  RANK_DESTITUTE = 1,
  RANK_POOR = 2,
  RANK_MIDDLE = 3,
  RANK_RICH = 4,
  RANK_WEALTHY = 5,
};

struct t_ItemInfo {
  // Markers in `price` of an item without a fixed price.
  static constexpr float kPriceNotComputed = -2.0f;
  static constexpr float kPriceComputing = -1.0f;
  static constexpr int kMaxProducers = 6;

  int16_t id = 0;
  int16_t buildcount = 0;                   // units of one production run
  int16_t producerIds[kMaxProducers] = {};  // buildings whose upgrade lets them make it; 0 free
  int16_t slot = 0;                         // equipment slot counted from 1; 0 for goods not worn
  int16_t min_stock = 0;                    // nominal market stock at the lowest town level
  int16_t max_stock = 0;                    // and at the highest
  float buildtime = 0.0f;                   // game hours of one run
  float buildtimeMinutes = 0.0f;            // the same in game minutes
  float costmodifier = 0.0f;
  float price = kPriceNotComputed;  // the fixed price, or computed (at least 1.0)
  float materialPrice = 0.0f;       // the two shares of a computed price
  float labourPrice = 0.0f;
  float weight = 0.0f;  // of one unit, against an inventory's weight budget
  en_ItemCategory category = ITEM_CATEGORY_NOT_TRADED;
  en_ItemType type = ITEM_TYPE_NOT_TRADED;
  en_Need datatype = NEED_UNDEFINED;
  en_Rank substlevel = RANK_UNDEFINED;
  int32_t notTraded = 1;  // 0 when markets trade it
  bool hasFixedPrice = false;
  int32_t datavalue = 0;   // a type-dependent value for scripts
  kernel::cl_String name;  // internal name, the stem of its text label
  cl_Recipe components;    // ingredient ID -> count
};

// One good a trading post offers (records 10 to 14 of the world root), or one entry of the
// world's need list (records 0 to 9). A cleared record is {-1, 0.0, 0, 0, -1}.
struct t_KontorGoodInfo {
  int32_t item = -1;
  float demand = 0.0f;
  int32_t stock = 0;
  int32_t value = 0;  // scarcity value
  int32_t settlement = -1;
};

}  // namespace yarvo::orvelgameobjects
