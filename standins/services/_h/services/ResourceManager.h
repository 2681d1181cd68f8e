// Finds the files of resource classes, shares one loaded object per class and file, keeps
// resources nobody holds loaded up to a byte budget, and localises file names by the language
// folder. Resource classes are registered classes with the base i_Resource.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "services/Resource.h"

namespace yarvo::services {

class cl_ResourceManager : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  static cl_ResourceManager* GetInstance();
  static void DestroyInstance();

  // `rootPath` "" means the file system's data root; another root must be a folder inside the
  // roots. Until Init the manager works on the data root with a 50 MiB cache.
  bool Init(char const* rootPath, int cacheBytes, int updateBytesPerStep, bool watchFiles);

  // `place` starting with "." is an extension filter (".txt"); otherwise the folder the class's
  // files live in ("/sfx", "textures"). With `localised` CreateResource tries the language
  // folder first. False when the class is not a registered class with base i_Resource. A second
  // registration replaces the first.
  bool RegisterResourceClass(char const* className, char const* place, bool localised);

  // The resource of that class for the file: the one already made while anyone holds it, else a
  // new one (not filled unless `loadNow`). Null when the class is not registered here, the file
  // does not pass the extension filter or does not exist. A file name that starts with "/" or
  // already with the class's folder is taken as it stands; others are looked for in the folder.
  cl_SmartPointer<i_Resource> CreateResource(char const* className, char const* file, bool loadNow);

  // The root given to Init, absolute (the data root for "").
  char const* GetRootDir();

  // "folder/<language>/file" when that exists, else "folder/file"; false when neither does.
  bool BuildLocalizedFilenameNoClass(char const* folder, char const* file, kernel::cl_String& out);

  // Lower case "[a-z_]+"; anything else leaves the language as it is, with a warning. Also the
  // column name of the database's text table. "english" at first.
  void SetLanguage(char const* language);
  char const* GetLanguage() const { return m_Language.c_str(); }

  // With file watching: checks `steps` loaded resources, round robin, for a changed file time
  // and reloads those. Main thread.
  void UpdateFrame(int steps);

 private:
  struct st_Class {
    std::string m_Place;
    bool m_Localised = false;
  };
  struct st_Held {
    cl_SmartPointer<i_Resource> m_pResource;
    uint64_t m_LastUse = 0;
  };

  cl_ResourceManager();
  ~cl_ResourceManager() override;

  // The first existing name of the candidates for `file` of a class, as the file system spells
  // it; false when there is none.
  bool FindFile(st_Class const& type, std::string const& file, std::string& found,
                std::string& absolute);
  // The name inside the root given to Init.
  std::string UnderRoot(std::string const& name) const;
  // Drops resources nobody else holds: empty ones at once, loaded ones (least recently used
  // first) while their bytes exceed the cache budget. Called with the lock held.
  void Trim();

  std::mutex m_Lock;
  std::string m_RootDir;  // empty: the data root
  std::string m_RootShown;
  int m_CacheBytes = 50 * 1024 * 1024;
  bool m_WatchFiles = false;
  std::string m_Language = "english";
  std::map<std::string, st_Class> m_Classes;
  std::map<std::string, st_Held> m_Resources;  // "class|absolute path" -> resource
  std::string m_UpdateCursor;                  // the key UpdateFrame checks next
  uint64_t m_UseCounter = 0;
};

}  // namespace yarvo::services
