#include "orvelgameobjects/Cutscene.h"

#include <algorithm>
#include <cstdio>

#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/AliasDataHolder.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Cutscene, cl_OrvelObject, 7)

namespace {
// The script file's name ("folder\name.lua") is cut to this many characters.
constexpr int kMaxScriptFile = 128;
}  // namespace

cl_Cutscene::cl_Cutscene() = default;
cl_Cutscene::~cl_Cutscene() = default;

bool cl_Cutscene::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (!cl_OrvelObject::Init(world, properties)) return false;
  kernel::cl_String folder, file;
  if (properties && properties->GetValueString("Dir", folder) && properties->GetValueString("File", file)) {
    char script[kMaxScriptFile + 1] = {};
    std::snprintf(script, sizeof script, "%s\\%s.lua", folder.GetBuffer() ? folder.GetBuffer() : "",
                  file.GetBuffer() ? file.GetBuffer() : "");
    m_Folder = folder;
    SetName(file.GetBuffer() ? file.GetBuffer() : "");
    m_ScriptFile = script;
  }
  return true;
}

void cl_Cutscene::AddAlias(char const* name, kernel::cl_Serializeable* object) {
  if (playcore::cl_AliasDataHolder* holder = GetAliasDataHolder()) holder->AddAlias(name, object, false);
}

kernel::cl_Serializeable* cl_Cutscene::GetAlias(char const* name) {
  playcore::cl_AliasDataHolder* holder = GetAliasDataHolder();
  return holder ? holder->GetAlias(name) : nullptr;
}

bool cl_Cutscene::AddSim(cl_Sim* sim) {
  if (!sim || sim->GetCutscene() == this) return false;
  if (cl_Cutscene* other = sim->GetCutscene()) {
    auto& theirs = other->m_Participants;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), sim->GetID()), theirs.end());
    sim->SetCutscene(nullptr);
  }
  sim->SetCutscene(this);
  m_Participants.push_back(sim->GetID());
  return true;
}

bool cl_Cutscene::RemoveSim(cl_Sim* sim) {
  if (!sim || sim->GetCutscene() != this) return false;
  // The last participant takes the place of the one who leaves.
  auto found = std::find(m_Participants.begin(), m_Participants.end(), sim->GetID());
  if (found != m_Participants.end()) {
    *found = m_Participants.back();
    m_Participants.pop_back();
  }
  sim->SetCutscene(nullptr);
  return true;
}

bool cl_Cutscene::CallScheduled(kernel::cl_String const& /*name*/) { return false; }

}  // namespace yarvo::orvelgameobjects
