// What every output of guidata shares: writing a file into the output data folder and reporting
// a fault of a description.
#include <string>
#include <vector>

#include "Outputs.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::tools::guidata {

bool WriteOutputFile(std::string const& name, std::vector<unsigned char> const& bytes) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::size_t const slash = name.rfind('/');
  if ((slash != std::string::npos && !files->CreateDirectory(name.substr(0, slash).c_str())) ||
      !files->WriteFile(name.c_str(), bytes.data(), bytes.size())) {
    services::cl_LogSystem::GetInstance()->LogError("@GUI guidata: cannot write \"%s\"",
                                                    name.c_str());
    return false;
  }
  return true;
}

bool DescriptionError(char const* description, std::string const& what) {
  services::cl_LogSystem::GetInstance()->LogError("@GUI guidata: %s: %s", description,
                                                  what.c_str());
  return false;
}

}  // namespace yarvo::tools::guidata
