// The console's character commands: hit points, courting, abilities, age, experience, titles,
// marriage and children, state bits, impacts, penalties, behaviour and memory events of the
// selected objects.
#include <algorithm>
#include <string>
#include <vector>

#include "ConsoleSupport.h"
#include "kernel/Ascii.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyDiplomacy.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelConsole.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Penalty.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "playcore/Position.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

using namespace console;

namespace {

// Titles count from 1 while the array counts from 0, so 3 reads slot 2 and gives "Buerger (3)".
// Anything outside 1 to 7 yields an empty string instead of reading past the table, so the caller
// can pass the result straight to a %s.
char const* TitleText(int title) {
  static char const* const kTitles[] = {"Unfreier (1)",  "Gemeiner (2)", "Buerger (3)",
                                        "Patrizier (4)", "Edelmann (5)", "Landgraf (6)",
                                        "Freiherr (7)"};
  return title >= 1 && title <= 7 ? kTitles[title - 1] : "";
}

// A penalty's label without its "@L".
std::string PenaltyName(int type) {
  // The range is checked before the cast, with PENALTY_PRISON included and PENALTY_LAST excluded,
  // so a number typed by the user reaches the label lookup only when it lies in the enum's range.
  char const* label = type >= PENALTY_PRISON && type < PENALTY_LAST
                          ? cl_OrvelWorld::en_Penalty2Label(static_cast<en_PenaltyType>(type))
                          : nullptr;
  // A std::string must not be built from a null pointer, so a missing label becomes an empty one
  // here.
  std::string const text = label ? label : "";
  // Drops the first two characters without looking at them: "@LABC" becomes "ABC". A label of two
  // characters or fewer gives an empty name, which the list of known penalties in Penalty leaves
  // out.
  return text.size() > 2 ? text.substr(2) : std::string();
}

}  // namespace

// A number as argument "0" means set, its absence means print. CourtProgress, Title and Behavior
// follow the same order: find out whether this is a change, refuse a change outside single player,
// then resolve the targets. Looking stays possible where changing is refused, and a refused change
// stops before any object is touched.
bool cl_OrvelConsole::HitPoints(kernel::cl_CoreNode const& args) {
  float value = 0.0f;
  bool const set = args.GetValueFloat("0", value);
  if (set && !SinglePlayerOnly("hp")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  for (cl_OrvelObject* object : OfClass<cl_OrvelObject>(targets)) {
    if (set) {
      // ModifyHP takes a difference, not a new level, so the wanted value is turned into one: at
      // 80 hp, a typed 50 passes -30, and a typed 100 passes +20.
      object->ModifyHP(value - object->GetHP(), false, 0.0f, nullptr);
    } else {
      Log().LogMessage(kChannel, "%s: %.2f/%.2f hp", NameOf(object),
                       static_cast<double>(object->GetHP()),
                       static_cast<double>(object->GetMaxHP()));
    }
  }
  return true;
}

// Setting writes the progress without asking for a court lover. The lover matters just for the
// printout, where a sim without one gets its own line.
bool cl_OrvelConsole::CourtProgress(kernel::cl_CoreNode const& args) {
  int value = 0;
  bool const set = args.GetValueInt("0", value);
  if (set && !SinglePlayerOnly("setprogress")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    if (set) {
      sim->SetCourtProgress(value);
    } else if (cl_Sim* lover = sim->GetCourtLover()) {
      Log().LogMessage(kChannel, "Court Lover: %s: Current Progress: %i", NameOf(lover),
                       sim->GetCourtProgress());
    } else {
      Log().LogMessage(kChannel, "%s has no court lover", NameOf(sim));
    }
  }
  return true;
}

// Argument "0" may be an ability's number or its name. Both forms end up as a name, because
// BuyAbility is called with text. The number is tried first, and a number without an ability row
// ends the command before any target is looked up.
bool cl_OrvelConsole::SetAbility(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("setability")) return false;
  std::string ability;
  int id = 0;
  if (args.GetValueInt("0", id)) {
    st_Ability const* info = cl_CharacterSystem::GetAbilityInfo(id);
    if (!info) return false;
    ability = info->m_Name.GetBuffer() ? info->m_Name.GetBuffer() : "";
  } else {
    kernel::cl_String name;
    if (!args.GetValueString("0", name)) return false;
    // The text is copied into the outer string because name ends with this block, while the loop
    // below still needs the ability for BuyAbility and the log.
    ability = name.GetBuffer() ? name.GetBuffer() : "";
  }
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    // A sim without a character system and a sim whose purchase is refused share the error branch.
    // The walk then goes on, so one failure does not keep the remaining sims from their turn, and
    // the command still returns true.
    if (character && character->BuyAbility(ability.c_str(), false)) {
      Log().LogMessage(kChannel, "%s\u00b4s has gained the ability: %s", NameOf(sim),
                       ability.c_str());
    } else {
      Log().LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "error gaining %s",
                       ability.c_str());
    }
  }
  return true;
}

bool cl_OrvelConsole::SetAge(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("setage")) return false;
  int age = 0;
  args.GetValueInt("0", age);
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object selected", targets)) return false;
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    // Targets without a character system are passed over silently, and the command still reports
    // success.
    if (cl_CharacterSystem* character = sim->GetCharacterSystem()) character->SetAge(age);
  }
  return true;
}

bool cl_OrvelConsole::Experience(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("xp")) return false;
  int amount = 0;
  args.GetValueInt("0", amount);
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object selected", targets)) return false;
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    // Experience goes to sims that belong to a dynasty; others are skipped without a message, as
    // are sims lacking a character system.
    if (!character || !sim->GetDynasty()) continue;
    character->IncrementXP(static_cast<float>(amount));
    // Has to follow IncrementXP, so that the points just added are already there when the
    // character system is told to use its experience.
    character->AIUseXP();
  }
  return true;
}

// A number sets the title on each selected sim, and no number prints the current one through
// TitleText, where a title outside its table appears as an empty text.
bool cl_OrvelConsole::Title(kernel::cl_CoreNode const& args) {
  int value = 0;
  bool const set = args.GetValueInt("0", value);
  if (set && !SinglePlayerOnly("title")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    if (set) {
      sim->SetNobilityTitle(static_cast<en_NobilityTitle>(value), true);
    } else {
      Log().LogMessage(kChannel, "%s\u00b4s current nobility title is: %s", NameOf(sim),
                       TitleText(static_cast<int>(sim->GetNobilityTitle())));
    }
  }
  return true;
}

// With an ID the command tries exactly that partner; with none, or with -1, it takes the first sim
// in the world's list that the selected sim may court. Sims already married are reported and
// passed over.
bool cl_OrvelConsole::Marry(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("marry")) return false;
  int partnerID = -1;
  args.GetValueInt("0", partnerID);
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object selected", targets)) return false;
  services::cl_LogSystem& log = Log();
  // The first unmarried sim ends the walk, whatever becomes of it; only an ID that names no sim
  // hands the turn on to the next selected sim.
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    if (sim->IsMarried()) {
      log.LogMessage(kChannel, "%s is already married", NameOf(sim));
      continue;
    }
    cl_OrvelWorld* world = sim->GetOrvelWorld();
    if (!world) continue;
    if (partnerID != -1) {
      auto* partner = yarvo::DynamicCast<cl_Sim>(world->GetObjectByID(partnerID));
      if (!partner) {
        log.LogMessage(kChannel, "could not find a sim with the id %d", partnerID);
        continue;
      }
      // The partner is asked whether this sim may court them, not the other way round. A refusal
      // is logged and still ends the command, since the return below serves both outcomes.
      if (partner->CanBeCourted(sim))
        sim->Marry(partner);
      else
        log.LogMessage(kChannel, "%s could not courted from %s", NameOf(partner), NameOf(sim));
      return true;
    }
    if (cl_OrvelWorld::t_OrvelObjectList* sims =
            world->GetOrvelObjectsExact(static_cast<int>(cl_Sim::m_cs))) {
      for (cl_OrvelObject* object : *sims) {
        auto* candidate = yarvo::DynamicCast<cl_Sim>(object);
        if (candidate && candidate->CanBeCourted(sim)) {
          sim->Marry(candidate);
          // One wedding is enough, and leaving at once also means the world's list is not walked
          // any further after Marry has run.
          break;
        }
      }
    }
    return true;
  }
  return true;
}

// Makes one child for each selected sim that has a spouse, a home and a character system.
// Selecting both partners of a couple therefore runs the whole sequence twice, once from each
// side.
bool cl_OrvelConsole::GetChild(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("getchild")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    cl_CharacterSystem* character = sim->GetCharacterSystem();
    cl_OrvelWorld* world = sim->GetOrvelWorld();
    if (!sim->IsMarried() || !character || !world) continue;
    auto* spouse = yarvo::DynamicCast<cl_Sim>(world->GetOrvelObjectByID(sim->GetSpouseId()));
    cl_Building* home = sim->GetHome();
    if (!spouse || !home) continue;
    playcore::cl_Position* exit = BuildingLocator(home, "Exit1");
    // Checked before the child is created: the exit is the fallback place, so a home without it is
    // skipped instead of leaving a new sim with nowhere to be put.
    if (!exit) continue;
    // Gender 0 is treated as the mother, and the roles follow from the selected sim alone; the
    // spouse's gender is not read. The roles matter below, because the last name comes from the
    // father and the dynasty from the mother.
    bool const isMother = character->GetGender() == 0;
    cl_Sim* mother = isMother ? sim : spouse;
    cl_Sim* father = isMother ? spouse : sim;
    cl_Sim* child =
        cl_Sim::Create(world, BuildingObject(home), 8, -1, static_cast<en_ProfessionType>(0), 6);
    if (!child) continue;
    child->SetFirstName(kernel::cl_UnicodeString("ConsoleChild"));
    child->SetLastName(father->GetLastName());
    child->SetParents(father, mother);
    // The training ground where the home has one, else its door: never a locator it lacks.
    playcore::cl_Position* place = BuildingLocator(home, "Training1");
    child->BeamMeUp(place ? place : exit, true);
    // Joining the family, the newborn setup, the child state and the child behaviour all hang on
    // the mother's dynasty. If she has none, the child still exists with its name, parents and
    // place, but none of these steps run.
    if (cl_Dynasty* dynasty = mother->GetDynasty()) {
      dynasty->AddToFamily(child);
      child->DoNewBornStuff();
      child->SetState(STATE_CHILD, true);
      child->SetBehavior("Childness");
    }
  }
  return true;
}

// Needs both a state name and a number; if either is missing it returns false without a message.
// Any number other than 0 switches the state on, so 1 and -1 do the same.
bool cl_OrvelConsole::State(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("state")) return false;
  kernel::cl_String name;
  int value = 0;
  if (!args.GetValueString("0", name) || !args.GetValueInt("1", value)) return false;
  char const* stateName = name.GetBuffer() ? name.GetBuffer() : "";
  uint64_t const mask = cl_OrvelObject::FindState(stateName);
  services::cl_LogSystem& log = Log();
  // No state of that name: no bit, or every bit.
  if (mask == 0 || mask == ~uint64_t{0}) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "State %s not found", stateName);
    return false;
  }
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  for (cl_OrvelObject* object : OfClass<cl_OrvelObject>(targets)) {
    log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "%s: set %s to %s", NameOf(object),
                   stateName, value != 0 ? "true" : "false");
    object->SetState(mask, value != 0);
  }
  return true;
}

// Serves two commands. Without a first argument it lists the impacts of the selected objects, or
// of their dynasties; with one it adds an impact and also needs a value and a time. An empty
// selection is no error here: the loop has nothing to do and the result is true.
bool cl_OrvelConsole::Impact(kernel::cl_CoreNode const& args, bool dynasty) {
  char const* command = dynasty ? "dynimpact" : "impact";
  services::cl_LogSystem& log = Log();
  int impactID = -1;
  bool adding = false;
  kernel::cl_String name;
  if (args.GetValueString("0", name)) {
    impactID = playcore::lookup::impact::Name2ID(name.GetBuffer() ? name.GetBuffer() : "");
    // A first argument that is no known impact name gets a second chance as a number. If that
    // fails too the command stops, so a mistyped name is not mistaken for a request to list.
    if (impactID == -1 && !args.GetValueInt("0", impactID)) return false;
    adding = true;
  } else if (args.GetValueInt("0", impactID)) {
    // A number typed as the impact is read as one, not as a name.
    adding = true;
  }
  float value = 0.0f;
  float timer = 0.0f;
  cl_Dynasty* target = nullptr;
  if (adding) {
    if (!args.GetValueFloat("1", value) || !args.GetValueFloat("2", timer)) return false;
    // Sits inside the adding branch, so listing is not held to single player.
    if (!SinglePlayerOnly(command)) return false;
    int targetID = -1;
    // Only the dynasty form reads a fourth argument. It names a second dynasty, and the impact
    // then goes to the relation between the two instead of to the selected object's dynasty. Being
    // read only while adding, it leaves target null for a listing.
    if (dynasty) args.GetValueInt("3", targetID);
    if (targetID != -1) {
      target = yarvo::DynamicCast<cl_Dynasty>(m_pWorld->GetObjectByID(targetID));
      if (!target) {
        log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "invalid target dynasty %d",
                       targetID);
        return false;
      }
    }
  }

  // A relation's entries go through its dynasty, which keeps the timed ones counted down.
  struct st_Holder {
    i_GLImpactHolder const* m_pHolder;
    char const* m_Name;
    i_GLImpactHolder* m_pOwn = nullptr;  // an object's or a dynasty's own entries
    cl_Dynasty* m_pDynasty = nullptr;    // else the dynasty holding the relation
    int m_Towards = 0;                   // and whom it is about
  };
  t_Targets targets;
  GetTargetObjects(args, nullptr, targets);
  for (cl_OrvelObject* object : OfClass<cl_OrvelObject>(targets)) {
    std::vector<st_Holder> holders;
    if (!dynasty) {
      holders.push_back({&object->GetImpactHolder(), NameOf(object), &object->GetImpactHolder()});
    } else {
      cl_Dynasty* own = object->GetDynasty();
      // An object without a dynasty has nothing to offer this form, and a dynasty has no relation
      // with itself to change.
      if (!own || own == target) continue;
      if (!target) {
        holders.push_back({&own->GetImpactHolder(), NameOf(own), &own->GetImpactHolder()});
      } else {
        // A relation is kept once on each side, so both directions are collected. With own as 5
        // and target as 9, the first entry is 5's view of 9 and the second 9's view of 5. A side
        // without a record is left out, and the other still gets its impact.
        if (t_DiplomaticInfo* towards = own->FindDiplomacy(target->GetID()))
          holders.push_back({&towards->GetImpacts(), NameOf(own), nullptr, own, target->GetID()});
        if (t_DiplomaticInfo* back = target->FindDiplomacy(own->GetID()))
          holders.push_back({&back->GetImpacts(), NameOf(own), nullptr, target, own->GetID()});
      }
    }
    for (st_Holder const& holder : holders) {
      if (adding) {
        // The time is typed in minutes and multiplied by 60 for the impact, so 2.5 is passed as
        // 150. The listing below divides by 60 to show minutes again.
        cl_GImpact const impact(static_cast<uint32_t>(impactID), value, timer * 60.0f);
        if (holder.m_pOwn)
          holder.m_pOwn->AddImpact(impact);
        else
          holder.m_pDynasty->AddDiplomacyImpact(holder.m_Towards, impact);
        continue;
      }
      log.LogMessage(kChannel, "Impact's for %s", holder.m_Name);
      for (cl_GImpact const& impact : holder.m_pHolder->GetImpactVector()) {
        char const* impactName =
            playcore::lookup::impact::ID2Name(static_cast<int>(impact.GetID()));
        // A negative duration is shown as 0.00 instead of as a negative time.
        float const minutes = std::max(impact.GetDuration(), 0.0f) / 60.0f;
        log.LogMessage(kChannel, "%s Value:%.2f Time:%.2f DependID: %i",
                       impactName ? impactName : "", static_cast<double>(impact.GetValue()),
                       static_cast<double>(minutes), impact.GetSource());
      }
    }
  }
  return true;
}

// Does one of three things. With nothing selected it prints the known penalties and fails; with a
// selection but no recognised penalty it lists what the selected sims already have; with a
// recognised one it adds that penalty. A mistyped name therefore leads to the listing, not to an
// error.
bool cl_OrvelConsole::Penalty(kernel::cl_CoreNode const& args) {
  services::cl_LogSystem& log = Log();
  t_Targets targets;
  GetTargetObjects(args, nullptr, targets);
  if (targets.empty()) {
    ErrorLine("Error - no object specified");
    ErrorLine("Known penalty are:");
    for (int type = PENALTY_PRISON; type < PENALTY_LAST; ++type) {
      std::string const known = PenaltyName(type);
      if (!known.empty())
        log.LogMessage(kChannel, services::EN_LOG_MESSAGE_ERROR, "%d) %s", type, known.c_str());
    }
    return false;
  }

  int type = -1;
  if (!args.GetValueInt("0", type) || type == -1) {
    // Set back to -1 because the search below runs only while type is -1, whatever the failed read
    // left in it.
    type = -1;
    kernel::cl_String name;
    if (args.GetValueString("0", name)) {
      std::string const wanted = kernel::UpperAscii(name.GetBuffer() ? name.GetBuffer() : "");
      // The typed text is put in capitals and may be just a part of the label. The search goes
      // upwards and stops at the first hit, so if a text fits kinds 2 and 4, kind 2 is taken.
      for (int kind = PENALTY_PRISON; kind < PENALTY_LAST && type == -1; ++kind) {
        char const* label = cl_OrvelWorld::en_Penalty2Label(static_cast<en_PenaltyType>(kind));
        if (label && std::string(label).find(wanted) != std::string::npos) type = kind;
      }
    }
  }

  std::vector<cl_Sim*> const sims = OfClass<cl_Sim>(targets);
  if (type == -1) {
    cl_OrvelWorld::t_OrvelObjectList* towns =
        m_pWorld->GetOrvelObjectsExact(static_cast<int>(cl_Settlement::m_cs));
    if (!towns) return false;
    for (cl_Sim* sim : sims) {
      // Penalties are stored with the towns, not with the sims, so each sim is looked for in every
      // settlement by comparing offender IDs. A sim may turn up in several towns, and several
      // times in one.
      for (cl_OrvelObject* object : *towns) {
        auto* town = yarvo::DynamicCast<cl_Settlement>(object);
        // Looked up, not made: a look must not add the town a node.
        kernel::cl_CoreNode* node = town ? town->PenaltyGetNode(false) : nullptr;
        for (int i = 0; node && i < node->GetChildCnt(); ++i) {
          auto* penalty = yarvo::DynamicCast<cl_Penalty>(node->GetChildAt(i));
          if (!penalty || penalty->GetOffenderID() != sim->GetID()) continue;
          char const* label = cl_OrvelWorld::en_Penalty2Label(penalty->GetType());
          log.LogMessage(kChannel, "Penalty for %s in %s : %s (%s)", NameOf(sim), NameOf(town),
                         label ? label : "", penalty->IsWanted() ? "gesucht" : "-");
        }
      }
    }
    return true;
  }

  // Placed after the listing has returned, so that only adding a penalty is bound to single
  // player.
  if (!SinglePlayerOnly("penalty")) return false;
  // The value used when no second argument is given; it is passed on to PenaltyAdd for each sim.
  int value = 8;
  args.GetValueInt("1", value);
  for (cl_Sim* sim : sims) {
    cl_Settlement* town = sim->GetSettlement();
    // The penalty is added in the sim's own settlement; a sim without one is skipped before
    // anything is logged.
    if (!town) continue;
    log.LogMessage(kChannel, "add %s (%d) to %s", PenaltyName(type).c_str(), value, NameOf(sim));
    town->PenaltyAdd(sim, static_cast<en_PenaltyType>(type), value);
  }
  return true;
}

bool cl_OrvelConsole::Behavior(kernel::cl_CoreNode const& args) {
  kernel::cl_String name;
  bool const set = args.GetValueString("0", name);
  if (set && !SinglePlayerOnly("behavior")) return false;
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  // This points into name's own buffer, so name must stay alive and unchanged until the loop is
  // done.
  char const* behavior = name.GetBuffer() ? name.GetBuffer() : "";
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    if (set) {
      // Both are set, so that the standard and the current behaviour, which the printout shows
      // separately, start out the same.
      sim->SetStandardBehavior(behavior);
      sim->SetBehavior(behavior);
    } else {
      Log().LogMessage(kChannel, "*** %s ***", NameOf(sim));
      char const* standard = sim->GetStandardBehavior();
      Log().LogMessage(kChannel, "Standard:%s    Current:%s", standard ? standard : "",
                       sim->GetBehavior());
    }
  }
  return true;
}

bool cl_OrvelConsole::AddMemoryEvent(kernel::cl_CoreNode const& args) {
  if (!SinglePlayerOnly("evadd")) return false;
  services::cl_LogSystem& log = Log();
  int type = 7;
  if (!args.GetValueInt("0", type)) {
    log.LogMessage(kChannel, "Invalid argument #1: using default MemoryEventID 7.");
    type = 7;
  }
  t_Targets targets;
  if (!TargetsOrError(*this, args, nullptr, "Error - no object specified", targets)) return false;
  // front() needs a list that is not empty, so this line has to stay behind the target check. Only
  // the very first target counts: if it is a building, firstSim is null even when sims follow it.
  auto* firstSim = yarvo::DynamicCast<cl_Sim>(targets.front());
  int id = -1;
  cl_Sim* actor =
      args.GetValueInt("1", id) ? yarvo::DynamicCast<cl_Sim>(m_pWorld->GetObjectByID(id)) : nullptr;
  if (!actor) {
    if (!firstSim) {
      log.LogMessage(kChannel,
                     "Operation failed - arguments: must be <EventType> <ActorId> "
                     "<VictimId>");
      return false;
    }
    actor = firstSim;
    log.LogMessage(kChannel, "Invalid argument #2: using first selected object %s.", NameOf(actor));
  }
  id = -1;
  // Unlike the actor, the victim may be any game object, not just a sim.
  cl_OrvelObject* victim = args.GetValueInt("2", id) ? m_pWorld->GetOrvelObjectByID(id) : nullptr;
  if (!victim) {
    if (!firstSim) {
      log.LogMessage(kChannel,
                     "Operation failed - arguments: must be <EventType> <VictimId> "
                     "<VictimId>");
      return false;
    }
    victim = firstSim;
    log.LogMessage(kChannel, "Invalid argument #3: using first selected object %s.",
                   NameOf(victim));
  }
  log.LogMessage(kChannel, "Adding evidence, evidencetype=%d actor=%s victim=%s", type,
                 NameOf(actor), NameOf(victim));
  for (cl_Sim* sim : OfClass<cl_Sim>(targets)) {
    // Each selected sim gets an event object of its own, but within one pass the same object is
    // handed to up to three memories: the world's, the sim's and the victim's. A later change to
    // it would show wherever it is shared.
    cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
    // An event of a type without its row would be remembered without its meaning.
    if (!event->Init(type, actor->GetID(), victim->GetID(), victim->GetDynastyId(),
                     m_pWorld->GetTime().GetTotal()))
      continue;
    // Filled in before the event is handed out, so that each memory receives it with its location
    // already set.
    event->m_LocationName = kernel::cl_UnicodeString("@Lunknown");
    for (cl_SimMemory* memory : {m_pWorld->GetMemory(), sim->GetMemory(), victim->GetMemory()}) {
      if (memory) memory->AddMemoryEvent(event, -1, 0);
    }
  }
  return true;
}

}  // namespace yarvo::orvelgameobjects
