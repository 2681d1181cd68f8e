// Filter operations on sims: marriage, lovers and courtship, age, sex, religion, class,
// profession and behaviour, talks, cutscenes and the dynasty. Measures choose partners and
// victims with them; the HUD decides with them which measures a character offers.
#include <vector>

#include "Filters/GameFilter.h"
#include "kernel/Ascii.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimCourting.h"
#include "orvelgameobjects/SimMemory.h"

namespace yarvo::orvelgameobjects {

using gamefilter::en_NotRule;
using gamefilter::st_Texts;
using playcore::i_FilterOperation;

namespace {

// The texts name the reason for the refusal, not the condition asked for. This one goes into both
// slots of st_Texts in HasDifferentSex, so the plain and the negated question share it.
char const* const kDifferentSex = "@L_FILTER_HAS_DIFFERENT_SEX_+0@TFalsches Geschlecht";
char const* const kTooYoung = "@L_FILTER_TOO_YOUNG_+0@Tzu jung";
// Named after the condition the filter wants, while the German text states the opposite, the wrong
// religion.
char const* const kSameReligion = "@L_FILTER_HAS_SAME_RELIGION_+0@TFalsche Religion";
char const* const kWrongClass = "@L_FILTER_WRONG_CLASS_+0@Tfalsche Klasse";
char const* const kProfession = "@L_FILTER_GETPROFESSION_+0@TFalscher Beruf";
// IsDynastySim passes this as its second text and kIsDynastySim as its first. Each text says what
// the refused sim is, so it reads as the reverse of the constant's name.
char const* const kNotDynastySim = "@L_FILTER_NOT_IS_DYNASTY_SIM_+0@TDynastiecharakter";
char const* const kIsDynastySim = "@L_FILTER_IS_DYNASTY_SIM_+0@TKein Dynastiecharakter";
// The literal is split because a hex escape takes in every hex digit that follows it. Joined up,
// the f of "ftigt" would become part of \xA4 and spoil the two UTF-8 bytes of the umlaut.
char const* const kCutscene =
    "@L_FILTER_CUTSCENE_+0@Tzurzeit besch\xC3\xA4"
    "ftigt";
char const* const kNoEvidence = "@L_FILTER_CAN_BE_THREATED_+0@TKeine Beweise";

// A sim without a character system has no age, sex, religion or alignment to compare: such a
// sim fails the tests that read them.
cl_CharacterSystem* Character(cl_Sim& sim) { return sim.GetCharacterSystem(); }

}  // namespace

// ---- marriage, lovers and courtship ----

ORVEL_GAME_FILTER(IsMarried)
int cl_GFIsMarried::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.IsMarried(); });
}

ORVEL_GAME_FILTER(HasCourtLover)
int cl_GFHasCourtLover::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // An id of -1 stands for no court lover, so having one means holding any other value.
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.GetCourtLoverID() != -1; });
}

ORVEL_GAME_FILTER(HasLiaison)
int cl_GFHasLiaison::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The liaison is kept under an id of its own, apart from the court lover. A sim can pass this
  // filter and fail HasCourtLover, or the other way round.
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.GetLiaisonSimID() != -1; });
}

ORVEL_GAME_FILTER(IsMyLover)
int cl_GFIsMyLover::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The acting sim is fetched once and captured by pointer, so each candidate is compared with the
  // same owner.
  cl_Sim* owner = OwnerSim();
  // Without a filter manager or an acting sim there is nobody to compare with. The result is 0
  // before the candidates are looked at, and the negation flag is not consulted.
  if (!HasManager() || !owner) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [owner](cl_Sim& sim) {
    int const id = static_cast<int>(sim.GetID());
    // Either bond is enough. With a court lover of id 12 and a liaison of id 30, sims 12 and 30
    // pass and sim 31 fails.
    return id == owner->GetCourtLoverID() || id == owner->GetLiaisonSimID();
  });
}

ORVEL_GAME_FILTER(IsMyCourtLover)
int cl_GFIsMyCourtLover::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  if (!HasManager() || !owner) return 0;
  // Narrower than IsMyLover: the liaison's id is not compared, so a sim that is just the owner's
  // liaison fails here.
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [owner](cl_Sim& sim) {
    return static_cast<int>(sim.GetID()) == owner->GetCourtLoverID();
  });
}

ORVEL_GAME_FILTER(IsMyLiaison)
int cl_GFIsMyLiaison::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  if (!HasManager() || !owner) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [owner](cl_Sim& sim) {
    return static_cast<int>(sim.GetID()) == owner->GetLiaisonSimID();
  });
}

ORVEL_GAME_FILTER(IsMySpouse)
int cl_GFIsMySpouse::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  if (!HasManager() || !owner) return 0;
  // The comparison runs from the owner's side: the owner's spouse id decides, and the candidate's
  // own marriage data is not read.
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [owner](cl_Sim& sim) {
    return static_cast<int>(sim.GetID()) == owner->GetSpouseId();
  });
}

ORVEL_GAME_FILTER(HasFullLoverProgress)
int cl_GFHasFullLoverProgress::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    // A sim without a courting object has no progress to read and fails. The pointer must be
    // tested before GetProgressFull is called on it.
    cl_SimCourting* courting = sim.GetCourtingObject();
    return courting && courting->GetProgressFull();
  });
}

// The sim's own check leaves its refusal with the filter manager.
ORVEL_GAME_FILTER(CanBeCourted)
int cl_GFCanBeCourted::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The list has to be checked first, because the branch without an owner reads its link count
  // directly.
  if (!candidates) return 0;
  cl_Sim* owner = OwnerSim();
  // Without an acting sim nobody can be courted, so the plain question yields 0. The negated one
  // holds for the whole list, which stays as it is: five candidates give 5.
  if (!owner) return m_bNotOperation ? candidates->GetLinkCnt() : 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [owner](cl_Sim& sim) { return sim.CanBeCourted(owner); });
}

ORVEL_GAME_FILTER(CanCourt)
int cl_GFCanCourt::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The candidate answers for itself. Unlike CanBeCourted, no acting sim is needed or handed over.
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.CanCourt(); });
}

// Whether the sims follow the leader named by the alias: its dynasty's people (also when
// neither has a dynasty) and its lovers.
ORVEL_GAME_FILTER(WillFollow)
int cl_GFWillFollow::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* leader = ReferencedSim();
  // A missing leader gives -1 here, where the filters that need the acting sim give 0, so callers
  // can tell this case from a count of none.
  if (!HasManager() || !leader) return -1;
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_REMOVED, [leader](cl_Sim& sim) {
    int const id = static_cast<int>(sim.GetID());
    // One match is enough. With a leader of dynasty 3 whose court lover is sim 40, sim 40 passes
    // even as a member of dynasty 5.
    return sim.GetDynastyId() == leader->GetDynastyId() || id == leader->GetCourtLoverID() ||
           id == leader->GetLiaisonSimID();
  });
}

// ---- age, sex, alignment and religion ----

ORVEL_GAME_FILTER(HasDifferentSex)
int cl_GFHasDifferentSex::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  if (!HasManager() || !owner) return 0;
  // Read once before the pass. It may be null, and then the lambda fails every sim instead of the
  // filter returning early.
  cl_CharacterSystem const* own = Character(*owner);
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_STANDARD,
      [own](cl_Sim& sim) {
        cl_CharacterSystem const* character = Character(sim);
        // Both character systems must exist before the genders are compared, so a sim whose gender
        // cannot be read does not count as different.
        return own && character && character->GetGender() != own->GetGender();
      },
      st_Texts{kDifferentSex, kDifferentSex});
}

ORVEL_GAME_FILTER(MinAge)
int cl_GFMinAge::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The limit is read once and captured by value, so the whole list is measured against the same
  // age.
  int const age = Value();
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_STANDARD,
      [age](cl_Sim& sim) {
        cl_CharacterSystem const* character = Character(sim);
        // The limit itself passes: with a value of 16, a sim aged 16 stays in and one aged 15
        // fails.
        return character && character->GetAge() >= age;
      },
      st_Texts{kTooYoung, nullptr});
}

ORVEL_GAME_FILTER(MaxAlignment)
int cl_GFMaxAlignment::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  int const alignment = Value();
  return Test<cl_Sim>(candidates, en_NotRule::EN_NO_NOT_OTHERS_KEPT, [alignment](cl_Sim& sim) {
    cl_CharacterSystem const* character = Character(sim);
    // An upper bound that includes the limit: with a value of 50, an alignment of 50 passes and 51
    // fails.
    return character && character->GetAlignment() <= alignment;
  });
}

// Without the named sim nothing can share its religion: the list is emptied, also in the copy
// an alternative of an OR group works on.
ORVEL_GAME_FILTER(HasSameReligion)
int cl_GFHasSameReligion::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // EmptyList takes the list by reference, so a null list must be turned away before the named sim
  // is looked up.
  if (!candidates) return 0;
  cl_Sim* other = ReferencedSim();
  if (!other) return gamefilter::EmptyList(*candidates);
  // The named sim may exist without a character system. Then this is null and no candidate passes
  // the test.
  cl_CharacterSystem const* theirs = Character(*other);
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_STANDARD,
      [theirs](cl_Sim& sim) {
        cl_CharacterSystem const* character = Character(sim);
        return theirs && character && character->GetReligion() == theirs->GetReligion();
      },
      st_Texts{kSameReligion, kSameReligion});
}

// A sim's or a building's religion, compared; -1 (none) never passes.
ORVEL_GAME_FILTER(GetReligion)
int cl_GFGetReligion::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // Sims and buildings are both judged here, so the test runs on the common base class and sorts
  // out the kinds itself instead of using Test<cl_Sim>.
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [this](cl_RootRef& candidate) {
        // Starts as none, so a sim without a character system ends up like one that has no
        // religion.
        int religion = -1;
        if (auto* sim = ::yarvo::DynamicCast<cl_Sim>(&candidate)) {
          cl_CharacterSystem const* character = Character(*sim);
          religion = character ? character->GetReligion() : -1;
        } else if (cl_Building* building = AsBuilding(&candidate)) {
          religion = BuildingReligion(building);
        } else {
          // Neither sim nor building: the candidate is reported as another kind rather than as
          // failed, which leaves its fate to the rule given to RunTest.
          return gamefilter::en_Verdict::EN_OTHER_KIND;
        }
        // The check for -1 must come before Compare, since -1 is an ordinary number to a
        // comparison and could satisfy it.
        return religion != -1 && Compare(religion) ? gamefilter::en_Verdict::EN_PASSES
                                                   : gamefilter::en_Verdict::EN_FAILS;
      },
      [](cl_RootRef&, gamefilter::en_Verdict) {});
}

ORVEL_GAME_FILTER(HasSameReligionAsInsideBuilding)
int cl_GFHasSameReligionAsInsideBuilding::Apply(playcore::cl_SimWorld*,
                                                kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    // A sim that is in no building has nothing to compare with and fails. The null test also keeps
    // BuildingReligion from being called without a building.
    cl_Building const* building = sim.GetBuilding();
    cl_CharacterSystem const* character = Character(sim);
    return building && character && BuildingReligion(building) == character->GetReligion();
  });
}

// ---- behaviour, class and profession ----

ORVEL_GAME_FILTER(HasBehavior)
int cl_GFHasBehavior::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The filter's reference is used directly as the name of a behaviour, not to look up a sim.
  // Upper and lower case make no difference in the comparison.
  char const* wanted = Reference();
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [wanted](cl_Sim& sim) {
    return kernel::EqualsNoCase(sim.GetBehavior(), wanted);
  });
}

// A building's class and a sim's character class are compared with the same value; anything
// else stays.
ORVEL_GAME_FILTER(IsClass)
int cl_GFIsClass::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  int const wanted = Value();
  bool const negate = m_bNotOperation;
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_OTHERS_KEPT, negate,
      [wanted](cl_RootRef& candidate) {
        int cls = 0;
        // The kind decides where the class number comes from. Both numbers meet the same wanted
        // value, so a filter for class 2 accepts a building of class 2 as well as a sim of class
        // 2.
        if (cl_Building* building = AsBuilding(&candidate))
          cls = BuildingClass(building);
        else if (auto* sim = ::yarvo::DynamicCast<cl_Sim>(&candidate))
          cls = static_cast<int>(sim->GetClass());
        else
          return gamefilter::en_Verdict::EN_OTHER_KIND;
        return cls == wanted ? gamefilter::en_Verdict::EN_PASSES : gamefilter::en_Verdict::EN_FAILS;
      },
      [](cl_RootRef&, gamefilter::en_Verdict) {
        // Neither the candidate nor the verdict is looked at, so the same text is left for sims
        // and buildings, negated or not.
        playcore::cl_FilterManager::SetErrorMessage(kWrongClass);
      });
}

// The text names a wrong trade only for the plain question "is it this profession".
ORVEL_GAME_FILTER(GetProfession)
int cl_GFGetProfession::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // With a negated question or another comparison, such as a range of professions, the text would
  // mislead. The first slot then stays null.
  bool const withText = !m_bNotOperation && m_Comparison == EN_EQUAL;
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_OTHERS_REMOVED,
      [this](cl_Sim& sim) { return Compare(static_cast<int>(sim.GetProfession())); },
      st_Texts{withText ? kProfession : nullptr, nullptr});
}

ORVEL_GAME_FILTER(IsWorking)
int cl_GFIsWorking::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The sim's working time alone decides. Its profession and its current behaviour are not looked
  // at.
  return Test<cl_Sim>(candidates, en_NotRule::EN_OTHERS_REMOVED,
                      [](cl_Sim& sim) { return sim.IsWorkingTime(); });
}

// ---- talks, party, dynasty and cutscenes ----

// The acting dynasty is required although the test does not read it.
ORVEL_GAME_FILTER(InTalk)
int cl_GFInTalk::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager() || !ActingDynasty()) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    // Preset to 0, so a sim for which GetValueInt writes nothing counts as not talking. Just the
    // value 1 means a talk.
    int inTalk = 0;
    sim.GetValueInt("InTalk", inTalk);
    return inTalk == 1;
  });
}

ORVEL_GAME_FILTER(IsDynastySim)
int cl_GFIsDynastySim::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // The two texts are opposites: the first says the sim is no dynasty character, the second that
  // it is one. Swapping them would give the player the wrong reason.
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) { return sim.IsDynastySim(); },
      st_Texts{kIsDynastySim, kNotDynastySim});
}

ORVEL_GAME_FILTER(IsPartyMember)
int cl_GFIsPartyMember::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.IsPartyMember(); });
}

ORVEL_GAME_FILTER(IsInCutscene)
int cl_GFIsInCutscene::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.GetCutscene() != nullptr; });
}

// Sims in the acting sim's cutscene (in none when there is no acting sim).
ORVEL_GAME_FILTER(CheckCutscene)
int cl_GFCheckCutscene::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  // Null also when the acting sim is in no cutscene. As null equals null in the test below, sims
  // that are free then pass and sims busy in a cutscene fail.
  cl_Cutscene const* cutscene = owner ? owner->GetCutscene() : nullptr;
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_OTHERS_PASS,
      [cutscene](cl_Sim& sim) { return sim.GetCutscene() == cutscene; },
      st_Texts{kCutscene, kCutscene});
}

// The acting sim can threaten those it holds evidence against.
ORVEL_GAME_FILTER(CanBeThreated)
int cl_GFCanBeThreated::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  if (!HasManager() || !owner) return 0;
  cl_SimMemory* memory = owner->GetMemory();
  // Declared outside the lambda and captured by reference, so one buffer serves the whole pass
  // instead of a new one for each sim.
  std::vector<st_MemoryEntry*> events;
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_STANDARD,
      [memory, &events](cl_Sim& sim) {
        // An acting sim without a memory holds no evidence, so every candidate fails the test.
        if (!memory) return false;
        // Emptied for each sim, so that entries found for the one before cannot count as evidence
        // against this one.
        events.clear();
        memory->GetMemoryEventsByActor(static_cast<int>(sim.GetID()), events, true);
        return !events.empty();
      },
      st_Texts{kNoEvidence, nullptr});
}

ORVEL_GAME_FILTER(HasMinNobilityTitle)
int cl_GFHasMinNobilityTitle::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  int const title = Value();
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [title](cl_Sim& sim) {
    // Titles are compared by their enum numbers, the limit included: with a value of 4, titles 4
    // and 5 pass and 3 fails. Reordering the enum would change the answer.
    return static_cast<int>(sim.GetNobilityTitle()) >= title;
  });
}

}  // namespace yarvo::orvelgameobjects
