// Frames, commands and message holders arrive from peers: reading any bytes must never crash,
// hang or allocate what the bytes cannot hold, and a frame or holder that fails to read is left
// as it was. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernel/Core.h"
#include "playcore/MeasureInitCallback.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimCommand.h"
#include "playcore/SimFrameCommand.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::services::cl_MemStream;

// A callback class, so that create-measure commands can bring one: its record is read by a
// serialise stream limited to the class the command names.
class cl_FuzzCallback : public cl_MeasureInitCallback {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_FuzzCallback"; }
  char const* NameOfBaseClass() const override { return "cl_MeasureInitCallback"; }
  bool OnPanelRequest(char const*, char const*, char const*) override { return true; }
  bool OnSelectionRequest(char const*, char const*, char const*) override { return true; }
  void OnInitFinished() override {}
};
YARVO_IMPLEMENT_CLASS(cl_FuzzCallback, cl_MeasureInitCallback, 0)

namespace {

cl_SimWorld* World() {
  static cl_SmartPointer<cl_SimWorld> world = [] {
    InitLib(*yarvo::kernel::cl_Core::GetInstance());
    cl_SmartPointer<cl_SimWorld> made = new cl_SimWorld();
    made->SetRenderable(false);
    made->Init();
    for (int i = 0; i < 3; ++i) made->CreateNewObject("cl_SimObject", nullptr);
    return made;
  }();
  return world;
}

// A command that was read whole travels again.
void Resend(cl_SimCommand& command) {
  cl_MemStream out;
  if (!command.NetSave(out)) return;
  cl_MemStream in(out.GetData(), out.GetSize(), false);
  if (!cl_SimCommand::NetLoadObject(in)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  cl_MessageAliasDataHolder::SetWorld(World());
  cl_MemStream in(data + 1, static_cast<int>(size - 1), false);
  switch (data[0] % 3) {
    case 0: {
      cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand();
      if (frame->NetLoad(in)) {
        for (auto& command : frame->GetCommands()) Resend(*command);
      } else if (frame->GetFrameID() != 0 || frame->GetCommands().GetSize() != 0) {
        std::abort();  // a refused frame is left as it was
      }
      break;
    }
    case 1: {
      if (auto command = cl_SimCommand::NetLoadObject(in)) Resend(*command);
      break;
    }
    default: {
      cl_SmartPointer<cl_MessageAliasDataHolder> holder = new cl_MessageAliasDataHolder();
      if (!holder->NetLoad(in) && (holder->HasAlias() || holder->HasData())) std::abort();
      break;
    }
  }
  cl_MessageAliasDataHolder::SetWorld(nullptr);
  return 0;
}
