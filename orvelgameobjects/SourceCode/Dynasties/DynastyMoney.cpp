// A dynasty's money: bookings by category into the day's statistics, the capital, and the day's
// settlement of wages, taxes, office income and debts. Every peer books the same amounts in the
// same order; the sync log carries the money after each change.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/SyncLogger.h"

namespace yarvo::orvelgameobjects {

namespace {

// The sync log's kind for the money after a change.
constexpr int kSyncLogMoney = 4564;
// The impact that makes the title count half as much again in the capital.
constexpr uint32_t kImpactTitleValue = 362;
// The office type whose holder gets a share of the town's sales tax.
constexpr int kTaxOfficeType = 6;
// At a tax of 1000 the holder is credited about 30. The dynasty that owes the tax still pays the
// full 1000.
constexpr float kTaxOfficeShare = 0.03f;
constexpr char const* kWagesToPay = "WagesToPay";

// The position of a name is its EN_BOOK index, and Save writes the values in that same order.
// Moving or inserting a name would book amounts under the wrong category and shift the values of
// stored records.
constexpr char const* kCategoryNames[EN_BOOK_COUNT] = {
    "WaresSold",        "WaresBought",        "BuildingSold",  "BuildingBought",
    "BuildingBuild",    "CartSold",           "CartBought",    "BuildingLevelup",
    "BuildingUpgrades", "BuildingRepairs",    "LaborWages",    "LaborDavere",
    "LaborBonus",       "SalesTax",           "Office",        "CreditsTaken",
    "CreditsInterest",  "CreditsRepaid",      "IncomeBribes",  "CostBribes",
    "IncomeIndulgence", "CostIndulgence",     "CostEducation", "IncomeEducation",
    "Punishment",       "CostAdministration", "CostSocial",    "CostThiefs",
    "IncomeThiefs",     "CostRobbers",        "IncomeRobbers", "IncomeOther",
    "WaresSeaSold",     "WaresSeaBought",
};

// Which stored categories a record of a class version holds: "BuildingBuild" came with 13, the
// categories from "CostAdministration" to "IncomeOther" with 14, the sea trade with 20.
bool StoredInVersion(int index, unsigned version) {
  if (index == EN_BOOK_BUILDING_BUILD) return version >= 13;
  if (index >= EN_BOOK_COST_ADMINISTRATION && index <= EN_BOOK_INCOME_OTHER) return version >= 14;
  if (index >= EN_BOOK_WARES_SEA_SOLD) return version >= 20;
  return true;
}

// Without a logger, or with an inactive one, nothing is written. The caller passes its own
// __LINE__, so the entry points to the booking and not to this helper.
void DynastyMoneySyncLog(int type, int value, int line) {
  services::cl_SyncLogger* log = services::cl_SyncLogger::GetInstance();
  if (log && log->IsActive()) log->AddLog(type, value, __FILE__, line);
}

}  // namespace

// ---- statistics and capital ----

char const* st_DynastyStatistics::CategoryName(int index) {
  return index >= 0 && index < EN_BOOK_COUNT ? kCategoryNames[index] : nullptr;
}

// A null or unknown category still gets an index, chosen by sign: +50 counts as "IncomeOther", -50
// as "CostAdministration". The result can therefore index the statistics without a check.
int st_DynastyStatistics::CategoryIndex(char const* category, float amount) {
  if (category) {
    for (int i = 0; i < EN_BOOK_COUNT; ++i) {
      if (std::strcmp(category, kCategoryNames[i]) == 0) return i;
    }
  }
  return amount > 0.0f ? EN_BOOK_INCOME_OTHER : EN_BOOK_COST_ADMINISTRATION;
}

st_DynastyStatistics& st_DynastyStatistics::operator+=(st_DynastyStatistics const& other) {
  for (size_t i = 0; i < m_Values.size(); ++i) m_Values[i] += other.m_Values[i];
  return *this;
}

void st_DynastyStatistics::Save(kernel::cl_SerializeStream& stream) const {
  for (float value : m_Values) stream << value;
}

void st_DynastyStatistics::Load(kernel::cl_SerializeStream& stream, unsigned version) {
  for (int i = 0; i < EN_BOOK_COUNT; ++i) {
    // A category the record does not hold is not read from the stream and keeps the value it had
    // before the call. Reading it anyway would shift every later value.
    if (StoredInVersion(i, version)) stream >> m_Values[static_cast<size_t>(i)];
  }
}

int32_t MoneyToInt(float amount) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(amount)) return 0;
  // 2^31 is the first float beyond int32; the cut of anything below it fits.
  if (amount >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (amount <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int32_t>(amount);
}

int32_t AddMoney(int32_t a, int64_t b) {
  // The sum is taken in 64 bits and then held to the int32 range: 2000000000 plus 500000000 gives
  // 2147483647 instead of wrapping to a negative number.
  int64_t const sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// ---- money ----

bool cl_Dynasty::ChangeMoney(float amount, char const* category, bool allowDebt) {
  if (amount == 0.0f) return true;
  // An infinite or NaN amount would leave the money unusable on every peer for good.
  if (!std::isfinite(amount)) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@money dynasty %d refuses a booking of %f under \"%s\"", GetID(),
        static_cast<double>(amount), category ? category : "");
    return false;
  }
  // With 100 in hand, -150 is refused before anything is booked, while -100 passes and leaves 0.
  // Income is accepted even when the dynasty is in debt.
  if (!allowDebt && amount < 0.0f && GetMoney() + amount < 0.0f) return false;
  m_fMoney += amount;
  // The log gets the bit pattern of the float, so even a difference in the last bit between peers
  // shows, which a rounded number would hide.
  DynastyMoneySyncLog(kSyncLogMoney, std::bit_cast<int32_t>(m_fMoney), __LINE__);
  if (m_bPlayer) m_ThisRoundStats[st_DynastyStatistics::CategoryIndex(category, amount)] += amount;
  // The running total is kept under the category as passed, even one the table does not know. A
  // booking of -40 for "SalesTax" adds -40 to "SpendForSalesTax", so spending totals are negative.
  kernel::cl_String name(amount > 0.0f ? "GotFor" : "SpendFor");
  name += category ? category : "";
  float total = 0.0f;
  GetValueFloat(name.GetBuffer(), total);
  SetValueFloat(name.GetBuffer(), total + amount);
  return true;
}

int cl_Dynasty::GetCapital(t_Capital& out) const {
  // This hands out the value stored by the last CalcCapital or load. Money booked since then is
  // not in it.
  out = m_Capital;
  return out.GetTotal();
}

int cl_Dynasty::GetCapitalThisRound(t_Capital& out) const {
  out = m_CapitalThisRound;
  return out.GetTotal();
}

int cl_Dynasty::GetCapitalLastRound(t_Capital& out) const {
  out = m_CapitalLastRound;
  return out.GetTotal();
}

void cl_Dynasty::PostCreateScript() {
  CalcCapital();
  // Both day records start from the same valuation, so a new dynasty shows no gain or loss against
  // an earlier day.
  m_CapitalThisRound = m_Capital;
  m_CapitalLastRound = m_Capital;
}

void cl_Dynasty::AddTax(int settlementID, int amount) {
  if (settlementID == 0) return;
  // A settlement not yet in the map starts at 0. The debt only grows here; PayTaxes books it and
  // empties the map.
  int32_t& owed = m_Taxes[settlementID];
  owed = AddMoney(owed, amount);
}

// ---- capital ----

void cl_Dynasty::CalcCapital() {
  // The parts are summed in a local record and stored at the end, so m_Capital never holds a
  // half-finished valuation.
  t_Capital capital;
  // Every part is a sum of whole Taler, each float cut toward zero before it is added.
  auto add = [&capital](int part, int64_t amount) {
    capital[part] = AddMoney(capital[part], amount);
  };
  auto inventoryValue = [](cl_OrvelObject& object, en_InventoryType type) {
    cl_Inventory const* inventory = object.GetInventory(type);
    return inventory ? MoneyToInt(inventory->GetValue()) : 0;
  };
  add(t_Capital::EN_CASH, MoneyToInt(GetMoney()));
  for (int slot = 0; slot < CreditCount(); ++slot) {
    if (cl_Credit const* credit = CreditGet(slot)) add(t_Capital::EN_CREDITS, credit->GetTotal());
  }
  if (services::cl_Database::GetInstance()) {
    // Every dynasty's capital is counted every five minutes: the column is found by name once.
    static services::cl_KeptRecordColumn s_TitlePrice("NobilityTitle", "price");
    int32_t const price = s_TitlePrice.GetInt(m_eNobilityTitle);
    // With the impact, a price of 1001 counts as 1501: 1501.5 with the fraction cut off.
    add(t_Capital::EN_TITLE,
        GetImpact(kImpactTitleValue) > 0.0f ? MoneyToInt(static_cast<float>(price) * 1.5f) : price);
  }
  for (cl_Building* building : Buildings()) {
    add(t_Capital::EN_BUILDINGS, building->GetBuildingBasePrice());
    add(t_Capital::EN_UPGRADES, building->GetUpgradesValue());
    if (building->HasBudget()) add(t_Capital::EN_CASH, MoneyToInt(building->GetMoney()));
    add(t_Capital::EN_GOODS, inventoryValue(*building, INVENTORY_STD));
    add(t_Capital::EN_GOODS, inventoryValue(*building, INVENTORY_SELL));
    kernel::cl_CoreNode const* people = building->GetPeopleNode();
    // The list may be missing and may hold objects other than carts, which the cast filters out.
    for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
      auto* cart = yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(people->GetLinkAt(i)));
      if (!cart) continue;
      add(t_Capital::EN_CARTS, cart->GetPriceSell());
      add(t_Capital::EN_GOODS, inventoryValue(*cart, INVENTORY_STD));
    }
  }
  // The cast on the first operand makes the whole chain 64-bit. Parts that each fit int32 could
  // otherwise overflow together. Credits are the one part subtracted.
  int64_t const total = static_cast<int64_t>(capital[t_Capital::EN_CASH]) +
                        capital[t_Capital::EN_BUILDINGS] + capital[t_Capital::EN_GOODS] +
                        capital[t_Capital::EN_UPGRADES] + capital[t_Capital::EN_CARTS] -
                        capital[t_Capital::EN_CREDITS] + capital[t_Capital::EN_TITLE];
  add(t_Capital::EN_TOTAL, total);
  m_Capital = capital;
}

// ---- the day ----

float cl_Dynasty::PayWages() {
  float account = 0.0f;
  for (cl_Building* building : Buildings()) {
    float const wages = building->CalcWages();
    // The reset keeps one building's account from carrying over to the next when that one has no
    // stored value yet.
    account = 0.0f;
    building->GetValueFloat(kWagesToPay, account);
    account += wages;
    // No money moves here. The wages pile up in the building's account until PingDay settles it.
    building->SetValueFloat(kWagesToPay, account);
  }
  return account;
}

void cl_Dynasty::PingDay() {
  if (IsDead()) return;
  // Debt is judged on the money before today's wages, taxes and office income, so what these do to
  // the balance counts at the next ping.
  float const money = GetMoney();
  m_fDayStartMoney = money;
  // The first ping in debt only warns; a second one in a row brings bankruptcy, which also ends a
  // computer dynasty. A ping at 0 or above in between clears the warning, and the next debt warns
  // again.
  if (money >= 0.0f) {
    m_bDebtWarned = false;
  } else if (!m_bDebtWarned) {
    cl_OrvelWorld::t_Arguments arguments{MoneyToInt(-money), GetID()};
    cl_OrvelWorld::ShowHudNewsMessage(this, nullptr, nullptr, "default", -1.0f,
                                      "@L_TOOMUCHDEBT_1_HEAD", "@L_TOOMUCHDEBT_1_BODY", arguments);
    m_bDebtWarned = true;
  } else {
    m_bBankrupt = true;
    if (!IsPlayer()) SetDead();
  }

  // Computer dynasties pay less, or nothing, at the higher difficulties; every account is
  // settled anyway.
  int const difficulty = m_pWorld ? static_cast<int>(m_pWorld->GetDifficulty()) : 0;
  float wageShare = 1.0f;
  // At difficulty 3 an account of 80 costs a computer dynasty 40, at 4 nothing. The account is
  // zeroed below either way, so the unpaid part is dropped and not carried into the next day.
  if (!IsPlayer() && difficulty == 3) wageShare = 0.5f;
  if (!IsPlayer() && difficulty == 4) wageShare = 0.0f;
  for (cl_Building* building : Buildings()) {
    float wages = 0.0f;
    if (!building->GetValueFloat(kWagesToPay, wages)) continue;
    if (wageShare > 0.0f) building->ChangeMoney(-(wages * wageShare), "LaborWages", true);
    building->SetValueFloat(kWagesToPay, 0.0f);
  }

  // Taxes and office income must be booked before the statistics roll over below, or they would
  // count toward the new day.
  PayTaxes();
  EarnOfficeIncome();

  if (IsPlayer()) {
    // The order matters: the day is added to the total and copied to the last round before it is
    // cleared, and the capital moves from this round to the last before this round is overwritten.
    m_TotalStats += m_ThisRoundStats;
    m_LastRoundStats = m_ThisRoundStats;
    m_ThisRoundStats.Clear();
    m_CapitalLastRound = m_CapitalThisRound;
    m_CapitalThisRound = m_Capital;
  }
}

void cl_Dynasty::PayTaxes() {
  for (auto& [settlementID, amount] : m_Taxes) {
    // Debt is allowed here, so the booking goes through even when the dynasty cannot cover it.
    ChangeMoney(-static_cast<float>(amount), "SalesTax", true);
    if (cl_Sim* holder = TaxOfficeHolder(settlementID))
      SimObject(holder)->CreditMoney(static_cast<float>(amount) * kTaxOfficeShare, "OfficeIncome");
    amount = 0;
  }
  m_Taxes.clear();
}

cl_Sim* cl_Dynasty::TaxOfficeHolder(int settlementID) const {
  if (!m_pWorld) return nullptr;
  auto* settlement = yarvo::DynamicCast<cl_Settlement>(
      static_cast<cl_Root*>(m_pWorld->GetObjectByID(settlementID)));
  cl_OfficeTree* tree = settlement ? settlement->GetOfficeTree() : nullptr;
  cl_Office* office = tree ? tree->GetOfficeByOfficeType(kTaxOfficeType) : nullptr;
  // A holder ID of 0 or less is treated as a vacant office. PayTaxes then credits no share, but
  // the tax is still charged.
  if (!office || office->GetHolderID() <= 0) return nullptr;
  return AsSim(m_pWorld->GetObjectByID(office->GetHolderID()));
}

void cl_Dynasty::EarnOfficeIncome() {
  for (int slot = 0; slot < kMaxMembers; ++slot) {
    cl_Sim* member = GetMember(slot);
    // Members are handled slot by slot, so two members with an office each bring in two incomes.
    if (cl_Office* office = SimOffice(member))
      CreditMoney(static_cast<float>(office->GetIncome()), "Office");
  }
}

}  // namespace yarvo::orvelgameobjects
