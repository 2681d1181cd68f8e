// A sim: a person of the world, the dynasties' members, workers and office holders.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Office;

class cl_Sim : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Sim();
  ~cl_Sim() override;
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- what settlements ask (offices) ----
  // Gives the sim the office (null: takes its office away): a held office loses its holder, the
  // office's former holder gives it up. False when the sim holds that office already.
  bool SetOffice(cl_Office* office, bool flag);
  // The held office through its town's tree; null when there is none.
  cl_Office* GetOffice();
  void GetOffice(int& settlementID, int& level, int& index) const {
    settlementID = m_iOfficeSettlementID;
    level = m_iOfficeLevel;
    index = m_iOfficeIndex;
  }
  bool HasOffice() const { return m_iOfficeLevel != -1; }
  // The highest office level the sim ever held.
  int GetMaxOfficeLevel() const { return m_iMaxOfficeLevel; }

  // ---- what dynasties ask (members, family, employees, titles) ----

  // ---- what markets ask ----

 private:
  // ---- what settlements ask (offices) ----
  int32_t m_iOfficeSettlementID = -1;
  int32_t m_iOfficeIndex = -1;
  int32_t m_iOfficeLevel = -1;  // -1: no office
  int32_t m_iMaxOfficeLevel = 0;
};

}  // namespace yarvo::orvelgameobjects
