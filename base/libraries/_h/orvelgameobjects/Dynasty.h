// A dynasty: a family of sims with its money, titles and diplomacy.
// Holds only what the game-object base and the world root read so far; it grows in place.
#pragma once

#include <vector>

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  using t_Family = std::vector<cl_SmartPointer<cl_OrvelObject>>;

  cl_Dynasty();
  ~cl_Dynasty() override;
  char const* NameOfClass() const override { return "cl_Dynasty"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The day's settlement, which the world's clock calls once a round.
  virtual void PingDay() {}

  int GetDynastyNumber() const { return m_iDynastyNumber; }
  void SetDynastyNumber(int number) { m_iDynastyNumber = number; }
  int GetFlagNumber() const { return m_iFlagNumber; }
  void SetFlagNumber(int flag) { m_iFlagNumber = flag; }
  // A player's dynasty, local or remote.
  bool IsPlayer() const { return m_bPlayer; }
  void SetPlayer(bool player) { m_bPlayer = player; }
  // Every relative belonging to the family.
  int GetFamilyMemberCount() const { return static_cast<int>(m_Family.size()); }
  // Null for an index outside the family.
  cl_OrvelObject* GetFamilyMember(int index) const;
  t_Family& GetFamilyNode() { return m_Family; }

  // ---- members, family, titles, death, creation ----

  // ---- money, capital, statistics, day settlement ----

  // ---- diplomacy and favour ----

  // ---- savegame ----

 private:
  // ---- members, family, titles, death, creation ----
  bool m_bPlayer = false;
  int32_t m_iFlagNumber = -1;
  int32_t m_iDynastyNumber = -1;
  t_Family m_Family;

  // ---- money, capital, statistics, day settlement ----

  // ---- diplomacy and favour ----
};

}  // namespace yarvo::orvelgameobjects
