// What a dynasty's money is booked into: the day's statistics by booking category and the capital
// record. Both are plain values held by the dynasty; the dynasty's savegame writes them.
#pragma once

#include <array>
#include <cstdint>

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

// The booking categories in their fixed order (the statistics screens and the savegame keep it).
enum en_BookingCategory : int {
  EN_BOOK_WARES_SOLD = 0,
  EN_BOOK_WARES_BOUGHT = 1,
  EN_BOOK_BUILDING_SOLD = 2,
  EN_BOOK_BUILDING_BOUGHT = 3,
  EN_BOOK_BUILDING_BUILD = 4,
  EN_BOOK_CART_SOLD = 5,
  EN_BOOK_CART_BOUGHT = 6,
  EN_BOOK_BUILDING_LEVELUP = 7,
  EN_BOOK_BUILDING_UPGRADES = 8,
  EN_BOOK_BUILDING_REPAIRS = 9,
  EN_BOOK_LABOR_WAGES = 10,
  EN_BOOK_LABOR_DAVERE = 11,
  EN_BOOK_LABOR_BONUS = 12,
  EN_BOOK_SALES_TAX = 13,
  EN_BOOK_OFFICE = 14,
  EN_BOOK_CREDITS_TAKEN = 15,
  EN_BOOK_CREDITS_INTEREST = 16,
  EN_BOOK_CREDITS_REPAID = 17,
  EN_BOOK_INCOME_BRIBES = 18,
  EN_BOOK_COST_BRIBES = 19,
  EN_BOOK_INCOME_INDULGENCE = 20,
  EN_BOOK_COST_INDULGENCE = 21,
  EN_BOOK_COST_EDUCATION = 22,
  EN_BOOK_INCOME_EDUCATION = 23,
  EN_BOOK_PUNISHMENT = 24,
  EN_BOOK_COST_ADMINISTRATION = 25,  // also every unknown category with an amount of 0 or less
  EN_BOOK_COST_SOCIAL = 26,
  EN_BOOK_COST_THIEFS = 27,
  EN_BOOK_INCOME_THIEFS = 28,
  EN_BOOK_COST_ROBBERS = 29,
  EN_BOOK_INCOME_ROBBERS = 30,
  EN_BOOK_INCOME_OTHER = 31,  // also every unknown category with a positive amount
  EN_BOOK_WARES_SEA_SOLD = 32,
  EN_BOOK_WARES_SEA_BOUGHT = 33,
  EN_BOOK_COUNT = 34,
};

// One float per booking category.
struct st_DynastyStatistics {
  std::array<float, EN_BOOK_COUNT> m_Values{};

  // The category's name as the bookings pass it ("WaresSold" ...); null outside the table.
  static char const* CategoryName(int index);
  // The value a booking lands in: the exact (case-sensitive) name's index, else 25 for an amount
  // of 0 or less and 31 for a positive one. A null name is unknown.
  static int CategoryIndex(char const* category, float amount);

  void Clear() { m_Values.fill(0.0f); }
  st_DynastyStatistics& operator+=(st_DynastyStatistics const& other);
  float& operator[](int index) { return m_Values[static_cast<size_t>(index)]; }
  float operator[](int index) const { return m_Values[static_cast<size_t>(index)]; }

  // The 34 floats in index order.
  void Save(kernel::cl_SerializeStream& stream) const;
  // Reads what a record of the dynasty's class version `version` holds; the categories that did
  // not exist yet keep their values.
  void Load(kernel::cl_SerializeStream& stream, unsigned version);
};

// A dynasty's capital in whole Taler, each part cut toward zero before it was added.
struct t_Capital {
  enum en_Part : int {
    EN_TOTAL = 0,
    EN_CASH = 1,
    EN_BUILDINGS = 2,
    EN_GOODS = 3,
    EN_UPGRADES = 4,
    EN_CARTS = 5,
    EN_CREDITS = 6,
    EN_TITLE = 7,
    EN_COUNT = 8,
  };
  std::array<int32_t, EN_COUNT> m_Values{};

  int32_t& operator[](int part) { return m_Values[static_cast<size_t>(part)]; }
  int32_t operator[](int part) const { return m_Values[static_cast<size_t>(part)]; }
  int32_t GetTotal() const { return m_Values[EN_TOTAL]; }
  bool operator==(t_Capital const& other) const = default;
};

// A float amount of money as a whole number: cut toward zero, held at the ends of int32 (and 0
// for NaN) where a plain conversion would overflow.
int32_t MoneyToInt(float amount);
// The sum, held at the ends of int32 where it would overflow.
int32_t AddMoney(int32_t a, int64_t b);

}  // namespace yarvo::orvelgameobjects
