// The computer player's part of one dynasty, held by value in the dynasty and bound to it by the
// dynasty's Init and Load: every 16 game hours it splits the dynasty's money into budgets for its
// buildings, it funds a newly bought building and takes a sold one's money back, and it chooses a
// character class that the family lacks. It is a simulated object in the class registry, so a
// cast to cl_SimObject finds it; its record is only the core node's and its hour counter.
#pragma once

#include <cstdint>

#include "playcore/SimObject.h"

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Dynasty;

class cl_AIDynasty : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // The int building properties the budgets are written to.
  static constexpr char kBudgetMust[] = "BudgetMust";
  static constexpr char kBudgetNice[] = "BudgetNice";
  // Game hours between two budget updates.
  static constexpr int kBudgetHours = 16;

  cl_AIDynasty();
  // Copies the dynasty and the hour counter; the object's own part starts fresh.
  cl_AIDynasty(cl_AIDynasty const& other);
  cl_AIDynasty& operator=(cl_AIDynasty const& other);
  ~cl_AIDynasty() override;
  char const* NameOfClass() const override { return "cl_AIDynasty"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Null unbinds.
  void SetDynasty(cl_Dynasty* dynasty) { m_pDynasty = dynasty; }
  cl_Dynasty* GetDynasty() const { return m_pDynasty; }
  int GetHoursToBudgetUpdate() const { return m_iHoursToBudgetUpdate; }

  // The hourly step of a computer dynasty: the budgets in its first hour, then every 16.
  void PingHour();
  // Recomputes every building's budget demands and hands out the dynasty's money.
  void UpdateBudgets();
  // What the building needs (its fixed costs) and what it could use to grow (upgrades, level).
  void CalcBudget(cl_Building* building, int& must, int& nice);
  // A bought building gets a budget of 1000 that the dynasty does not pay.
  void NotifyBuildingBought(cl_Building* building);
  // A sold building's money goes back to the dynasty, and it has no budget.
  void NotifyBuildingSold(cl_Building* building);
  // The smallest class the dynasty's buildings want and the family lacks, else a drawn one.
  int FindGoodClass();

  // How the dynasty's money is shared: factors on every building's must and nice, and what a
  // shadow dynasty is given first. A purse in debt counts as empty.
  struct st_BudgetShare {
    float m_MustFactor = 1.0f;
    float m_NiceFactor = 1.0f;
    float m_TopUp = 0.0f;  // credited as "IncomeOther"
  };
  static st_BudgetShare ShareMoney(float money, int totalMust, int totalNice, int reserve,
                                   bool shadow);
  // What the dynasty keeps back: 2500 without a workshop, 1800 with one, else 250 for each of
  // its buildings and two more.
  static int Reserve(int workshops, int buildings);
  // The nice budget of the upgrades still to buy: their sum, or three of their average cost when
  // there are more than three.
  static int UpgradeBudget(float sum, int count);

  // The core node's part, then int32 hours to the budget update.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  cl_Dynasty* m_pDynasty = nullptr;  // not counted: the dynasty holds this object
  int32_t m_iHoursToBudgetUpdate = 0;
};

}  // namespace yarvo::orvelgameobjects
