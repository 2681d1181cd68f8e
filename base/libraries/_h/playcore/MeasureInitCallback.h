// The interface through which the side that asked for a measure (the HUD, a computer player)
// follows the measure's initialisation. It travels with the create-measure command (savegames and
// the network form) and the measure keeps it; only its subclasses are made.
#pragma once

#include <cstdint>

#include "kernel/Serializeable.h"
#include "kernel/WeakPointer.h"

namespace yarvo::playcore {

class cl_Measure;

class cl_MeasureInitCallback : public kernel::cl_Serializeable {
  YARVO_DECLARE_INTERFACE()

 public:
  // No peer: a callback made in this process and not yet taken by a measure.
  static constexpr int kNoPeer = -1;

  cl_MeasureInitCallback() = default;
  ~cl_MeasureInitCallback() override;
  char const* NameOfClass() const override { return "cl_MeasureInitCallback"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // The measure asks the user to choose through a panel, or to select in the world.
  virtual bool OnPanelRequest(char const* alias, char const* kind, char const* parameter) = 0;
  virtual bool OnSelectionRequest(char const* alias, char const* kind, char const* filter) = 0;
  // The initialisation is over; called on every peer.
  virtual void OnInitFinished() = 0;

  // The measure that took the callback, held weakly: the command may keep the callback longer.
  cl_Measure* GetMeasure() const;
  void SetMeasure(cl_Measure* measure);
  // The peer the callback acts for: the sender stamp of the command that brought it, never a
  // number from its own bytes. A HUD callback acts only when this is the local peer.
  int GetPeer() const { return m_Peer; }
  void SetPeer(int peer) { m_Peer = peer; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Version 0 holds no measure; version 1 adds the measure's link, version 2 the peer.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_MeasureInitCallback(cl_MeasureInitCallback const&) = delete;
  cl_MeasureInitCallback& operator=(cl_MeasureInitCallback const&) = delete;

  cl_WeakPointer<cl_Measure> m_wpMeasure;
  int32_t m_Peer = kNoPeer;
  bool m_bLinkMeasure = false;
};

}  // namespace yarvo::playcore
