/*
 * Hands out shared resources by class and file name, keeping one object per class and resolved
 * path. CreateResource finds the file through the place registered for the class, reuses or
 * creates the object, trims the cache and loads on request. UpdateFrame reloads changed files a
 * few at a time. Classes must be registered before their resources are asked for, and m_Lock
 * guards the class and resource tables.
 */
#include "services/ResourceManager.h"

#include <vector>

#include "kernel/Ascii.h"
#include "kernel/ClassRegistrar.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::services {

using kernel::LowerAscii;

YARVO_IMPLEMENT_CLASS(cl_ResourceManager, cl_RootRef, 0)

namespace {

cl_ResourceManager* g_pInstance = nullptr;

// a + "/" + b with "\" turned into "/" and doubled separators collapsed.
std::string Join(std::string const& a, std::string const& b) {
  std::string joined = a.empty() ? b : b.empty() ? a : a + "/" + b;
  std::string out;
  for (char c : joined) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

// Join first unifies the separators, so "\Sounds\\" becomes "/Sounds/" and then "Sounds".
std::string Trimmed(std::string const& folder) {
  std::string out = Join(folder, "");
  while (!out.empty() && out.front() == '/') out.erase(0, 1);
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

cl_ResourceManager* cl_ResourceManager::GetInstance() {
  if (!g_pInstance) {
    g_pInstance = new cl_ResourceManager();
    g_pInstance->AddRef();
  }
  return g_pInstance;
}

// Drops the one reference GetInstance took; a later GetInstance makes a new manager with no
// registered classes.
void cl_ResourceManager::DestroyInstance() {
  if (g_pInstance) g_pInstance->Release();
  g_pInstance = nullptr;
}

cl_ResourceManager::cl_ResourceManager() = default;

cl_ResourceManager::~cl_ResourceManager() = default;

// Reloading is bounded by the number of resources UpdateFrame checks, so the byte budget per
// step is not needed.
bool cl_ResourceManager::Init(char const* rootPath, int cacheBytes, int /*updateBytesPerStep*/,
                              bool watchFiles) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_CacheBytes = cacheBytes > 0 ? cacheBytes : 0;
  m_WatchFiles = watchFiles;
  m_RootDir.clear();
  if (!rootPath || !*rootPath) return true;
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  kernel::cl_String absolute;
  // A size of 0 or more means the path names a file, which cannot serve as root. m_RootDir is
  // already empty here, so a refused root leaves names unprefixed, while the cache and watch
  // settings stay in force.
  if (!files->ResolvePath(rootPath, absolute) || files->GetFileSize(absolute) >= 0) {
    cl_LogSystem::GetInstance()->LogError(
        "@files cl_ResourceManager: resource root \"%s\" is no folder inside the roots, using the "
        "data root",
        rootPath);
    return false;
  }
  m_RootDir = static_cast<char const*>(absolute);
  return true;
}

bool cl_ResourceManager::RegisterResourceClass(char const* className, char const* place,
                                               bool localised) {
  st_ObjectCreateStruct* cs = className ? cl_ClassRegistrar::FindCreateStruct(className) : nullptr;
  // Only creatable classes derived from i_Resource pass, so CreateResource can expect its cast to
  // succeed. Registering a name again replaces its place.
  if (!cs || !cs->m_CreateFunc || !cl_Root::IsKindOf(cs, &i_Resource::m_cs)) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@files cl_ResourceManager: \"%s\" is no resource class", className ? className : "");
    return false;
  }
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Classes[className] = st_Class{place ? place : "", localised};
  return true;
}

std::string cl_ResourceManager::UnderRoot(std::string const& name) const {
  return m_RootDir.empty() ? name : Join(m_RootDir, name);
}

bool cl_ResourceManager::FindFile(st_Class const& type, std::string const& file, std::string& found,
                                  std::string& absolute) {
  std::string name = Join(file, "");
  std::string folder, rest;
  // A place starting with a dot is a required extension, compared without case. With ".dds",
  // "Sky/Day.DDS" splits into folder "Sky" and rest "Day.DDS", so a language folder can go between
  // them.
  if (!type.m_Place.empty() && type.m_Place[0] == '.') {
    std::string lower = LowerAscii(name), extension = LowerAscii(type.m_Place);
    if (lower.size() < extension.size() ||
        lower.compare(lower.size() - extension.size(), extension.size(), extension) != 0) {
      return false;
    }
    std::size_t slash = name.rfind('/');
    folder = slash == std::string::npos ? "" : name.substr(0, slash);
    rest = slash == std::string::npos ? name : name.substr(slash + 1);
  } else {
    folder = Trimmed(type.m_Place);
    std::string prefix = LowerAscii(folder) + "/";
    // A leading slash bypasses the class's folder.
    if (name[0] == '/') {
      folder.clear();
      rest = name;
    } else if (!folder.empty() && LowerAscii(name).compare(0, prefix.size(), prefix) == 0) {
      // Avoids doubling the folder: place "Sounds" with "sounds/hit.wav" leaves "hit.wav", and the
      // candidate is "Sounds/hit.wav".
      rest = name.substr(prefix.size());
    } else {
      rest = name;
    }
  }
  std::vector<std::string> candidates;
  // Goes first so that a localised file wins over the common one.
  if (type.m_Localised) candidates.push_back(Join(Join(folder, m_Language), rest));
  candidates.push_back(Join(folder, rest));
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  for (std::string const& candidate : candidates) {
    kernel::cl_String resolved;
    std::string path = UnderRoot(candidate);
    if (files->GetFileSize(path.c_str()) >= 0 && files->ResolvePath(path.c_str(), resolved)) {
      found = path;
      absolute = static_cast<char const*>(resolved);
      return true;
    }
  }
  return false;
}

cl_SmartPointer<i_Resource> cl_ResourceManager::CreateResource(char const* className,
                                                               char const* file, bool loadNow) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  cl_SmartPointer<i_Resource> result;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto type = m_Classes.find(className ? className : "");
    if (type == m_Classes.end() || !file || !*file) {
      log->LogWarning("@files cl_ResourceManager: no resource class \"%s\" registered for \"%s\"",
                      className ? className : "", file ? file : "");
      return result;
    }
    std::string found, absolute;
    if (!FindFile(type->second, file, found, absolute)) {
      log->LogWarning("@files cl_ResourceManager: %s: no file \"%s\"", className, file);
      return result;
    }
    // The resolved path lets different spellings of one name share an object; the class name keeps
    // two classes on the same file apart.
    std::string key = std::string(className) + "|" + absolute;
    auto held = m_Resources.find(key);
    if (held != m_Resources.end()) {
      held->second.m_LastUse = ++m_UseCounter;
      result = held->second.m_pResource;
    } else {
      cl_Root* object = cl_ClassRegistrar::CreateObject(className);
      i_Resource* resource = yarvo::DynamicCast<i_Resource>(object);
      if (!resource) {
        delete object;
        log->LogWarning("@files cl_ResourceManager: cannot make a \"%s\"", className);
        return result;
      }
      resource->m_FileName = found.c_str();
      result = resource;
      m_Resources[key] = st_Held{result, ++m_UseCounter};
    }
    // result already holds a second reference, so the resource being returned cannot be trimmed.
    Trim();
  }
  // Runs after m_Lock is released, so a slow load does not block other callers. The resource is
  // returned even if loading fails.
  if (loadNow) result->FillBuffer();
  return result;
}

// Callers must hold m_Lock. A count of 1 means only the table holds the resource; such entries go
// at once if empty, otherwise least recently requested first until they fit. With a limit of 100,
// sizes 60 (older) and 50 total 110, so the 60 is freed and 50 remains. Resources in use elsewhere
// are neither counted nor freed.
void cl_ResourceManager::Trim() {
  std::size_t loadedBytes = 0;
  for (auto it = m_Resources.begin(); it != m_Resources.end();) {
    i_Resource* resource = it->second.m_pResource;
    bool unheld = resource->GetRefCnt() <= 1;
    if (unheld && !resource->HasData()) {
      it = m_Resources.erase(it);
      continue;
    }
    if (unheld) loadedBytes += static_cast<std::size_t>(resource->GetBufferSize());
    ++it;
  }
  while (loadedBytes > static_cast<std::size_t>(m_CacheBytes)) {
    auto oldest = m_Resources.end();
    for (auto it = m_Resources.begin(); it != m_Resources.end(); ++it) {
      if (it->second.m_pResource->GetRefCnt() <= 1 &&
          (oldest == m_Resources.end() || it->second.m_LastUse < oldest->second.m_LastUse)) {
        oldest = it;
      }
    }
    if (oldest == m_Resources.end()) break;
    // The size has to be read before Free resets it.
    loadedBytes -= static_cast<std::size_t>(oldest->second.m_pResource->GetBufferSize());
    oldest->second.m_pResource->Free();
    m_Resources.erase(oldest);
  }
}

char const* cl_ResourceManager::GetRootDir() {
  if (!m_RootDir.empty()) return m_RootDir.c_str();
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  return files ? files->GetRootPath() : "";
}

// Prefers the language folder: "Text" and "menu.txt" with language "de" try "Text/de/menu.txt",
// then "Text/menu.txt". The result omits the resource root, and on failure out still receives the
// common name.
bool cl_ResourceManager::BuildLocalizedFilenameNoClass(char const* folder, char const* file,
                                                       kernel::cl_String& out) {
  std::string base = folder ? folder : "";
  std::string name = file ? file : "";
  std::string const candidates[] = {Join(Join(base, m_Language), name), Join(base, name)};
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  for (std::string const& candidate : candidates) {
    if (!name.empty() && files->Exists(UnderRoot(candidate).c_str())) {
      out = candidate.c_str();
      return true;
    }
  }
  out = candidates[1].c_str();
  return false;
}

void cl_ResourceManager::SetLanguage(char const* language) {
  std::string lower = LowerAscii(language ? language : "");
  bool valid = !lower.empty();
  // The language becomes a folder name in paths, so only letters and underscores pass: "EN_us" is
  // stored as "en_us", while "de-DE" is refused for its hyphen.
  for (char c : lower) valid = valid && ((c >= 'a' && c <= 'z') || c == '_');
  if (!valid) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@files cl_ResourceManager: language \"%s\" refused, keeping \"%s\"",
        language ? language : "", m_Language.c_str());
    return;
  }
  std::lock_guard<std::mutex> guard(m_Lock);
  // Affects later lookups only; resources already in the table keep their files.
  m_Language = lower;
}

void cl_ResourceManager::UpdateFrame(int steps) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (!m_WatchFiles || m_Resources.empty()) return;
  int count =
      steps < static_cast<int>(m_Resources.size()) ? steps : static_cast<int>(m_Resources.size());
  // The cursor is a key, not an iterator, so it outlives erased entries: lower_bound resumes at
  // the next key left. With 10 resources and 4 steps, the third call checks the last two and wraps
  // to the first two.
  auto it = m_Resources.lower_bound(m_UpdateCursor);
  for (int i = 0; i < count; ++i) {
    if (it == m_Resources.end()) it = m_Resources.begin();
    i_Resource* resource = it->second.m_pResource;
    // m_Lock is not recursive and is held across Update, so a MakeBuffer run from here must not
    // call manager methods that take it.
    if (resource->HasData() && resource->CheckUpdate()) resource->Update();
    ++it;
  }
  m_UpdateCursor = it == m_Resources.end() ? std::string() : it->first;
  Trim();
}

}  // namespace yarvo::services
