// Filter operations that relate candidates to dynasties: whose they are, whether the acting
// dynasty may control, see or harm them, whether the dynasties fight each other, and which
// offices the candidates hold. They keep the player's measures to his own units, forbid harm to
// allies and protected objects, and pick office holders, vacant offices and office actions.
#include <cstdio>
#include <cstring>

#include "Filters/GameFilter.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/BattleCtrl.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

using gamefilter::en_NotRule;
using gamefilter::en_Verdict;
using gamefilter::st_Texts;
using playcore::i_FilterOperation;

namespace {

// These come in pairs for the two directions of a test. In st_Texts the first is the text of a
// plain search and the second that of a negated one, so BelongsToMe names the foreign dynasty
// first.
char const* const kMyOwnDynasty = "@L_FILTER_MYOWNDYNASTY_+0@TEigene Dynastie";
char const* const kNotMyOwnDynasty = "@L_FILTER_NOTMYOWNDYNASTY_+0@TFremde Dynastie";
char const* const kIsHostile = "@L_FILTER_IS_HOSTILE_+0@TFeindlich";
char const* const kNotHostile = "@L_FILTER_NOT_IS_HOSTILE_+0@TNicht Feindlich";
char const* const kProtected = "@L_FILTER_IS_PROTECTED_+0@TGesch\xC3\xBCtzt";
char const* const kAlliance = "@L_FILTER_ALLIANCE_+0@Talliiert";
char const* const kNoEvilFrom = "@L_FILTER_NO_EVIL_FROM_+0@Teingeschmeichelt";
// This text and the next carry a key without German wording of their own.
char const* const kNoTarget = "@L_FILTER_NO_TARGET_+0";
// The key is the same as in kOwnUnit below, so a change to that label reaches the social measure
// filter as well as CanBeControlled.
char const* const kControllableTarget = "@L_FILTER_CAN_BE_CONTROLLED_+0";
char const* const kOwnUnit = "@L_FILTER_CAN_BE_CONTROLLED_+0@TEigene Einheit";
char const* const kNotOwnUnit = "@L_FILTER_NOT_CAN_BE_CONTROLLED_+0@TKeine eigene Einheit";
char const* const kNotEnoughEvidence =
    "@L_FILTER_EVIDENCE_NOT_ENOUGH_+0@TNicht gen\xC3\xBCgend Beweise";
char const* const kOfficeLevelTooHigh = "@L_FILTER_OFFICE_LEVEL_TO_HIGH_+0";

// While the developer's total-control switch is on, the control checks pass everything.
bool TotalControl() { return cl_OrvelWorld::s_bPlayerHasTotalControl; }

// An impact given by number or by name; -1 for none.
int ImpactID(kernel::cl_String const& reference) {
  char const* text = reference.GetBuffer();
  // A missing or empty reference gives -1, which PlayerHasImpact takes as no impact at all.
  if (!text || !*text) return -1;
  bool digits = true;
  for (char const* c = text; *c; ++c) digits = digits && *c >= '0' && *c <= '9';
  // Up to nine digits are read as a number, since 999999999 still fits an int; longer ones go to
  // the name lookup instead of overflowing. "42" gives 42, while "-3" holds a character that is no
  // digit and is looked up as a name.
  if (digits && std::strlen(text) < 10) return reference.ToInteger();
  return playcore::lookup::impact::Name2ID(text);
}

}  // namespace

// ---- whose the candidates are ----

ORVEL_GAME_FILTER(BelongsToMe)
int cl_GFBelongsToMe::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // With total control on, everything counts as one's own, so NOT yields 0. The control filters
  // further down differ: they return the full count then, even under NOT.
  if (TotalControl()) return m_bNotOperation ? 0 : candidates->GetLinkCnt();
  cl_RootRef* mine = ActingDynastyObject();
  if (!HasManager() || !mine) return 0;
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_STANDARD,
      [mine](cl_OrvelObject& object) {
        cl_Dynasty* dynasty = object.GetDynasty();
        // The dynasties are compared by identity. The cast brings both pointers to the same base
        // type, so that the same object also has the same address. An object without a dynasty
        // fails.
        return dynasty && static_cast<cl_RootRef*>(dynasty) == mine;
      },
      st_Texts{kNotMyOwnDynasty, kMyOwnDynasty});
}

ORVEL_GAME_FILTER(BelongsToAPlayer)
int cl_GFBelongsToAPlayer::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD, [](cl_OrvelObject& object) {
    cl_Dynasty const* dynasty = object.GetDynasty();
    return dynasty && dynasty->IsPlayer();
  });
}

ORVEL_GAME_FILTER(HasDynasty)
int cl_GFHasDynasty::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  // A dynasty ID of -1 marks an object that belongs to nobody.
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [](cl_OrvelObject& object) { return object.GetDynastyId() != -1; });
}

// ---- diplomacy ----

ORVEL_GAME_FILTER(IsHostile)
int cl_GFIsHostile::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Dynasty* mine = ActingDynasty();
  if (!HasManager() || !mine) return 0;
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_STANDARD,
      [mine](cl_OrvelObject& object) {
        // Hostile is every state that ranks below neutral, as the acting dynasty sees the other
        // one; this depends on the order of the DIP_ values. ActionAdmissible below asks about an
        // alliance from the other side.
        return mine->GetDiplomaticState(object.GetDynastyId()) < DIP_NEUTRAL;
      },
      st_Texts{kNotHostile, kIsHostile});
}

// Whether the acting dynasty may do harm to the candidate. Each step that fails the candidate
// leaves its text, a later one replacing an earlier, and the text stays even when NOT then
// keeps the candidate.
ORVEL_GAME_FILTER(ActionAdmissible)
int cl_GFActionAdmissible::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  cl_Dynasty* acting = ActingDynasty();
  // With no acting dynasty there is nobody whose action could be refused, so all candidates stay.
  // Most filters in this file answer 0 in that case.
  if (!acting) return candidates->GetLinkCnt();
  int const actingID = static_cast<int>(acting->GetID());
  char noEvilFrom[64];
  // The property name ends in the acting dynasty's ID: for dynasty 17 it is "NoEvilFrom17".
  // Prefix, sign, ten digits and the terminator need 22 characters at most, so 64 are ample.
  std::snprintf(noEvilFrom, sizeof noEvilFrom, "%s%i", "NoEvilFrom", actingID);
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_OTHERS_PASS, m_bNotOperation,
      [&](cl_RootRef& candidate) {
        auto* object = ::yarvo::DynamicCast<cl_OrvelObject>(&candidate);
        if (!object) return en_Verdict::EN_OTHER_KIND;
        cl_Dynasty* theirs = object->GetDynasty();
        // An object without a dynasty may be harmed straight away; even its "RobberProtected"
        // value is not read.
        if (!theirs) return en_Verdict::EN_PASSES;
        bool fails = false;
        int protector = -1;
        // The value names the protecting dynasty, with -1 for none. Protection holds against an
        // acting dynasty whose state with the protector is a non-aggression pact or better, so a
        // neutral or hostile one is not held back.
        if (object->GetValueInt("RobberProtected", protector) && protector != -1 &&
            acting->GetDiplomaticState(protector) >= DIP_NAP) {
          playcore::cl_FilterManager::SetErrorMessage(kProtected);
          fails = true;
        }
        // The alliance is asked of the candidate's dynasty. Being the first branch, it also
        // decides the text when both an alliance and a "NoEvilFrom" property exist, and it
        // replaces the protection text set above.
        if (theirs->GetDiplomaticState(actingID) == DIP_ALLIANCE) {
          playcore::cl_FilterManager::SetErrorMessage(kAlliance);
          // The failure is noted and not returned at once, so that the later checks can still put
          // their more specific text in place.
          fails = true;
        } else if (theirs->GetProperty(noEvilFrom) != nullptr) {
          // The presence of the property is what counts; its value is not read.
          playcore::cl_FilterManager::SetErrorMessage(kNoEvilFrom);
          fails = true;
        }
        return fails ? en_Verdict::EN_FAILS : en_Verdict::EN_PASSES;
      },
      [](cl_RootRef&, en_Verdict) {});
}

// A fit target of a social measure: the acting sim's spouse, a sim without dynasty, or one whose
// dynasty neither a player leads nor the acting sim's dynasty controls.
ORVEL_GAME_FILTER(IsSocialMeasureTarget)
int cl_GFIsSocialMeasureTarget::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Sim* owner = OwnerSim();
  // The acting sim is needed for both its spouse and its dynasty, so without one no target is fit,
  // under NOT as well.
  if (!HasManager() || !owner || !candidates) return 0;
  cl_Dynasty const* ownDynasty = owner->GetDynasty();
  bool const negate = m_bNotOperation;
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, negate,
      [&](cl_RootRef& candidate) {
        return gamefilter::JudgeAs<cl_Sim>(candidate, [&](cl_Sim& sim) {
          // The spouse comes before the dynasty checks because a spouse usually shares the acting
          // sim's dynasty and would otherwise be turned away as a controllable or player's sim.
          if (static_cast<int>(sim.GetID()) == owner->GetSpouseId()) return true;
          cl_Dynasty* theirs = sim.GetDynasty();
          return !theirs || (!theirs->IsPlayer() && !theirs->CanBeControlled(ownDynasty));
        });
      },
      [&](cl_RootRef& candidate, en_Verdict) {
        auto* sim = ::yarvo::DynamicCast<cl_Sim>(&candidate);
        cl_Dynasty* theirs = sim ? sim->GetDynasty() : nullptr;
        // There is no text under NOT, nor for a candidate without a dynasty, which includes
        // everything that is no sim.
        if (negate || !theirs) return;
        // These are two separate tests, not alternatives: for a dynasty that is both player-led
        // and controllable, the second text replaces the first.
        if (theirs->IsPlayer()) playcore::cl_FilterManager::SetErrorMessage(kNoTarget);
        if (theirs->CanBeControlled(ownDynasty))
          playcore::cl_FilterManager::SetErrorMessage(kControllableTarget);
      });
}

// ---- control and visibility ----

ORVEL_GAME_FILTER(CanBeControlled)
int cl_GFCanBeControlled::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // The switch is tested before the manager and the acting dynasty, so it works even in a search
  // that has neither. NOT has no effect while it is on.
  if (TotalControl()) return candidates->GetLinkCnt();
  cl_Dynasty* mine = ActingDynasty();
  if (!HasManager() || !mine) return 0;
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_STANDARD,
      [mine](cl_OrvelObject& object) { return object.CanBeControlled(mine); },
      st_Texts{kNotOwnUnit, kOwnUnit});
}

ORVEL_GAME_FILTER(CanBeFullyControlled)
int cl_GFCanBeFullyControlled::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  if (TotalControl()) return candidates->GetLinkCnt();
  if (!HasManager()) return 0;
  // The building answers by itself here; unlike CanBeControlled, no acting dynasty is required or
  // handed over.
  return Test<cl_Building>(candidates, en_NotRule::EN_STANDARD,
                           [](cl_Building& building) { return building.CanBeFullyControlled(); });
}

ORVEL_GAME_FILTER(CanBeControlledInCutscene)
int cl_GFCanBeControlledInCutscene::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  if (TotalControl()) return candidates->GetLinkCnt();
  cl_Dynasty* mine = ActingDynasty();
  if (!HasManager() || !mine) return 0;
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD, [mine](cl_OrvelObject& object) {
    return object.CanBeControlledInCutscene(mine);
  });
}

ORVEL_GAME_FILTER(IsInventoryVisible)
int cl_GFIsInventoryVisible::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  if (TotalControl()) return candidates->GetLinkCnt();
  cl_Dynasty* mine = ActingDynasty();
  if (!HasManager() || !mine) return 0;
  // Visibility is asked with the dynasty's ID and not its pointer, so the ID is taken once for all
  // candidates.
  int const mineID = static_cast<int>(mine->GetID());
  return Test<cl_OrvelObject>(
      candidates, en_NotRule::EN_STANDARD,
      [mineID](cl_OrvelObject& object) { return object.IsInventoryVisible(mineID); });
}

// ---- grants, evidence, battles and the session ----

ORVEL_GAME_FILTER(GrantInProgress)
int cl_GFGrantInProgress::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    cl_Dynasty const* dynasty = sim.GetDynasty();
    return dynasty && dynasty->GrantInProgress();
  });
}

ORVEL_GAME_FILTER(EnoughEvidenceAgainst)
int cl_GFEnoughEvidenceAgainst::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Dynasty* mine = ActingDynasty();
  if (!HasManager() || !mine) return 0;
  // The acting dynasty decides whether its evidence is enough to charge the sim. A negated search
  // has no text to give, hence the null.
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_STANDARD, [mine](cl_Sim& sim) { return mine->CanCharge(&sim); },
      st_Texts{kNotEnoughEvidence, nullptr});
}

// Objects in a battle in which the acting dynasty and their own stand on opposite sides.
ORVEL_GAME_FILTER(IsInCombatWithMyDynasty)
int cl_GFIsInCombatWithMyDynasty::Apply(playcore::cl_SimWorld* world,
                                        kernel::cl_CoreNode* candidates) {
  auto* orvelWorld = ::yarvo::DynamicCast<cl_OrvelWorld>(world);
  cl_BattleCtrl* battles = orvelWorld ? orvelWorld->GetBattleCtrl() : nullptr;
  cl_Dynasty* mine = ActingDynasty();
  if (!HasManager() || !battles || !mine) return 0;
  int const mineID = static_cast<int>(mine->GetID());
  // One statistic serves all candidates and is filled again for each of them. It is read just
  // after GetBattleStatistic has succeeded, so figures from an earlier candidate's battle are not
  // used.
  cl_BattleCtrl::st_BattleStatistic statistic;
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD, [&](cl_OrvelObject& object) {
    int const battle = object.GetBattleID();
    // Battle IDs count from 1; an object with 0 or less is in no battle.
    if (battle <= 0 || !battles->GetBattleStatistic(battle, statistic)) return false;
    int const ourSide = statistic.GetDynastySide(mineID);
    int const theirSide = statistic.GetDynastySide(object.GetDynastyId());
    // A side of -1 means the dynasty takes no part in this battle. Sides 0 and 1 pass, while 1 and
    // 1 are comrades and fail, as does any pair with a -1.
    return ourSide != -1 && theirSide != -1 && ourSide != theirSide;
  });
}

// A test of the whole list: the session is one of several players.
ORVEL_GAME_FILTER(IsMultiplayer)
int cl_GFIsMultiplayer::Apply(playcore::cl_SimWorld* world, kernel::cl_CoreNode* candidates) {
  auto* orvelWorld = ::yarvo::DynamicCast<cl_OrvelWorld>(world);
  if (!HasManager() || !orvelWorld || !candidates) return 0;
  bool const multiplayer = !orvelWorld->IsSinglePlayer();
  // The list fails when the two values are equal: several players under NOT, or a single player in
  // a plain search. In the other two cases it is returned unchanged.
  if (multiplayer == m_bNotOperation) {
    candidates->CleanUpHierarchy();
    candidates->Resize();
  }
  return candidates->GetLinkCnt();
}

// A switch for the whole expression: the count when some member of the acting dynasty is
// under the impact, else 0. NOT is ignored.
ORVEL_GAME_FILTER(PlayerHasImpact)
int cl_GFPlayerHasImpact::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Dynasty* mine = ActingDynasty();
  if (!mine || !candidates) return 0;
  int const impact = ImpactID(m_ReferenceString);
  // The check also protects the cast below: -1 turned into an unsigned number would ask for a huge
  // impact ID.
  if (impact < 0) return 0;
  for (int i = 0; i < mine->GetMemberCount(); ++i) {
    cl_Sim* member = mine->GetMember(i);
    // One member under the impact is enough, whichever it is, and the candidates themselves are
    // not examined.
    if (member && member->GetImpact(static_cast<uint32_t>(impact)) > 0.0f)
      return candidates->GetLinkCnt();
  }
  return 0;
}

// Sims of a town in which a member of the acting dynasty holds an office and is under the
// impact.
ORVEL_GAME_FILTER(PlayerHasOfficeImpact)
int cl_GFPlayerHasOfficeImpact::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  cl_Dynasty* mine = ActingDynasty();
  if (!mine) return 0;
  // The impact is given by name here, without the numeric form PlayerHasImpact accepts. The lookup
  // is done once, and a negative result makes every sim fail.
  int const impact = playcore::lookup::impact::Name2ID(Reference());
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [&](cl_Sim& sim) {
    cl_Settlement const* town = sim.GetSettlement();
    if (!town || mine->GetMemberCount() <= 0 || impact < 0) return false;
    int const townID = static_cast<int>(town->GetID());
    for (int i = 0; i < mine->GetMemberCount(); ++i) {
      cl_Sim* member = mine->GetMember(i);
      if (!member) continue;
      int settlementID = -1, level = -1, index = -1;
      member->GetOffice(settlementID, level, index);
      // A settlement below 1 or an index of -1 means the member holds no office. An office in
      // another town does not count: for a sim of town 5, a member in office in town 6 is passed
      // over.
      if (settlementID < 1 || index == -1 || settlementID != townID) continue;
      // The office and the impact must belong to the same member; one member in office and another
      // under the impact do not add up.
      if (member->GetImpact(static_cast<uint32_t>(impact)) > 0.0f) return true;
    }
    return false;
  });
}

// ---- offices ----

// The office actions the acting sim may take. The access word is only compared, never used as
// anything else.
ORVEL_GAME_FILTER(HasOfficeAccess)
int cl_GFHasOfficeAccess::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // The acting sim is looked up just when the search carries data. Without one the answer is -1,
  // with the list untouched.
  cl_Sim* owner = HasManager() && m_pFilterManager->GetDataHolder() ? OwnerSim() : nullptr;
  if (!owner) return -1;
  char const* word = Reference();
  // "leave" is about the acting sim and not the candidates, so the list stays or goes as a whole.
  // An acting sim in office keeps it in a plain search and loses it under NOT.
  if (std::strcmp(word, "leave") == 0) {
    if (owner->HasOffice() != m_bNotOperation) return candidates->GetLinkCnt();
    return gamefilter::EmptyList(*candidates);
  }
  // The other words each select one access right to test. The comparison is exact, including case,
  // and an unknown word ends with -1 before any candidate is touched.
  unsigned bit = 0;
  if (std::strcmp(word, "apply") == 0)
    bit = cl_OfficeTree::kMayApply;
  else if (std::strcmp(word, "deposit") == 0)
    bit = cl_OfficeTree::kFirstOffice;
  else if (std::strcmp(word, "remove") == 0)
    bit = cl_OfficeTree::kNotAboveHeld;
  else
    return -1;
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [&](cl_RootRef& candidate) {
        // A sim is judged by the office it holds, an office by itself. A sim without one leaves
        // the pointer null and fails, whereas a candidate of any other kind is reported as such.
        cl_Office* office = nullptr;
        if (auto* sim = ::yarvo::DynamicCast<cl_Sim>(&candidate))
          office = sim->GetOffice();
        else if (!(office = ::yarvo::DynamicCast<cl_Office>(&candidate)))
          return en_Verdict::EN_OTHER_KIND;
        cl_OfficeTree* tree = office ? office->GetTree() : nullptr;
        // The rights belong to the acting sim, for the candidate's place in the tree. They arrive
        // as a bit set, so other rights held beside the wanted one do not matter.
        bool const passes =
            tree && (tree->GetOfficeAccessRight(office->GetLevel(), office->GetLevelIdx(), *owner) &
                     bit) != 0;
        return passes ? en_Verdict::EN_PASSES : en_Verdict::EN_FAILS;
      },
      [](cl_RootRef&, en_Verdict) {});
}

ORVEL_GAME_FILTER(IsOfficeBearer)
int cl_GFIsOfficeBearer::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD,
                      [](cl_Sim& sim) { return sim.HasOffice(); });
}

ORVEL_GAME_FILTER(IsVacantOffice)
int cl_GFIsVacantOffice::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  // A holder ID of 0 means that nobody holds the office.
  return Test<cl_Office>(candidates, en_NotRule::EN_STANDARD,
                         [](cl_Office& office) { return office.GetHolderID() == 0; });
}

// Sims below the level, those without an office among them; anything but a sim passes.
ORVEL_GAME_FILTER(IsOfficeLevelLower)
int cl_GFIsOfficeLevelLower::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  int const level = Value();
  return Test<cl_Sim>(
      candidates, en_NotRule::EN_OTHERS_PASS,
      [level](cl_Sim& sim) {
        // Having no office ranks below every level, so such a sim passes even for level 0.
        if (!sim.HasOffice()) return true;
        int settlementID = -1, held = -1, index = -1;
        sim.GetOffice(settlementID, held, index);
        // The level in the office object takes precedence over the one GetOffice reported; the
        // reported one remains in use when no office object is found.
        if (cl_Office const* office = sim.GetOffice()) held = static_cast<int>(office->GetLevel());
        // The comparison is strict: for level 3 a sim of level 2 passes and one of level 3 fails.
        return held < level;
      },
      st_Texts{kOfficeLevelTooHigh, kOfficeLevelTooHigh});
}

// The text of a removal names the office the sim holds, in the sim's form; a sim without an
// office and anything but a sim have none to name and go without a text.
ORVEL_GAME_FILTER(HasOfficeType)
int cl_GFHasOfficeType::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager() || !candidates) return 0;
  int const type = Value();
  return gamefilter::RunTest(
      *candidates, en_NotRule::EN_STANDARD, m_bNotOperation,
      [type](cl_RootRef& candidate) {
        return gamefilter::JudgeAs<cl_Sim>(candidate, [type](cl_Sim& sim) {
          // HasOffice is asked before the office is fetched, and a sim that has none fails for
          // every type wanted.
          cl_Office const* office = sim.HasOffice() ? sim.GetOffice() : nullptr;
          return office && office->GetOfficeType() == type;
        });
      },
      [](cl_RootRef& candidate, en_Verdict) {
        auto* sim = ::yarvo::DynamicCast<cl_Sim>(&candidate);
        cl_Office const* office = sim && sim->HasOffice() ? sim->GetOffice() : nullptr;
        // This also guards the use of the sim below: an office was found just when the candidate
        // is a sim, so past this line both pointers are set.
        if (!office) return;
        kernel::cl_String label;
        office->GetTitleLabel(label, sim->IsMale());
        // The label comes without the "@L" that marks a key in the other texts of this file, so it
        // is put in front here.
        kernel::cl_String text = "@L";
        text += label;
        playcore::cl_FilterManager::SetErrorMessage(text.GetBuffer());
      });
}

ORVEL_GAME_FILTER(IsInOfficeBuilding)
int cl_GFIsInOfficeBuilding::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!HasManager()) return 0;
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    cl_Building* building = sim.GetBuilding();
    cl_Office* office = building && sim.HasOffice() ? sim.GetOffice() : nullptr;
    // It has to be the very building of the sim's own office; standing in another office's
    // building does not count. An office is fetched just for a sim that is in a building and holds
    // one.
    return office && office->GetOfficeBuilding() == building;
  });
}

// ---- squads ----

ORVEL_GAME_FILTER(HasSquad)
int cl_GFHasSquad::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_OrvelObject>(candidates, en_NotRule::EN_STANDARD,
                              [](cl_OrvelObject& object) { return object.SquadGet() != nullptr; });
}

ORVEL_GAME_FILTER(CanJoinSquad)
int cl_GFCanJoinSquad::Apply(playcore::cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  return Test<cl_Sim>(candidates, en_NotRule::EN_STANDARD, [](cl_Sim& sim) {
    // The squad is looked up through the dynasty, so a sim without a dynasty cannot join one.
    cl_Dynasty* dynasty = sim.GetDynasty();
    return dynasty && dynasty->GetSquad(&sim) != nullptr;
  });
}

}  // namespace yarvo::orvelgameobjects
