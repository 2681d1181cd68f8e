// The computer player's object of one dynasty, held by value in the dynasty and bound to it by
// the dynasty's Init and Load. Its budgets and class choice come with the computer players; so
// far it keeps the binding, and its savegame record is empty.
#pragma once

namespace yarvo::kernel {
class cl_SerializeStream;
}

namespace yarvo::orvelgameobjects {

class cl_Building;
class cl_Dynasty;

class cl_AIDynasty {
 public:
  // Null unbinds.
  void SetDynasty(cl_Dynasty* dynasty) { m_pDynasty = dynasty; }
  cl_Dynasty* GetDynasty() const { return m_pDynasty; }
  // The hourly running of the dynasty by the computer player.
  void PingHour() {}
  // A bought building gets a budget of 1000 that the dynasty does not pay.
  void NotifyBuildingBought(cl_Building* building);
  // A sold building's money goes back to the dynasty, and it has no budget.
  void NotifyBuildingSold(cl_Building* building);
  bool Save(kernel::cl_SerializeStream& /*stream*/) { return true; }
  bool Load(kernel::cl_SerializeStream& /*stream*/) { return true; }

 private:
  cl_Dynasty* m_pDynasty = nullptr;  // not counted: the dynasty holds this object
};

}  // namespace yarvo::orvelgameobjects
