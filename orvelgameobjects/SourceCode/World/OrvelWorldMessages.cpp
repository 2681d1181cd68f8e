// The world root's messages to the HUD: game logic and scripts never talk to the HUD directly.
// Each operation makes the texts of its labels, decides whether the local player may see the
// message at all, packs it into a HUD event and hands the event to the HUD module. Without a HUD
// the event is dropped and the operation still succeeds.
#include <string_view>

#include "KindOfName.h"
#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/HUDEvents.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"
#include "playcore/Measure.h"
#include "playcore/SoundGameModule.h"
#include "playcore/TextSystem.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

using t_Type = cl_HUDGameEvent::en_Type;

// "Mode" of an overhead symbol event: show one, remove one by number, remove an object's.
constexpr int kSymbolShow = 0;
// RemoveOverheadSymbol sends this with the symbol's number in m_ObjectID, the number
// ShowOverheadSymbol returned.
constexpr int kSymbolRemove = 1;
// Sent with the game object's id in the "ObjectID" value instead, so the caller needs no symbol
// number.
constexpr int kSymbolRemoveByObject = 2;
// "Mode" of a dialog event: show a line, remove a speaker's lines, remove a receiver's.
constexpr int kDialogShow = 0;
// Sent with m_pSpeaker set and a null receiver.
constexpr int kDialogRemoveBySpeaker = 1;
// Sent with m_pEventReceiver set and a null speaker.
constexpr int kDialogRemoveByReceiver = 2;
// Game hours to seconds on screen, and back.
constexpr float kSecondsPerHour = 60.0f;
// One sixtieth, the inverse of kSecondsPerHour, so the two must change together.
// ShowHudNewsMessageScript takes hours, so a time worked out in seconds passes through here first:
// 12 seconds become about 0.2 hours, which the news operation turns back into about 12 seconds.
constexpr float kHoursPerSecond = 0.016666668f;
// Seconds a dialog line stays in a multiplayer game, where every peer must wait alike.
constexpr float kMultiplayerDialogTime = 5.0f;
// CalcDialogFadeoutTime uses this in two ways: as the whole wait when there is no usable sample,
// and as extra time on top of a sample that has a length.
constexpr float kMultiplayerInteractiveTime = 10.0f;
// Seconds added to a speech sample, so the line stays a little after it was spoken.
constexpr float kAfterSample = 2.0f;
// Header of the news item that stands in for a dialog line when the addressed sim is out of view.
constexpr char const* kDialogToNewsHeader =
    "@L_INTERFACE_DIALOG_TO_NEWS_HEADER_+0@TIhr wurdet angesprochen";
constexpr char const* kDialogToNewsClass = "politics";

services::cl_LogSystem& OrvelWorldMessagesLog() { return *services::cl_LogSystem::GetInstance(); }

// Looks the node up on each call and keeps no pointer. The result is null when there is no core
// yet or the node is not a cl_OrvelWorld; the operations that show a text test for this before
// anything else.
cl_OrvelWorld* World() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
}

// The quest message always uses this lookup, the dialog only when no HUD module can name its game.
// A null game costs the camera check and the speech sample, not the message.
playcore::i_Game* OrvelWorldMessagesGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

// The text of a label with its arguments; a spoken text gets its speech sample for the speaker.
// Null for a null label or when the text system makes nothing.
cl_SmartPointer<playcore::i_TextObject> MakeText(char const* label,
                                                 cl_OrvelWorld::t_Arguments& arguments,
                                                 cl_OrvelObject* speaker, bool withSound = true) {
  if (!label) return nullptr;
  cl_SmartPointer<playcore::i_TextObject> text =
      playcore::cl_TextSystem::GetInstance()->MakeText(label, nullptr, arguments);
  // The speaker may be null, as it is for news, quick messages and symbols. Callers turn the sound
  // off for a text they make only to measure it.
  if (text && withSound) cl_OrvelTextParser::ParseSoundLabel(text, speaker);
  return text;
}

// The dynasty an object stands for: itself, its own, or the one it serves.
cl_Dynasty* DynastyOf(cl_OrvelObject* object) {
  // The object must not be null. The order matters: a dynasty of its own wins over the one it
  // serves, and the result is null when it has neither.
  if (cl_Dynasty* dynasty = AsDynasty(object)) return dynasty;
  if (cl_Dynasty* own = object->GetDynasty()) return own;
  return object->GetServantDynasty();
}

bool IsLocalPlayers(cl_Dynasty const* dynasty) {
  // The world comes from the dynasty's own object, not from World(). A dynasty without an object
  // or outside a cl_OrvelWorld therefore counts as not the local player's.
  cl_OrvelObject const* object = DynastyObject(dynasty);
  auto* world = object ? yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld()) : nullptr;
  return world && object->GetID() == world->GetLocalPlayerDynastyId();
}

// Whether the sim stands where the camera does not look. A sim that plays in a cutscene is seen
// exactly while the camera shows that cutscene; any other sim where the camera shows a room that
// is not the sim's, or the terrain while the sim is inside a building.
bool IsOutOfView(cl_OrvelObject& sim, cl_OrvelCameraCtrl& camera) {
  // The cutscene test comes first and settles the matter, so the areas are not compared for a sim
  // in a cutscene. It is out of view even in the camera's current room if the camera shows another
  // cutscene or none.
  if (cl_Cutscene* cutscene = SimCutscene(AsSim(&sim))) return cutscene != camera.GetCutscene();
  return sim.GetMoveAreaID() != camera.GetCurrentAreaID();
}

// The length of a speech sample in seconds from the sample data, the same on every peer and
// without a sound device; -1.0 when the sample data does not know it.
float SampleSeconds(playcore::cl_SoundGameModule& sound, kernel::cl_String const& sample) {
  // The name only keys the sample data, yet it still names a file of the sample folder.
  if (!kernel::IsConfinedPath(
          std::string_view(sample.GetBuffer(), static_cast<std::size_t>(sample.GetLength())))) {
    OrvelWorldMessagesLog().LogWarning(
        "@sound #W Calcfadeouttime : sample '%s' leaves the sample folder", sample.GetBuffer());
    return -1.0f;
  }
  // The length is in milliseconds: 2500 gives 2.5 seconds. A length of 0 gives 0.0, which counts
  // as known; only a negative one turns into the -1.0 that callers test for.
  int const length = sound.GetSampleLength(sample.GetBuffer(), true);
  return length < 0 ? -1.0f : static_cast<float>(length) * 0.001f;
}

cl_OrvelWorld::t_Arguments Five(cl_OrvelWorld::t_Argument const& p1,
                                cl_OrvelWorld::t_Argument const& p2,
                                cl_OrvelWorld::t_Argument const& p3,
                                cl_OrvelWorld::t_Argument const& p4,
                                cl_OrvelWorld::t_Argument const& p5) {
  // All five go into the list in parameter order, used or not. The forms with p1 to p5 are built
  // on this and then call the form that takes a list.
  return {p1, p2, p3, p4, p5};
}

// A quick or system message: the text of the label as the event's object.
bool ShowTextMessage(t_Type type, cl_OrvelObject* object, char const* label,
                     cl_OrvelWorld::t_Arguments& arguments) {
  // Both tests run before the text is made, so a message meant for another player costs no text. A
  // null object passes as a message for everybody.
  if (!World() || !cl_OrvelWorld::IsPlayerMessage(object, nullptr)) return false;
  cl_HUDGameEvent event(type);
  // The smart pointer MakeText returns lives only until the end of this statement. The event has
  // to take the text here; a raw pointer stored in a variable first would outlive its owner.
  event.m_spObject = MakeText(label, arguments, nullptr).Get();
  event.SendToHud();
  return true;
}

// The fields the news, quest and message-box events share.
void FillNews(cl_HUDNewsEvent& event, playcore::cl_MeasureSimObject* receiver,
              kernel::cl_CoreNode* subject, char const* panelParameter, bool waitForAnswer,
              uint32_t answerID, char const* headerLabel, char const* bodyLabel,
              cl_OrvelWorld::t_Arguments& arguments) {
  // The receiver goes into the event as given and may be null, as it is for a plain message box.
  event.m_pEventReceiver = receiver;
  event.m_spSubject = subject;
  // Either text may come out null, for a null label or when the text system makes nothing. The
  // event is filled all the same, so later code must test the texts before using them.
  event.m_spHeaderText = MakeText(headerLabel, arguments, nullptr);
  event.m_spBodyText = MakeText(bodyLabel, arguments, nullptr);
  // A null parameter leaves m_String2 as the event was constructed.
  if (panelParameter) event.m_String2 = panelParameter;
  event.m_bWaitForAnswer = waitForAnswer;
  event.m_AnswerID = answerID;
}

// Tells the HUD to take down the dialogs of a speaker or of a receiver; false without a HUD.
bool RemoveDialogs(cl_OrvelObject* speaker, playcore::cl_MeasureSimObject* receiver, int mode) {
  cl_HUDNewsEvent event(cl_HUDGameEvent::EN_TYPE_DIALOG);
  event.m_pSpeaker = speaker;
  event.m_pEventReceiver = receiver;
  event.SetValueInt("Mode", mode);
  // Unlike most of the show operations, this passes on whether a HUD took the event.
  return event.SendToHud();
}

}  // namespace

bool cl_OrvelWorld::IsPlayerMessage(cl_OrvelObject* object, playcore::cl_Measure* measure) {
  // A quest stands for the sim of its actor, and the dynasty test below is made on that sim.
  if (auto* quest = yarvo::DynamicCast<cl_QuestObject>(object))
    object = SimObject(quest->GetActor());
  // The measure can only widen the answer: if the local player's dynasty owns it, the message is
  // the player's whatever the object is. Otherwise the object decides.
  if (measure) {
    auto* owner = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(measure->GetOwner()));
    if (owner && IsLocalPlayers(DynastyOf(owner))) return true;
  }
  // No object means the message is addressed to nobody in particular, so everyone sees it. This
  // also holds for a quest whose actor has no sim.
  if (!object) return true;
  return IsLocalPlayers(DynastyOf(object));
}

bool cl_OrvelWorld::ShowHudNewsMessageScript(playcore::cl_MeasureSimObject* receiver,
                                             cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                             char const* panelParameter, bool waitForAnswer,
                                             char const* messageClass, float displayTime,
                                             uint32_t answerID, char const* headerLabel,
                                             char const* bodyLabel, t_Arguments& arguments) {
  // A false result means the message was refused here, by a missing world or by the tests below. A
  // missing HUD does not show in the result.
  if (!World()) return false;
  // What a servant does is its master's business, not news.
  if (object && (object->GetServantDynasty() || !IsPlayerMessage(object, nullptr))) return false;
  cl_HUDNewsEvent event(cl_HUDGameEvent::EN_TYPE_NEWS);
  FillNews(event, receiver, subject, panelParameter, waitForAnswer, answerID, headerLabel,
           bodyLabel, arguments);
  if (messageClass) event.m_String1 = messageClass;
  // Only a positive time is converted: half a game hour becomes 30 seconds. Zero and negative
  // values reach the HUD unchanged, since they are not durations to scale.
  event.m_fDisplayTime = displayTime > 0.0f ? displayTime * kSecondsPerHour : displayTime;
  event.SendToHud();
  return true;
}

bool cl_OrvelWorld::ShowHudNewsMessage(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                       char const* panelParameter, char const* messageClass,
                                       float displayTime, char const* headerLabel,
                                       char const* bodyLabel, t_Arguments& arguments) {
  // The object serves as event receiver as well, and no answer is expected.
  return ShowHudNewsMessageScript(object, object, subject, panelParameter, false, messageClass,
                                  displayTime, cl_HUDNewsEvent::kNoAnswer, headerLabel, bodyLabel,
                                  arguments);
}

bool cl_OrvelWorld::ShowHudNewsMessage(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                       char const* panelParameter, char const* messageClass,
                                       float displayTime, char const* headerLabel,
                                       char const* bodyLabel, t_Argument const& p1,
                                       t_Argument const& p2, t_Argument const& p3,
                                       t_Argument const& p4, t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowHudNewsMessage(object, subject, panelParameter, messageClass, displayTime, headerLabel,
                            bodyLabel, arguments);
}

bool cl_OrvelWorld::ShowHudQuestMessageScript(playcore::cl_MeasureSimObject* receiver,
                                              cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                              char const* panelParameter, bool waitForAnswer,
                                              char const* messageClass, float /*displayTime*/,
                                              uint32_t answerID, char const* headerLabel,
                                              char const* bodyLabel, t_Arguments& arguments) {
  cl_OrvelWorld* world = World();
  if (!world) return false;
  // There is no test for servants here, so a quest message about a servant of the player passes
  // where news about the same servant would be refused.
  if (object && !IsPlayerMessage(object, nullptr)) return false;
  cl_HUDNewsEvent event(cl_HUDGameEvent::EN_TYPE_QUEST);
  FillNews(event, receiver, subject, panelParameter, waitForAnswer, answerID, headerLabel,
           bodyLabel, arguments);
  if (messageClass) event.m_String1 = messageClass;
  // The display time is worked out from the body text, not from the caller's time, so without a
  // body the event keeps the time it was constructed with.
  if (event.m_spBodyText) {
    // The last argument lets the speech sample alone decide in a single-player game, even when the
    // text would take longer to read. The message counts as not interactive, whatever
    // waitForAnswer says.
    event.m_fDisplayTime =
        CalcDialogFadeoutTime(yarvo::DynamicCast<cl_OrvelTextObject>(event.m_spBodyText.Get()),
                              false, world, OrvelWorldMessagesGame(), true);
  }
  event.SendToHud();
  return true;
}

bool cl_OrvelWorld::ShowHudMessageBoxScript(playcore::cl_MeasureSimObject* receiver,
                                            cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                            char const* panelParameter, bool waitForAnswer,
                                            uint32_t answerID, char const* headerLabel,
                                            char const* bodyLabel, t_Arguments& arguments) {
  if (!World()) return false;
  if (object && !IsPlayerMessage(object, nullptr)) return false;
  cl_HUDNewsEvent event(cl_HUDGameEvent::EN_TYPE_MESSAGEBOX);
  FillNews(event, receiver, subject, panelParameter, waitForAnswer, answerID, headerLabel,
           bodyLabel, arguments);
  // No display time is set for a message box.
  event.SendToHud();
  return true;
}

bool cl_OrvelWorld::ShowHudMessageBox(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                      char const* panelParameter, char const* headerLabel,
                                      char const* bodyLabel, t_Arguments& arguments) {
  // The receiver is null here, while the plain news form passes its object.
  return ShowHudMessageBoxScript(nullptr, object, subject, panelParameter, false,
                                 cl_HUDNewsEvent::kNoAnswer, headerLabel, bodyLabel, arguments);
}

bool cl_OrvelWorld::ShowHudMessageBox(cl_OrvelObject* object, kernel::cl_CoreNode* subject,
                                      char const* panelParameter, char const* headerLabel,
                                      char const* bodyLabel, t_Argument const& p1,
                                      t_Argument const& p2, t_Argument const& p3,
                                      t_Argument const& p4, t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowHudMessageBox(object, subject, panelParameter, headerLabel, bodyLabel, arguments);
}

bool cl_OrvelWorld::ShowHudDialogMessageScript(playcore::cl_MeasureSimObject* receiver,
                                               cl_OrvelObject* addressee, cl_OrvelObject* speaker,
                                               playcore::cl_Measure* measure,
                                               kernel::cl_CoreNode* subject,
                                               char const* panelParameter, bool waitForAnswer,
                                               uint32_t answerID, int& textIndex, float& fadeTime,
                                               char const* label, t_Arguments& arguments) {
  cl_OrvelWorld* world = World();
  if (!world) return false;
  playcore::cl_GameModule* hud = GetHud();
  // Set before any later return, so a caller that gets a refusal after this point does not wait on
  // an old value.
  fadeTime = 0.0f;
  playcore::i_Game* game = hud ? hud->GetGame() : OrvelWorldMessagesGame();
  // A line is interactive only if somebody is addressed and an answer is awaited. This lengthens
  // the display time and sets the caller's own wait to zero.
  bool const interactive = addressee && waitForAnswer;

  // The player's sim is spoken to where the camera does not look: the line comes as news.
  if (addressee && IsKindOfName(addressee, "cl_Sim") && waitForAnswer &&
      IsPlayerMessage(addressee, measure)) {
    if (!speaker) return false;
    auto* camera = game
                       ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
                       : nullptr;
    // Without a camera module the view cannot be judged, and the line is shown as an ordinary
    // dialog.
    if (camera && IsOutOfView(*addressee, *camera)) {
      // This text is made only to be measured, so it gets no speech sample.
      // ShowHudNewsMessageScript makes its own body from the same label.
      cl_SmartPointer<playcore::i_TextObject> text = MakeText(label, arguments, nullptr, false);
      if (auto* line = yarvo::DynamicCast<cl_OrvelTextObject>(text.Get())) {
        // Inside this branch interactive is true, because an addressee and a wanted answer are
        // conditions for entering it.
        float const seconds = CalcDialogFadeoutTime(line, interactive, world, game, false);
        ShowHudNewsMessageScript(receiver, addressee, subject, panelParameter, waitForAnswer,
                                 kDialogToNewsClass, seconds * kHoursPerSecond, answerID,
                                 kDialogToNewsHeader, label, arguments);
        // The caller waits for the answer to the news item. textIndex keeps the value it came in
        // with on this path.
        fadeTime = 0.0f;
        return true;
      }
    }
  }

  // A dialog line needs somebody who says it, even when nobody is addressed.
  if (!speaker) return false;
  cl_HUDNewsEvent event(cl_HUDGameEvent::EN_TYPE_DIALOG);
  event.m_pEventReceiver = receiver;
  event.m_pSpeaker = speaker;
  event.m_spSubject = subject;
  event.m_bDialog = true;
  event.SetValueInt("Mode", kDialogShow);
  // The speaker is passed on so that the line can get its speech sample, which then counts towards
  // the display time below.
  event.m_spBodyText = MakeText(label, arguments, speaker);
  if (event.m_spBodyText) {
    // textIndex and fadeTime are filled before the visibility test further down. A script
    // therefore gets the same index and wait whether or not the local player sees the line; moving
    // the test up would break that.
    textIndex = event.m_spBodyText->GetTextIdx();
    float const seconds =
        CalcDialogFadeoutTime(yarvo::DynamicCast<cl_OrvelTextObject>(event.m_spBodyText.Get()),
                              interactive, world, game, false);
    fadeTime = seconds;
    event.m_fDisplayTime = seconds;
    // The caller waits for the answer, not for the time.
    if (interactive) fadeTime = 0.0f;
  }
  // A line for another player's sim is a success without an event. Only the addressee counts here,
  // not the measure, and a line addressed to nobody is shown.
  if (addressee && !IsPlayerMessage(addressee, nullptr)) return true;
  if (panelParameter) event.m_String2 = panelParameter;
  event.m_AnswerID = answerID;
  event.m_bWaitForAnswer = waitForAnswer;
  if (hud) hud->ProcessEvent(event);
  return true;
}

bool cl_OrvelWorld::ShowHudDialogMessage(cl_OrvelObject* addressee, cl_OrvelObject* speaker,
                                         kernel::cl_CoreNode* subject, char const* panelParameter,
                                         int& textIndex, char const* label,
                                         t_Arguments& arguments) {
  float fadeTime = 0.0f;
  // The speaker is also the event receiver. The fade time is dropped, so callers who need to wait
  // must use the script form.
  return ShowHudDialogMessageScript(speaker, addressee, speaker, nullptr, subject, panelParameter,
                                    false, cl_HUDNewsEvent::kNoAnswer, textIndex, fadeTime, label,
                                    arguments);
}

bool cl_OrvelWorld::ShowHudDialogMessage(cl_OrvelObject* addressee, cl_OrvelObject* speaker,
                                         kernel::cl_CoreNode* subject, char const* panelParameter,
                                         int& textIndex, char const* label, t_Argument const& p1,
                                         t_Argument const& p2, t_Argument const& p3,
                                         t_Argument const& p4, t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowHudDialogMessage(addressee, speaker, subject, panelParameter, textIndex, label,
                              arguments);
}

bool cl_OrvelWorld::ShowHudMeasureMessage(cl_OrvelObject* object, playcore::cl_Measure* measure,
                                          char const* label, t_Arguments& arguments) {
  // The measure is required, because it is what carries the text.
  if (!World() || !measure || !IsPlayerMessage(object, nullptr)) return false;
  kernel::cl_UnicodeString message;
  playcore::cl_TextSystem::GetInstance()->MakeText(message, label, nullptr, arguments);
  measure->SetMessage(&message);
  // The event holds no text. The message must be set on the measure before this is sent, or the
  // HUD would be told of a change that has not happened yet.
  cl_HUDNewsEvent event(cl_HUDGameEvent::EN_TYPE_MEASUREMESSAGE);
  event.SendToHud();
  return true;
}

bool cl_OrvelWorld::ShowHudMeasureMessage(cl_OrvelObject* object, playcore::cl_Measure* measure,
                                          char const* label, t_Argument const& p1,
                                          t_Argument const& p2, t_Argument const& p3,
                                          t_Argument const& p4, t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowHudMeasureMessage(object, measure, label, arguments);
}

bool cl_OrvelWorld::ShowHudQuickMessage(cl_OrvelObject* object, char const* label,
                                        t_Arguments& arguments) {
  return ShowTextMessage(cl_HUDGameEvent::EN_TYPE_QUICKMESSAGE, object, label, arguments);
}

bool cl_OrvelWorld::ShowHudQuickMessage(cl_OrvelObject* object, char const* label,
                                        t_Argument const& p1, t_Argument const& p2,
                                        t_Argument const& p3, t_Argument const& p4,
                                        t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowHudQuickMessage(object, label, arguments);
}

bool cl_OrvelWorld::ShowHudSystemMessage(cl_OrvelObject* object, char const* label,
                                         t_Arguments& arguments) {
  return ShowTextMessage(cl_HUDGameEvent::EN_TYPE_SYSTEMMESSAGE, object, label, arguments);
}

bool cl_OrvelWorld::ShowHudSystemMessage(cl_OrvelObject* object, char const* label,
                                         t_Argument const& p1, t_Argument const& p2,
                                         t_Argument const& p3, t_Argument const& p4,
                                         t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowHudSystemMessage(object, label, arguments);
}

int cl_OrvelWorld::ShowOverheadSymbol(playcore::cl_Measure* measure, playcore::cl_SimObject* object,
                                      int kind, char const* label, bool fixedTime,
                                      bool fixedPosition, bool always, t_Arguments& arguments) {
  // The result has three meanings: 0 without a world, -1 when the symbol is refused, otherwise the
  // symbol's number.
  if (!World()) return 0;
  if (!object || !label) return -1;
  if (!always) {
    // With always set this test is skipped, and the object need not be a cl_OrvelObject. Without
    // it, an object of another type is refused.
    auto* orvel = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(object));
    if (!orvel || !IsPlayerMessage(orvel, measure)) return -1;
  }
  // The number is drawn only after all tests have passed, so refused symbols use none up.
  int const id = GetNextOverheadSymbolID();
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL);
  // Two different ids travel in one event: m_ObjectID is the symbol's number, while the "ObjectID"
  // value is the id of the game object it hangs over.
  event.m_ObjectID = id;
  event.m_spObject = MakeText(label, arguments, nullptr).Get();
  event.SetValueInt("Type", kind);
  event.SetValueInt("ObjectID", object->GetID());
  event.SetValueInt("FixedTime", fixedTime ? 1 : 0);
  event.SetValueInt("FixedPos", fixedPosition ? 1 : 0);
  event.SetValueInt("Mode", kSymbolShow);
  event.SendToHud();
  return id;
}

int cl_OrvelWorld::ShowOverheadSymbol(playcore::cl_Measure* measure, playcore::cl_SimObject* object,
                                      int kind, char const* label, bool fixedTime,
                                      bool fixedPosition, bool always, t_Argument const& p1,
                                      t_Argument const& p2, t_Argument const& p3,
                                      t_Argument const& p4, t_Argument const& p5) {
  t_Arguments arguments = Five(p1, p2, p3, p4, p5);
  return ShowOverheadSymbol(measure, object, kind, label, fixedTime, fixedPosition, always,
                            arguments);
}

bool cl_OrvelWorld::RemoveOverheadSymbol(int id) {
  // This turns away the -1 of a refused symbol, so a caller may pass back whatever
  // ShowOverheadSymbol returned.
  if (id < 0) return false;
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL);
  event.m_ObjectID = id;
  event.SetValueInt("Mode", kSymbolRemove);
  event.SendToHud();
  return true;
}

bool cl_OrvelWorld::RemoveOverheadSymbolsByObject(playcore::cl_SimObject* object) {
  if (!object) return false;
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_OVERHEADSYMBOL);
  // m_ObjectID is left alone here, since no single symbol is meant.
  event.SetValueInt("ObjectID", object->GetID());
  event.SetValueInt("Mode", kSymbolRemoveByObject);
  event.SendToHud();
  return true;
}

bool cl_OrvelWorld::RemoveDialogBoxBySpeaker(cl_OrvelObject* speaker) {
  // A null speaker is refused before an event is made; otherwise the result tells whether a HUD
  // took it.
  return speaker && RemoveDialogs(speaker, nullptr, kDialogRemoveBySpeaker);
}

bool cl_OrvelWorld::RemoveDialogBoxByEventReceiver(playcore::cl_MeasureSimObject* receiver) {
  return receiver && RemoveDialogs(nullptr, receiver, kDialogRemoveByReceiver);
}

bool cl_OrvelWorld::ShowMapHighlight(cl_OrvelObject* object, bool showInMinimap, bool showInMap) {
  if (!object) return false;
  cl_HUDGameEvent event(cl_HUDGameEvent::EN_TYPE_MAPHIGHLIGHT);
  event.SetValueInt("ObjectID", object->GetID());
  event.SetValueInt("ShowInMinimap", showInMinimap ? 1 : 0);
  event.SetValueInt("ShowInMap", showInMap ? 1 : 0);
  // Nothing here asks whose object it is: the highlight is sent for any player's object, and the
  // result is false without a HUD.
  return event.SendToHud();
}

float cl_OrvelWorld::CalcDialogFadeoutTime(cl_OrvelTextObject* text, bool interactive,
                                           cl_OrvelWorld* world, playcore::i_Game* game,
                                           bool useSample) {
  // A null world counts as a single-player game.
  bool const multiplayer = world && !world->IsSinglePlayer();
  if (!text) return -1.0f;

  // The sample's length decides how long scripts wait on every peer, so it comes from the sample
  // data, never from the sound device; a sample the data does not know counts as none.
  float t = 0.0f;
  kernel::cl_String const& sample = text->GetSoundSample();
  auto* sound =
      !sample.IsEmpty() && game
          ? yarvo::DynamicCast<playcore::cl_SoundGameModule>(game->GetModuleByName("SoundCtrl"))
          : nullptr;
  // Stays at -1.0 when the text has no sample, the game is null or there is no sound module, so
  // all these cases go on as if there were no sample.
  float const seconds = sound ? SampleSeconds(*sound, sample) : -1.0f;
  if (seconds >= 0.0f) {
    t = seconds + kAfterSample;
    OrvelWorldMessagesLog().LogWarning("@sound Calcfadeouttime : %s %f", sample.GetBuffer(),
                                       static_cast<double>(t - kAfterSample));
    if (multiplayer) {
      // A 3-second sample gives t = 5, so the line stays 5 seconds, or 15 if interactive. A sample
      // of length 0 gives t = 2, which is not above kAfterSample, and the fixed times apply: 5 or
      // 10 seconds.
      if (t > kAfterSample) return interactive ? t + kMultiplayerInteractiveTime : t;
      return interactive ? kMultiplayerInteractiveTime : kMultiplayerDialogTime;
    }
    // Only reached in a single-player game, so useSample changes nothing in multiplayer.
    if (useSample) return t;
  }
  // Measuring the localized text is no option here, because its length can differ between peers
  // that play in different languages.
  if (multiplayer) return interactive ? kMultiplayerInteractiveTime : kMultiplayerDialogTime;

  float v = -1.0f;
  text->GetDirectTextFadeoutTime(v);
  // The value starts at -1.0, so a text that gives no time of its own is measured by its length.
  if (static_cast<int>(v) < 0) {
    v = static_cast<float>(text->GetLocalizedText().GetLength()) * m_TimePerChar;
    // The factor is applied before the minimum, so an interactive line cannot drop below
    // m_MinDialogTime. A time given by the text itself is not held to that minimum.
    if (interactive) v *= m_TimePerCharInteractive;
    if (v < m_MinDialogTime) v = m_MinDialogTime;
  } else if (world) {
    // The text's own time is in game hours when a world runs the clock.
    v *= kSecondsPerHour;
  }
  // The longer of reading time and speech wins, so a line does not vanish while it is still being
  // spoken. Without a sample t is 0.
  return v >= t ? v : t;
}

}  // namespace yarvo::orvelgameobjects
