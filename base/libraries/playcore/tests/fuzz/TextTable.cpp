// The table "Text" as the text system reads it, and the tagged text strings it resolves. A line
// of the input holding a tab is a row (label, tab, the English text); any other line is a text
// string to resolve ("@L<label>", "@S<sound>", "@T<default>" and their mixtures). Any labels,
// texts and strings must resolve or be refused, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/ResourceManager.h"

using namespace yarvo;
using namespace yarvo::playcore;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static services::cl_Database* const database = [] {
    setenv("ORVELII_LOG_STDERR", "none", 1);
    services::cl_ResourceManager::GetInstance()->SetLanguage("english");
    return services::cl_Database::Create();
  }();
  if (size > 64 * 1024) return 0;
  services::cl_Table* table = database->CreateTable("Text");
  if (!table) std::abort();
  int const labelColumn = table->AddColumn("label", services::EN_COLUMN_TEXT, 1, 0);
  int const textColumn = table->AddColumn("english", services::EN_COLUMN_TEXT, 2, 0);

  std::vector<std::string> sources;
  std::string_view rest(reinterpret_cast<char const*>(data), size);
  while (!rest.empty()) {
    std::size_t const end = rest.find('\n');
    std::string_view const line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::size_t const tab = line.find('\t');
    if (tab == std::string_view::npos) {
      sources.emplace_back(line);
      continue;
    }
    services::cl_Record* record = table->AddRecord();
    std::string const label(line.substr(0, tab)), text(line.substr(tab + 1));
    table->SetRecordEntry(record, labelColumn, services::cl_Entry(label.c_str(), label.size()));
    table->SetRecordEntry(record, textColumn, services::cl_Entry(text.c_str(), text.size()));
  }

  cl_TextSystem* texts = cl_TextSystem::GetInstance();
  texts->Init(nullptr);
  for (std::string const& source : sources) {
    kernel::cl_UnicodeString text;
    kernel::cl_String label, sound;
    int index = 0, maxIndex = 0;
    texts->FindText(text, label, source.c_str(), index, maxIndex);
    texts->FindSound(sound, source.c_str());
    texts->GetMaxIndex(source.c_str());
    std::vector<services::cl_Variant> params;
    texts->MakeText(text, source.c_str(), nullptr, params);
  }
  cl_TextSystem::ReleaseInstance();
  database->DeleteTable("Text");
  return 0;
}
