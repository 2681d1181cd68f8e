// A sim's voice and face: the comments of the local player's sims, the emotes that go with
// spoken texts and scripts, the idle face movements near the camera, the impact icons over the
// head and the level-up notice. Apart from the level-up's maximum hit points all of it is
// presentation: it draws from cl_LocalRand and never from the world's generator.
#include <cstdio>
#include <string>
#include <string_view>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/SoundEngine.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharRenderModel.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Terrain.h"
#include "playcore/Command.h"
#include "playcore/Game.h"
#include "services/Log.h"
#include "services/Random.h"
#include "shellkit/LuaScript.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char const* kEmoteScript = "Library\\Emotes.lua";
constexpr float kEmoteFade = 0.2f;
constexpr int kCommentChannel = 2;
// Compared with a strict less-than, so a sim of 16 already speaks with an adult voice.
constexpr int kChildAge = 16;
// Favour bands of an order's comment.
constexpr int kBadFavorBelow = 33;
// Both limits are exclusive: a favour of 32 is bad, 33 to 65 is normal, and 66 or more is good.
constexpr int kNormalFavorBelow = 66;
// Idle face movements.
constexpr float kBlinkStep = 0.4f;
// Larger than kBlinkStep on purpose of the timer: taking it off leaves the timer below zero, which
// lengthens the wait after a successful draw.
constexpr float kBlinkAfterMove = 0.6f;
// Compared with a squared distance, so no root is needed; it stands for 1000 units between camera
// and sim.
constexpr float kNearCameraSquared = 1000000.0f;
// The impact icons float this high over the sim.
constexpr float kIconHeight = 200.0f;

// A draw in [a, b) from the presentation generator.
int Draw(int a, int b) { return a == b ? a : a + services::cl_LocalRand::Rand() % (b - a); }

int LocalRand() { return services::cl_LocalRand::Rand(); }

// Particle files come from data: a name stays below "particles/".
bool IsParticleName(char const* name) {
  // The null and empty tests must come first, because a string_view must not be built from a null
  // pointer. Subfolders pass, so "fire/small.nif" is accepted, while "../small.nif", "/small.nif"
  // and a name with a colon are refused.
  if (!name || !*name || name[0] == '/' || name[0] == '\\' ||
      std::string_view(name).find("..") != std::string_view::npos ||
      std::string_view(name).find(':') != std::string_view::npos) {
    return false;
  }
  return true;
}

// The comment is a command for the game's modules: the sound player takes channel and file.
void PlayComment(std::string const& path) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game", false))
           : nullptr;
  // Without a core or a game node the comment is dropped silently; callers get no sign of it.
  if (!game) return;
  cl_SmartPointer<playcore::cl_Command> command = new playcore::cl_Command();
  command->SetValueInt("Channel", kCommentChannel);
  command->SetValueString("Filename", path.c_str());
  game->DispatchCommand(*command);
}

}  // namespace

// ---- spoken comments ----

void cl_Sim::PlayReceiveCommand(bool click, int kind) {
  // The file name is put together from left to right: voice folder, relation to the player, click
  // or order, group, favour band, variant. A click on a grown scholar of the player's dynasty with
  // male voice 2 can give "speech/M2/_SIM_COMMENTS_OWN_DYNASTY_CLICK_SCHOLAR_+4.ogg".
  cl_OrvelWorld* world = GetOrvelWorld();
  cl_CharacterSystem* character = m_CharacterSystem;
  if (!character || !world) return;
  cl_Dynasty* local = world->GetLocalPlayerDynasty();
  if (!local || GetDynastyId() != local->GetID()) return;
  // Member 0 is the one whose favour colours a worker's answer below. A dynasty without it stays
  // silent, even for clicks that never ask for favour.
  cl_Sim* head = local->GetMember(0);
  if (!head) return;

  bool const child = character->GetAge() < kChildAge;
  cl_CharacterModel* model = GetCharModel();
  // A sim without a model still keeps the same voice from call to call, because it comes from its
  // ID: 7 gives voice 1.
  int const voice = model ? model->GetDesc().m_VoiceID : GetID() % 3;
  std::string path = "speech/";
  if (character->GetGender() != 0) {
    path += child ? "B1" : "M" + std::to_string(voice);
  } else {
    path += child ? "G1" : "F" + std::to_string(voice);
  }
  path += "/_SIM_COMMENTS";
  path += IsDynastySim() ? "_OWN_DYNASTY" : "_WORKER";
  path += click ? "_CLICK" : "_ORDER";

  // These names carry their own variant number, so this branch adds no suffix and returns before
  // the general choice.
  if (kind == 2) {
    static constexpr char const* kShipClicks[] = {"_PATRON_+4", "_ARTISAN_+7", "_FIGHTER_+5",
                                                  "_RANDOM_+1", "_CART_+0",    "_CART_+1"};
    static constexpr char const* kShipOrders[] = {"_CART_+0", "_CART_+1", "_CART_+2", "_CART_+4",
                                                  "_CART_+5", "_CART_+6", "_CART_+7"};
    // The range is wider than the list so that some calls stay silent: a click draws 0 to 7 for
    // six names, an order 0 to 8 for seven. The two highest draws leave through the count test.
    int const i = Draw(0, click ? 8 : 9);
    char const* const* list = click ? kShipClicks : kShipOrders;
    int const count = click ? 6 : 7;
    if (i >= count) return;
    PlayComment(path + list[i] + ".ogg");
    return;
  }

  // An exclusive upper bound for the draw at the end: 6 means that variants 0 to 5 can be picked.
  // It has to match the sound files of the chosen group.
  int variants = 0;
  // The order of these tests is the priority. Kind 2 has already returned, so the other positive
  // kinds come here; a child never reaches the rare or class comments. The rare group takes one
  // draw in fifty, and half of the remaining clicks go to the random group.
  if (kind > 0) {
    path += "_CART";
    variants = click ? 6 : 8;
  } else if (child) {
    path += "_CHILD";
    variants = 10;
  } else if (Draw(0, 50) == 25) {
    path += "_EASTEREGG";
    variants = click ? 6 : 3;
  } else if (click && Draw(0, 2) == 1) {
    path += "_RANDOM";
    variants = 12;
  } else {
    // The count for the class groups; class 6 replaces it below, for dynasty sims too. A class
    // outside 1 to 6 adds no group name and keeps this count.
    variants = IsDynastySim() ? 5 : (click ? 10 : 8);
    switch (GetClass()) {
      case 1:
        path += "_PATRON";
        break;
      case 2:
        path += "_ARTISAN";
        break;
      case 3:
        path += "_SCHOLAR";
        break;
      case 4:
        path += "_FIGHTER";
        break;
      case 5:
        path += "_BONDMAN";
        break;
      case 6:
        path += "_WORKLESS";
        variants = click ? 8 : 3;
        break;
      default:
        break;
    }
  }
  // This also applies to the child and rare groups chosen above, so a worker's child can answer
  // with "_CHILD_BAD_FAVOR_+3". Dynasty sims and carts have no favour part.
  if (!click && kind <= 0 && !IsDynastySim()) {
    // Read without storing: the comment plays on one peer only and must leave the saved state
    // as every other peer has it.
    int const favor = character->PeekFavor(*head);
    path += favor < kBadFavorBelow      ? "_BAD_FAVOR"
            : favor < kNormalFavorBelow ? "_NORMAL_FAVOR"
                                        : "_GOOD_FAVOR";
  }
  path += "_+" + std::to_string(Draw(0, variants)) + ".ogg";
  PlayComment(path);
}

// ---- level-up ----

void cl_Sim::NotifyLevelUp(int level) {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return;
  // Must stay ahead of the test for the local player further down: the hit points belong to the
  // world, so they are set whoever owns the sim.
  SetupMaxHP();
  // -1 means that there is no local dynasty. Without the explicit test, a sim that also has
  // dynasty ID -1 would count as the player's own.
  int const local = world->GetLocalPlayerDynastyId();
  bool const ownPlayer = local != -1 && GetDynastyId() == local;
  cl_OrvelWorld::t_Argument const none{};
  if (IsDynastySim()) {
    cl_OrvelWorld::t_Arguments arguments = {GetID(), none, none, none, none};
    cl_OrvelWorld::ShowHudNewsMessage(this, this, nullptr, "production", -1.0f,
                                      "@L_WORKER_LEVEL_UP_DYNSIM_HEAD",
                                      "@L_WORKER_LEVEL_UP_DYNSIM_BODY", arguments);
  } else if (GetDynastyId() != -1 && IsPartyMember()) {
    kernel::cl_String label = "BERUFSGRAD_";
    // Only the owner's peer knows the level's label; the others show the plain one.
    if (ownPlayer) label += level;
    // The place where the sim works at the moment goes before its regular one; zero and negative
    // IDs count as no current place.
    int const workplace = m_CurrentWorkingPlaceID > 0 ? m_CurrentWorkingPlaceID : m_WorkingPlaceID;
    cl_OrvelWorld::t_Arguments arguments = {GetID(), workplace, label, none, none};
    cl_OrvelWorld::ShowHudNewsMessage(this, this, nullptr, "production", -1.0f,
                                      "@L_WORKER_LEVEL_UP_HEAD", "@L_WORKER_LEVEL_UP_BODY",
                                      arguments);
  }
  // What follows is for the owner's screen and speakers only. Party members get the particles,
  // dynasty sims the sound as well.
  if (!ownPlayer) return;
  RunParticleEffect("levelup.nif");
  if (!IsDynastySim()) return;
  // The game's sound system "\SoundSystem", else the engine itself.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* sounds =
      core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
           : nullptr;
  if (!sounds) sounds = drawcore::cl_SoundEngine::GetInstance();
  sounds->DoSingleShotSample("levelup/levelup.ogg", 1.0f, 1, "c2");
}

void cl_Sim::RunParticleEffect(char const* name) {
  cl_OrvelWorld* world = GetOrvelWorld();
  playcore::cl_SimObject* area = GetMoveArea();
  if (!world || !area) return;
  if (!IsParticleName(name)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "cl_Sim::RunParticleEffect : %s leaves the particles folder", name ? name : "");
    return;
  }
  // Stays null for an area that is neither room nor terrain, and then nothing is played.
  drawcore::i_Scene3D* scene = nullptr;
  if (auto* room = yarvo::DynamicCast<cl_Room>(area)) {
    scene = room->GetScene();
  } else if (auto* terrain = yarvo::DynamicCast<cl_Terrain>(area)) {
    scene = terrain->GetScene();
  }
  if (!scene) return;
  drawcore::i_Object3D* model = m_CharModel ? m_CharModel->GetObject3D() : nullptr;
  if (!model) return;
  drawcore::i_Object3D* head = model->FindChild("Game_Head");
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* camera =
      core ? yarvo::DynamicCast<drawcore::i_Camera3D>(core->FindNode("\\Renderer\\MainCam", false))
           : nullptr;
  // The effect is started only if the main camera is in the sim's own scene, so a level-up inside
  // a room shows nothing while the camera is in the terrain's scene.
  if (!camera || camera->GetScene() != scene || !head) return;
  std::string const file = std::string("particles/") + name;
  scene->StartParticle(file.c_str(), GetPosition(), 1.0f, 10.0f, 1, true);
}

// ---- emotes ----

void cl_Sim::StartEmote(kernel::cl_String const& name, float duration) {
  WakePhysics();
  // The old emote has to stop before the new values are set: StopEmote puts the time left back to
  // -1, which would turn a timed emote into an endless one.
  if (m_EmoteScript) StopEmote(kEmoteFade);
  m_EmoteTimeLeft = duration;
  // Each start counts as a script's emote at first. Callers that start one for a text set the flag
  // again after this call.
  m_TextEmote = false;
  m_EmoteScript = RunScriptScheduled(kEmoteScript, name, nullptr, nullptr,
                                     shellkit::i_Script::EN_SCHEDULE_RENDERFRAME);
}

void cl_Sim::StopEmote(float fadeTime) {
  // Reset even when no script runs, so that no old countdown is left for ProcessEmotes.
  m_EmoteTimeLeft = -1.0f;
  if (!m_EmoteScript) return;
  m_EmoteScript->Stop();
  m_EmoteScript = nullptr;
  m_TextEmote = false;
  // A negative fade time stops the script but leaves the face as it is.
  if (fadeTime >= 0.0f && m_CharModel) m_CharModel->FadeOutAllFacialExpressions(fadeTime, 1);
}

void cl_Sim::PlayTextEmotes(cl_OrvelTextObject* text) {
  if (!text) return;
  WakePhysics();
  m_TextObject = text;
  // ProcessEmotes raises the index before it uses it, so -1 makes the first emote number 0.
  m_TextEmoteIndex = -1;
  m_TextEmoteElapsed = 0.0f;
  std::vector<st_Emotions> const* emotes = text->GetEmotions();
  if (emotes && !emotes->empty()) {
    // The first emote starts with its time, in ProcessEmotes.
    m_NextTextEmoteTime = emotes->front().m_Time;
    return;
  }
  StartEmote("TALK", -1.0f);
  m_TextEmote = true;
  // -1 means that no further emote is due: "TALK" runs on until ProcessEmotes finds the text
  // object gone.
  m_NextTextEmoteTime = -1.0f;
}

bool cl_Sim::RunsTextEmote() const {
  // The answer is worked out from the text, the index and the running function, not from
  // m_TextEmote. A timed emote can't be the text's, since those start with -1.
  cl_OrvelTextObject* text = m_TextObject;
  // A text's emotes run without a time limit.
  if (!m_EmoteScript || !text || m_EmoteTimeLeft != -1.0f) return false;
  std::vector<st_Emotions> const* emotes = text->GetEmotions();
  std::size_t const count = emotes ? emotes->size() : 0;
  std::string name;
  if (m_TextEmoteIndex < 0) {
    // Before the text's first emote only a text without emotes runs one: "TALK".
    if (count > 0) return false;
    name = "TALK";
  } else if (static_cast<std::size_t>(m_TextEmoteIndex) < count) {
    kernel::cl_String const emote =
        (*emotes)[static_cast<std::size_t>(m_TextEmoteIndex)].m_Name.ToUtf8();
    name = emote.GetBuffer() ? emote.GetBuffer() : "";
  } else {
    // The text no longer lists the emote it started: that emote is the one running.
    return true;
  }
  // The script runs the function "<chunk>_<name>"; an emote of another name is a script's.
  std::string_view const function(
      m_EmoteScript->GetFunction().GetBuffer() ? m_EmoteScript->GetFunction().GetBuffer() : "");
  // The name must be the whole part after an underscore: for "LAUGH", a function ending in
  // "_LAUGH" matches and one ending in "_BIGLAUGH" does not. The size test comes first because the
  // index would otherwise wrap below zero.
  return function.size() > name.size() && function.ends_with(name) &&
         function[function.size() - name.size() - 1] == '_';
}

void cl_Sim::ProcessEmotes(float timeStep) {
  if (cl_OrvelTextObject* text = m_TextObject) {
    m_TextEmoteElapsed += timeStep;
    // With emotes at 0.5 and 2.0 seconds, the first starts once 0.5 is reached and sets the next
    // time to 2.0; the second sets it to -1. A call starts one emote at most, so after a long
    // frame the overdue ones follow in the next calls.
    if (m_NextTextEmoteTime != -1.0f && m_TextEmoteElapsed >= m_NextTextEmoteTime) {
      std::vector<st_Emotions> const* emotes = text->GetEmotions();
      ++m_TextEmoteIndex;
      std::size_t const index = static_cast<std::size_t>(m_TextEmoteIndex);
      m_NextTextEmoteTime =
          emotes && index + 1 < emotes->size() ? (*emotes)[index + 1].m_Time : -1.0f;
      if (emotes && index < emotes->size()) {
        StartEmote((*emotes)[index].m_Name.ToUtf8(), -1.0f);
        m_TextEmote = true;
      }
    }
  } else if (m_EmoteScript && m_TextEmote) {
    // The text has ended: its emote stops and the basic expression returns.
    StopEmote(kEmoteFade);
    // This runs once for each ended text, because StopEmote has just cleared both the script and
    // the flag that lead here.
    if (m_CharModel) {
      char const* basic = GetValueString("BasicFE_Name");
      if (basic && *basic) {
        float weight = 1.0f;
        float fadeLength = 0.3f;
        GetValueFloat("BasicFE_Weight", weight);
        GetValueFloat("BasicFE_FadeLength", fadeLength);
        m_CharModel->FadeOutAllFacialExpressions(fadeLength, 0);
        // A basic expression called "none", in any case of letters, only fades the old one out and
        // sets nothing in its place.
        if (!kernel::EqualsNoCase(basic, "none")) {
          m_CharModel->SetFacialExpression(basic, weight, EN_EXPRESSION_FADE_TO, fadeLength, 0);
        }
      }
    }
    m_TextEmoteIndex = -1;
  }
  if (m_EmoteTimeLeft != -1.0f) {
    // Time is taken off only if enough is left, so the countdown stops at zero and can't land on
    // -1, which would mean no limit.
    if (m_EmoteTimeLeft >= timeStep) {
      m_EmoteTimeLeft -= timeStep;
    } else {
      StopEmote(kEmoteFade);
    }
  }
}

// ---- idle face and impact icons ----

bool cl_Sim::SetupRenderData(float time, float timeStep) {
  cl_CharRenderModel* render = m_CharModel ? m_CharModel->GetRenderModel() : nullptr;
  if (render) {
    m_BlinkTimer += timeStep;
    if (m_BlinkTimer > kBlinkStep) {
      // One check in four goes on to a movement; the others only wait for the next step.
      if (LocalRand() % 4 == 0) {
        cl_OrvelWorld* world = GetOrvelWorld();
        drawcore::i_Camera3D* camera = world ? world->GetMainCamera() : nullptr;
        services::cl_Vector3 eye;
        if (camera) camera->GetWorldPosition(eye);
        if (camera && (eye - GetPosition()).ScalarSquared() < kNearCameraSquared) {
          // One draw decides twice: 7 is no multiple of 3 and moves the eyes, while 9 gives a
          // smile and 6 a sad face.
          int const r = LocalRand();
          if (r % 3 != 0) {
            // The lids take 0.3 to 0.75 seconds, the glance set below 2.0 to 3.8, so the eyes stay
            // turned after the lids have opened.
            m_CharModel->SetFacialExpression(
                "eyelids_down", 1.0f, EN_EXPRESSION_FADE_RISE_HOLD_FALL,
                0.3f + 0.05f * static_cast<float>(LocalRand() % 10), 1);
            char const* look = "eyes_down";
            float weight = 0.5f;
            if (LocalRand() % 4 != 0) {
              look = LocalRand() % 2 == 1 ? "eyes_left" : "eyes_right";
              weight = 0.75f;
            }
            m_CharModel->SetFacialExpression(look, weight, EN_EXPRESSION_FADE_RISE_HOLD_FALL,
                                             2.0f + 0.2f * static_cast<float>(LocalRand() % 10), 1);
          } else {
            char const* mood = r % 2 == 1 ? "smile" : "sad";
            // A mood is added only if none is fading and this one has no weight yet, so an
            // expression already showing isn't restarted.
            if (!m_CharModel->GetIsMoodFading() &&
                m_CharModel->GetExpressionFinalWeight(mood) == 0.0f) {
              m_CharModel->SetFacialExpression(mood, r % 2 == 1 ? 0.3f : 0.4f,
                                               EN_EXPRESSION_FADE_RISE_HOLD_FALL, 2.0f, 0);
            }
          }
        }
        // Applies even if the camera was too far away. A timer of 0.45 drops to -0.15 and needs
        // another 0.55 seconds to pass the step again.
        m_BlinkTimer -= kBlinkAfterMove;
      } else {
        // Subtracting instead of setting to zero keeps the remainder, so the checks hold their
        // pace at uneven frame times.
        m_BlinkTimer -= kBlinkStep;
      }
    }
    if (cl_ImpactEffectMgr* icons = GetImpactEffectMgr()) {
      if (!icons->IsShown()) icons->Show();
      if (drawcore::i_Object3D* object = render->GetObject3D()) {
        if (m_CharModel->GetInTerrain()) {
          icons->SetViewStats(100.0f, 0.5f);
        } else {
          icons->SetViewStats(50.0f, 0.25f);
        }
        // Over the head: y is the height.
        services::cl_Vector3 anchor = GetPosition();
        anchor.y += kIconHeight;
        icons->UpdateObjects(object->GetScene(), anchor, 0.0f);
      }
    }
  } else if (cl_ImpactEffectMgr* icons = GetImpactEffectMgr(); icons && icons->IsShown()) {
    // Without a render model there is nothing to float over, so icons still shown are taken away;
    // they return with the model.
    icons->Hide();
  }
  return cl_MovingSimObject::SetupRenderData(time, timeStep);
}

}  // namespace yarvo::orvelgameobjects
