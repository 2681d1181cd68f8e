#include "kernel/Serializeable.h"

namespace yarvo::kernel {

YARVO_IMPLEMENT_CLASS(cl_Serializeable, cl_RootRef, 0)

void cl_Serializeable::InitAutoSerialize() {}
bool cl_Serializeable::CollectObjects(cl_SerializeStream&) { return true; }
bool cl_Serializeable::Save(cl_SerializeStream&) { return true; }
bool cl_Serializeable::Load(cl_SerializeStream&) { return true; }
bool cl_Serializeable::LinkObjects(cl_SerializeStream&) { return true; }
bool cl_Serializeable::PostLoadObjects(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoCollectObjects(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoSave(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoLoad(cl_SerializeStream&) { return true; }
bool cl_Serializeable::AutoLinkObjects(cl_SerializeStream&) { return true; }
cl_Serializeable* cl_Serializeable::Clone(bool) { return nullptr; }

}  // namespace yarvo::kernel
