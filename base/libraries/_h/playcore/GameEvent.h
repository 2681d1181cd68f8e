// Game events: small property holders that the event dispatcher queues and hands to the game
// modules registered for their class. An event's type is its exact class's handle; 0 stands for
// all events. The idle, render frame, physics frame and input events drive every module.
#pragma once

#include "kernel/PropertyHolder.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "shellkit/input/Device.h"

namespace yarvo::playcore {

class i_GameEvent : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_INTERFACE()

 public:
  i_GameEvent() = default;
  explicit i_GameEvent(cl_Root* sender) : m_pSender(sender) {}
  char const* NameOfClass() const override { return "i_GameEvent"; }
  char const* NameOfBaseClass() const override { return "cl_PropertyHolder"; }

  cl_Root* GetSender() const { return m_pSender; }
  void SetSender(cl_Root* sender) { m_pSender = sender; }

  // The peer that raised a network game event, as the transport named it to the host (the host
  // stamps it; -1 before any dispatcher has). Not part of the event's own saved bytes, so no
  // event can claim a sender.
  int GetNetSender() const { return m_NetSender; }
  void SetNetSender(int peer) { m_NetSender = peer; }

 protected:
  cl_Root* m_pSender = nullptr;  // not counted
  int m_NetSender = -1;
};

// Once per main-loop turn; `elapsed` seconds since the previous turn.
class cl_IdleEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_IdleEvent() = default;
  cl_IdleEvent(cl_Root* sender, float elapsed) : i_GameEvent(sender), m_Elapsed(elapsed) {}
  char const* NameOfClass() const override { return "cl_IdleEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  float m_Elapsed = 0.0f;
};

// Once per rendered frame: the accumulated scaled render time before it and its scaled length.
class cl_RenderFrameEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_RenderFrameEvent() = default;
  cl_RenderFrameEvent(cl_Root* sender, float time, float elapsed)
      : i_GameEvent(sender), m_Time(time), m_Elapsed(elapsed) {}
  char const* NameOfClass() const override { return "cl_RenderFrameEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  float m_Time = 0.0f;
  float m_Elapsed = 0.0f;
};

// Once per executed simulation frame: its time and length.
class cl_PhysicsFrameEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_PhysicsFrameEvent() = default;
  cl_PhysicsFrameEvent(cl_Root* sender, float time, float length)
      : i_GameEvent(sender), m_Time(time), m_Length(length) {}
  char const* NameOfClass() const override { return "cl_PhysicsFrameEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  float m_Time = 0.0f;
  float m_Length = 0.0f;
};

// A device input, or a named action with one or two values.
class cl_InputEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_InputEvent() = default;
  cl_InputEvent(cl_Root* sender, cl_InputEvent* other);
  cl_InputEvent(cl_Root* sender, shellkit::cl_Device* device, shellkit::cl_DeviceInput* input,
                shellkit::EN_DEVICE_EVENTTYPE type);
  cl_InputEvent(cl_Root* sender, char const* identifier, float value,
                shellkit::EN_DEVICE_EVENTTYPE type);
  cl_InputEvent(cl_Root* sender, char const* identifier, float first, float second,
                shellkit::EN_DEVICE_EVENTTYPE type);
  ~cl_InputEvent() override;
  char const* NameOfClass() const override { return "cl_InputEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  cl_SmartPointer<shellkit::cl_Device> m_spDevice;
  cl_SmartPointer<shellkit::cl_DeviceInput> m_spInputData;  // the event's own copy
  shellkit::EN_DEVICE_EVENTTYPE m_EventType = shellkit::EN_DEVICE_BUTTONPRESSED;
  kernel::cl_String m_Identifier;
  float m_Value1 = 0.0f;
  float m_Value2 = 0.0f;
  // The mouse position, filled on demand by the GUI input.
  bool m_CursorKnown = false;
  int m_CursorX = -1;
  int m_CursorY = -1;
};

class cl_SoundEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_SoundEvent() = default;
  explicit cl_SoundEvent(int sound) : m_Sound(sound), m_Flag(true) {}
  cl_SoundEvent(int sound, bool flag) : m_Sound(sound), m_Flag(flag) {}
  char const* NameOfClass() const override { return "cl_SoundEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  int m_Sound = 0;
  bool m_Flag = false;
};

// Asks for a savegame; the header holds the savegame's descriptive properties.
class cl_SaveGameEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_SaveGameEvent() = default;
  char const* NameOfClass() const override { return "cl_SaveGameEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  kernel::cl_String m_FileName;
  kernel::cl_String m_Error;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spHeader;
};

class cl_LoadGameEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  cl_LoadGameEvent() = default;
  char const* NameOfClass() const override { return "cl_LoadGameEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }

  kernel::cl_String m_FileName;
  kernel::cl_String m_Error;
};

}  // namespace yarvo::playcore
