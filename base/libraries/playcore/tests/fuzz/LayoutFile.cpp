// Layout files come from the data folder, which players may change: any bytes loaded as a layout
// must never crash or hang, and may bring to life only GUI elements and property classes. Inputs
// either stand as they are or, when the first byte is even, overwrite bytes of a real layout (a
// container with a bordered window, a plain window, a sprite, a captioned button, a radio group of
// one button, a slider, a scroll bar, a combo box with one choice in its list, a grid and a screen
// element) so that the search starts deep inside valid records.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "NodeLoops.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "playcore/Sprite.h"
#include "playcore/WinButton.h"
#include "playcore/WinComboBox.h"
#include "playcore/WinGrid.h"
#include "playcore/WinLabel.h"
#include "playcore/WinRadioButton.h"
#include "playcore/WinScreenElement.h"
#include "playcore/WinScrollBar.h"
#include "playcore/WinSlider.h"
#include "playcore/WinBorder.h"
#include "playcore/WinContainer.h"
#include "playcore/WindowManager.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "services/ResourceManager.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

std::vector<unsigned char> MakeBaseline() {
  setenv("ORVELII_LOG_STDERR", "none", 0);
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("orvelii-fuzz-layout-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  services::cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str());
  services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false);

  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(10, 10, 200, 100));
  box->SetMargin(1, 2, 3, 4);
  box->SetValueString("EVENTNAME", "Ok");
  cl_SmartPointer<cl_Window> framed(new cl_Window(5, 5, 50, 40));
  framed->SetWindowTitle(u"Title");
  cl_SmartPointer<cl_WinBorder> border(new cl_WinBorder(3, 3));
  framed->SetBorder(*border);
  framed->SetProperty(2, true);
  cl_SmartPointer<cl_Window> plain(new cl_Window(60, 5, 20, 20));
  cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(0, 0, 8, 8));
  box->Register(*framed, 1, 0, true);
  box->Register(*plain, 2, 1, true);
  box->Register(*sprite, 1, true);
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(100, 5, 40, 20));
  button->SetCaption("Go");
  button->SetValueInt("REMAINPRESSED", 1);
  box->Register(*button, 3, 1, true);
  cl_SmartPointer<cl_WinRadioButton> group(
      new cl_WinRadioButton(100, 40, 90, 20, EN_ALIGN_HORIZONTAL));
  cl_SmartPointer<cl_WinButton> choice(new cl_WinButton(0, 0, 40, 20));
  group->Register(*choice, 1, 1, true);
  box->Register(*group, 4, 1, true);
  cl_SmartPointer<cl_WinSlider> slider(new cl_WinSlider(0, 60, 100, 20));
  slider->SetRange(0, 50);
  box->Register(*slider, 5, 1, true);
  cl_SmartPointer<cl_WinScrollBar> bar(new cl_WinScrollBar(0, 80, 100, 16, EN_ALIGN_HORIZONTAL));
  box->Register(*bar, 6, 1, true);
  cl_SmartPointer<cl_WinComboBox> combo(new cl_WinComboBox(110, 60, 80, 20));
  cl_SmartPointer<cl_WinLabel> choice2(new cl_WinLabel(0, 0, 60, 12));
  choice2->SetValueInt("CBContextValue", 4);
  combo->Register(*choice2, -1, 1, true);
  box->Register(*combo, 7, 1, true);
  cl_SmartPointer<cl_WinGrid> grid(new cl_WinGrid(0, 100, 40, 20));
  cl_SmartPointer<cl_Sprite> cell(new cl_Sprite(0, 0, 8, 8));
  grid->Register(*cell, 1, true);
  box->Register(*grid, 8, 1, true);
  cl_SmartPointer<cl_WinScreenElement> screen(new cl_WinScreenElement(50, 100, 16, 16));
  box->Register(*screen, 1, true);
  kernel::cl_SerializeStream out;
  out.AddSerializeable(*box);
  services::cl_MemStream memory;
  std::vector<unsigned char> bytes;
  if (out.Save(memory)) bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
  return bytes;
}

}  // namespace

// Node links are strong references: a changed byte can link loaded windows to one another in a
// loop, which is never freed, as in any node graph. The loop is broken after each input, as the
// savegame targets do, so that the leak check sees only what the reader itself lost.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static kernel::cl_Core* core = new kernel::cl_Core();  // numbers the core nodes
  static std::vector<unsigned char> const baseline = MakeBaseline();
  if (size < 1 || size > (1u << 20)) return 0;
  std::vector<unsigned char> bytes;
  if (data[0] & 1) {
    bytes.assign(data + 1, data + size);
  } else {
    // Pairs of (position, value) over the baseline.
    bytes = baseline;
    for (size_t i = 1; i + 2 < size && !bytes.empty(); i += 3) {
      size_t const at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size();
      bytes[at] = data[i + 2];
    }
  }
  int const firstID = core->GetNextUniqueID();
  {
    services::cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    kernel::cl_SerializeStream in;
    cl_WindowManager::LimitToLayoutClasses(in);
    in.Load(memory);
  }
  kernel::fuzzing::BreakNodeLoops(*core, firstID);
  return 0;
}
