// The events by which the world and the game objects tell the HUD what happened: a typed notice
// (cl_HUDGameEvent) and a message for the HUD's windows (cl_HUDNewsEvent). A producer builds one
// on its own stack, hands it to the HUD module's ProcessEvent and drops it when the call returns;
// the HUD copies what it keeps, and a copy holds its own references. Never saved, never queued.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/GameEvent.h"
#include "playcore/TextSystem.h"

namespace yarvo::playcore {
class cl_MeasureSimObject;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

class cl_HUDGameEvent : public playcore::i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  // What happened. Types 0 and 3 are never sent.
  enum en_Type : int32_t {
    EN_TYPE_NONE = 0,
    EN_TYPE_MESSAGEBOX = 1,      // news: a message box
    EN_TYPE_EVENT_START = 2,     // a political or court event starts; property "ID"
    EN_TYPE_QUICKMESSAGE = 4,    // object: the message text
    EN_TYPE_MEASUREMESSAGE = 5,  // news without payload; the text is on the measure
    EN_TYPE_OVERHEADSYMBOL = 6,  // property "Mode": 0 show, 1 remove by number, 2 remove by object
    EN_TYPE_NEWS = 7,            // a news message
    EN_TYPE_MAPHIGHLIGHT = 8,    // properties "ObjectID", "ShowInMinimap", "ShowInMap"
    EN_TYPE_SYSTEMMESSAGE = 9,   // object: the message text
    EN_TYPE_DIALOG = 10,         // news; "Mode": 0 show, 1 remove by speaker, 2 by receiver
    EN_TYPE_CAMERA_AREA = 11,    // object ID: the building entered, 0 for the terrain
    EN_TYPE_ROAD_START = 12,     // a road is about to be painted
    EN_TYPE_ROAD_DONE = 13,      // a road has been painted
    EN_TYPE_ROAD_CELL = 14,      // value 1, value 2: the painted cell's x and z
    EN_TYPE_OBJECT_APPEARED = 15,   // object ID: entered the outdoor world or got its new owner
    EN_TYPE_OBJECT_LEFT = 16,       // object ID: left the outdoor world, died, or changes owner
    EN_TYPE_BUILDING_CHANGED = 17,  // object ID: a building bought, sold or changed level
    EN_TYPE_UPGRADE_BUILT = 18,     // object ID: a building whose upgrade was built
    EN_TYPE_QUEST = 19,             // news: a quest message
  };

  cl_HUDGameEvent() = default;
  // The object ID stays -1 for the producer to set where its type needs one.
  explicit cl_HUDGameEvent(en_Type type) : m_Type(type), m_ObjectID(-1) {}
  // Copies share the base's property map (its own copy) and take their own reference to the
  // object.
  cl_HUDGameEvent(cl_HUDGameEvent const& other) = default;
  cl_HUDGameEvent& operator=(cl_HUDGameEvent const& other) = default;
  ~cl_HUDGameEvent() override = default;
  char const* NameOfClass() const override { return "cl_HUDGameEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  // Hands the event to the HUD module "\Application\Game\Hud"; false, with nothing sent, when
  // there is none.
  bool SendToHud();

  en_Type m_Type = EN_TYPE_NONE;
  // A payload; the producers of this library put a text object here.
  cl_SmartPointer<cl_RootRef> m_spObject;
  // The game object concerned, or a number the type defines.
  int32_t m_ObjectID = 1;
  int32_t m_Value1 = 0;
  int32_t m_Value2 = 0;
};

class cl_HUDNewsEvent : public cl_HUDGameEvent {
  YARVO_DECLARE_CLASS()

 public:
  // The answer ID of a message nobody waits for.
  static constexpr uint32_t kNoAnswer = 0xFFFFFFFFu;

  cl_HUDNewsEvent() = default;
  explicit cl_HUDNewsEvent(en_Type type) : cl_HUDGameEvent(type) {}
  cl_HUDNewsEvent(cl_HUDNewsEvent const& other) = default;
  cl_HUDNewsEvent& operator=(cl_HUDNewsEvent const& other) = default;
  ~cl_HUDNewsEvent() override = default;
  char const* NameOfClass() const override { return "cl_HUDNewsEvent"; }
  char const* NameOfBaseClass() const override { return "cl_HUDGameEvent"; }

  cl_SmartPointer<playcore::i_TextObject> m_spBodyText;
  cl_SmartPointer<playcore::i_TextObject> m_spHeaderText;
  // The script object that receives the player's answer; not counted.
  playcore::cl_MeasureSimObject* m_pEventReceiver = nullptr;
  // The speaking object of a dialog; not counted.
  cl_OrvelObject* m_pSpeaker = nullptr;
  // The node the HUD jumps to when the player follows the message.
  cl_SmartPointer<kernel::cl_CoreNode> m_spSubject;
  kernel::cl_String m_String1;  // the message class, the kind of news
  kernel::cl_String m_String2;  // the panel parameter, handed on to the panel that shows it
  bool m_bWaitForAnswer = false;
  float m_fDisplayTime = -1.0f;  // seconds on screen; -1.0 leaves it to the HUD
  uint32_t m_AnswerID = kNoAnswer;
  bool m_bFlag1 = false;
  bool m_bDialog = false;
};

}  // namespace yarvo::orvelgameobjects
