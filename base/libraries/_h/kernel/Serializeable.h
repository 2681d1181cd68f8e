// The save and load protocol of every object that can be saved: collect, save, load, link,
// post-load. (Interim form: the serialise stream and the member descriptors follow.)
#pragma once

#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"

namespace yarvo::kernel {

class cl_SerializeStream;

class cl_Serializeable : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_Serializeable() = default;
  cl_Serializeable(cl_Serializeable const& other) = default;
  cl_Serializeable& operator=(cl_Serializeable const& other) = default;
  ~cl_Serializeable() override = default;

 protected:
  virtual void InitAutoSerialize();

 public:
  virtual bool CollectObjects(cl_SerializeStream& stream);
  virtual bool Save(cl_SerializeStream& stream);
  virtual bool Load(cl_SerializeStream& stream);
  virtual bool LinkObjects(cl_SerializeStream& stream);
  virtual bool PostLoadObjects(cl_SerializeStream& stream);
  virtual bool AutoCollectObjects(cl_SerializeStream& stream);
  virtual bool AutoSave(cl_SerializeStream& stream);
  virtual bool AutoLoad(cl_SerializeStream& stream);
  virtual bool AutoLinkObjects(cl_SerializeStream& stream);
  virtual cl_Serializeable* Clone(bool deep);
};

}  // namespace yarvo::kernel
