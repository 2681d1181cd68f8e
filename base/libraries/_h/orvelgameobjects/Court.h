// A town's court: the cases brought before it and their trials. The world set-up makes one per
// town by class name and hands it to the settlement, which checks its cases every five minutes.
// An accusation files a case with the judges of the town's two lowest office levels; an hour
// later the trial opens as a poll of the judges, and once it has run out the court carries out
// the sentence and closes the case.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/Array.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

class cl_CourtCase;
class cl_Settlement;
class cl_Sim;

class cl_Court : public playcore::cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  // The sentences, the results of a trial's poll; every other code acquits.
  enum en_Sentence : uint32_t {
    EN_SENTENCE_DEATH = 0,
    EN_SENTENCE_ACQUITTAL = 1,
    EN_SENTENCE_LOSS_OF_OFFICES = 3,
    EN_SENTENCE_FINE = 4,
  };
  // The results of a trial in column order.
  static constexpr unsigned kResults[] = {0, 1, 4, 3, 2, 5};
  // What a fine costs.
  static constexpr float kFine = 1000.0f;
  // More case slots than this make a record damaged: a town hears a handful at once.
  static constexpr unsigned kMaxCaseSlots = 4096;

  cl_Court();
  ~cl_Court() override;
  cl_Court(cl_Court const&) = delete;
  cl_Court& operator=(cl_Court const&) = delete;
  char const* NameOfClass() const override { return "cl_Court"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Accusations (court commands of type 1); every court command counts as handled.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

  // Files a case against the accused; false only outside a game world.
  bool AddCase(cl_Sim* accused, cl_Sim* accuser, kernel::cl_Array<int> const& evidence);
  // Opens the case's trial.
  void StartCase(cl_CourtCase* courtCase);
  // The five-minute check of the cases, called by the settlement the court serves: trials open
  // once their time has passed, finished trials are ended, sentenced and closed.
  virtual void ProcessCases();
  // Carries out the sentence and tells the HUD.
  void ExecuteSentence(unsigned sentence, cl_Sim* accused);

  // Observed, not held: the settlement holds the court.
  cl_Settlement* GetSettlement() const;
  void SetSettlement(cl_Settlement* settlement);
  // The case slots; a slot is empty (null) once its case has closed, and is taken again first.
  int GetCaseSlotCnt() const { return static_cast<int>(m_Cases.size()); }
  cl_CourtCase* GetCase(int slot) const;

 private:
  // Empties the slot, ending the case's trial if it has one.
  void CloseCase(size_t slot);

  std::vector<cl_SmartPointer<cl_CourtCase>> m_Cases;
  cl_WeakPointer<cl_Settlement> m_wpSettlement;
  unsigned m_uLoadedSlots = 0;  // the slots a loaded record links
};

}  // namespace yarvo::orvelgameobjects
