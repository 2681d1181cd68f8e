// The AI base's part of a savegame: the sim object's part, the character infos and the table
// name. Any bytes must end in a loaded base or a refused record, never in a crash, a hang, a huge
// allocation or a leak; a base that loaded saves again.
#include "SimFuzz.h"
#include "playcore/AIBase.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return simfuzz::LoadRoots<yarvo::playcore::cl_AIBase>(data, size,
                                                        [](yarvo::playcore::cl_AIBase& base) {
                                                          int count = 0;
                                                          base.GetCharacter(count);
                                                          if (count < 0) __builtin_trap();
                                                          base.CleanUp();
                                                        });
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include "services/Database.h"
#include "services/DatabaseFile.h"
#include "services/FileSystem.h"

int main(int argc, char** argv) {
  using namespace simfuzz;
  if (argc < 3) return 1;
  // argv[2]: a data root holding db/tables.dbt with the character table.
  yarvo::services::cl_FileSystem::GetInstance()->Init(argv[2], argv[2], argv[2]);
  yarvo::services::cl_Database::Create()->Import("db/tables.dbt");
  cl_SmartPointer<cl_AIBase> base = new cl_AIBase();
  base->ReadCharacterTypes("AICharacterType");
  base->TogglePause();
  simfuzz::WriteSeeds(*base, argv[1]);
  return 0;
}
#endif
