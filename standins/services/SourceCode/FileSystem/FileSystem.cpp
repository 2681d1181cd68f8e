#include "services/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "kernel/Ascii.h"
#include "FileSystem/FileAccess.h"
#include "kernel/String.h"
#include "services/Log.h"

namespace yarvo::services {

using kernel::LowerAscii;

YARVO_IMPLEMENT_INTERFACE(cl_FileSystem, cl_RootRef, 0)

namespace {

constexpr std::size_t kMaxPath = 4095;
constexpr std::size_t kMaxComponent = 255;

// Where the kernel refuses openat2 (old kernels, some sandboxes) names are checked with
// realpath instead: 1 available, 0 refused.
std::atomic<int> g_HaveOpenat2{1};

int Openat2(int dirFd, char const* path, int flags, mode_t mode) {
  struct open_how how;
  std::memset(&how, 0, sizeof how);
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(syscall(SYS_openat2, dirFd, path, &how, sizeof how));
}

bool IsInside(std::string const& path, std::string const& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

bool MakeFolders(std::string const& path) {
  std::string partial;
  std::size_t at = 0;
  while (at != std::string::npos) {
    at = path.find('/', at + 1);
    partial = path.substr(0, at);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Writes every byte to `fd`, through interruptions and short writes.
bool WriteAll(int fd, void const* data, std::size_t size) {
  auto const* bytes = static_cast<unsigned char const*>(data);
  for (std::size_t done = 0; done < size;) {
    ssize_t put = write(fd, bytes + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

// The types the file system's state holds are outside the anonymous namespace: a type of outside
// linkage may not hold one of none (g++ warns about that when this file is compiled inside
// another).
struct st_Folder {
  struct timespec m_Time;
  std::map<std::string, std::string> m_Names;  // lower-case name -> spelling on disk
};

// A folder a walk read names in, as it was then: which folder its name led to, and when that
// folder's entries (m_Time) and the folder itself (m_Change) last changed.
struct st_FolderMark {
  std::string m_Rel;  // spelled on disk, "" for the root
  dev_t m_Device = 0;
  ino_t m_Inode = 0;
  struct timespec m_Time = {}, m_Change = {};
};

// What a walk of one asked name found (the spelling on disk, or that a component is not
// there), and the folders its answer came from: it holds while each of those names still leads
// to the same folder, unchanged.
struct st_Walked {
  std::string m_Rel;
  bool m_Found = false;
  std::vector<st_FolderMark> m_Folders;
};

struct cl_FileSystem::st_Impl {
  // 0 the write root, 1 the data root, 2.. mount points (folders inside those roots). Mounts
  // are only appended, and the count is published after the slot is filled, so readers on
  // other threads need no lock.
  struct st_Root {
    std::string m_Path;
    int m_Fd = -1;
  };
  static constexpr int kMaxRoots = 64;
  st_Root m_Roots[kMaxRoots];
  std::atomic<int> m_RootCount{2};
  std::mutex m_MountLock;
  bool m_Initialised = false;

  // Open listings (FindFirst .. FindClose): a snapshot of names and folder flags each.
  struct st_Listing {
    std::vector<std::pair<std::string, bool>> m_Entries;
    std::size_t m_Position = 0;
    bool m_Open = false;
  };
  static constexpr int kMaxListings = 64;
  std::mutex m_ListingLock;
  st_Listing m_Listings[kMaxListings];

  std::shared_mutex m_CacheLock;
  std::unordered_map<std::string, st_Folder> m_Cache;
  std::set<std::string> m_WarnedFolders;
  // Walks for reading, by root and asked name (looked up only, never walked in order).
  std::unordered_map<std::string, st_Walked> m_Walked;
  static constexpr std::size_t kMaxWalked = 8192;
  // A folder changed less than this long ago may change again within the same tick of the
  // file time: a walk through it is not kept.
  static constexpr time_t kSettledSeconds = 2;

  ~st_Impl() { CloseRoots(); }

  void CloseRoots() {
    for (st_Root& root : m_Roots) {
      if (root.m_Fd >= 0) close(root.m_Fd);
      root.m_Fd = -1;
      root.m_Path.clear();
    }
    m_RootCount.store(2, std::memory_order_release);
    m_Initialised = false;
  }

  static bool Refuse(char const* path, char const* why) {
    std::string shown = path ? std::string(path).substr(0, 256) : std::string("(null)");
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: refused path \"%s\": %s",
                                            shown.c_str(), why);
    return false;
  }

  // Splits a name into the components below a root. A name starting with a root's absolute
  // path is taken relative to that root; any other leading "/" means "from the root".
  bool Clean(char const* path, int& location, std::vector<std::string>& parts) {
    parts.clear();
    if (!path || !*path) return Refuse(path, "empty");
    std::string name = path;
    if (name.size() > kMaxPath) return Refuse(path, "too long");
    for (char& c : name) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) return Refuse(path, "control byte");
      if (c == '\\') c = '/';
    }
    if (name[0] == '/') {
      int best = -1;
      for (int i = 0; i < 2; ++i) {
        std::string const& root = m_Roots[i].m_Path;
        if (!root.empty() && IsInside(name, root) &&
            (best < 0 || root.size() > m_Roots[best].m_Path.size())) {
          best = i;
        }
      }
      if (best >= 0) {
        bool sameRoots = m_Roots[0].m_Path == m_Roots[1].m_Path;
        if (location == EN_LOCATION_ANY && !sameRoots)
          location = best;
        else if (location != EN_LOCATION_ANY && location != best && !sameRoots) {
          return Refuse(path, "inside another root");
        }
        name.erase(0, m_Roots[best].m_Path.size());
      }
    }
    std::size_t at = 0;
    while (at <= name.size()) {
      std::size_t end = name.find('/', at);
      if (end == std::string::npos) end = name.size();
      std::string part = name.substr(at, end - at);
      at = end + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") return Refuse(path, "\"..\" component");
      if (part.size() > kMaxComponent) return Refuse(path, "component too long");
      parts.push_back(std::move(part));
    }
    return true;
  }

  std::vector<int> Roots(int location, bool forWrite) const {
    std::vector<int> roots;
    if (!m_Initialised) return roots;
    if (forWrite) {
      if (location == EN_LOCATION_ANY || location == EN_LOCATION_WRITE) roots.push_back(0);
      return roots;
    }
    int count = m_RootCount.load(std::memory_order_acquire);
    if (location == EN_LOCATION_ANY) {
      roots.push_back(0);
      if (m_Roots[1].m_Path != m_Roots[0].m_Path) roots.push_back(1);
      for (int mount = 2; mount < count; ++mount) roots.push_back(mount);
    } else if (location >= 0 && location < count) {
      roots.push_back(location);
    }
    return roots;
  }

  // Opens `rel` (components as spelled on disk, "" for the root itself) beneath a root.
  int OpenBeneath(int root, std::string const& rel, int flags, mode_t mode = 0644) {
    char const* name = rel.empty() ? "." : rel.c_str();
    if (g_HaveOpenat2.load(std::memory_order_relaxed)) {
      int fd = Openat2(m_Roots[root].m_Fd, name, flags, mode);
      if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
      g_HaveOpenat2.store(0, std::memory_order_relaxed);
    }
    // realpath must stay inside the root; a new file is checked through its folder.
    std::string full = m_Roots[root].m_Path + "/" + (rel.empty() ? "." : rel);
    std::string check = full, leaf;
    if (flags & O_CREAT) {
      std::size_t slash = full.rfind('/');
      check = full.substr(0, slash);
      leaf = full.substr(slash);
    }
    char resolved[PATH_MAX];
    if (!realpath(check.c_str(), resolved) || !IsInside(resolved, m_Roots[root].m_Path)) {
      errno = EXDEV;
      return -1;
    }
    std::string target = std::string(resolved) + leaf;
    return open(target.c_str(), flags | O_CLOEXEC | ((flags & O_CREAT) ? O_NOFOLLOW : 0), mode);
  }

  // The entry of the folder `dirFd` that matches `name`: exactly, else the one entry whose
  // ASCII lower case equals the name's (the byte-wise smaller of two, with one warning).
  // `absent` tells "no such name" from a folder that could not be read; `folderInfo`, when
  // given, is the folder's own fstat.
  bool FindEntry(int dirFd, std::string const& folderKey, std::string const& name,
                 std::string& spelled, bool* absent = nullptr,
                 struct stat const* folderInfo = nullptr) {
    if (absent) *absent = false;
    struct stat info;
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      spelled = name;
      return true;
    }
    if (folderInfo)
      info = *folderInfo;
    else if (fstat(dirFd, &info) != 0)
      return false;
    std::string lower = LowerAscii(name);
    {
      std::shared_lock<std::shared_mutex> guard(m_CacheLock);
      auto it = m_Cache.find(folderKey);
      if (it != m_Cache.end() && it->second.m_Time.tv_sec == info.st_mtim.tv_sec &&
          it->second.m_Time.tv_nsec == info.st_mtim.tv_nsec) {
        auto found = it->second.m_Names.find(lower);
        if (found == it->second.m_Names.end()) {
          if (absent) *absent = true;
          return false;
        }
        spelled = found->second;
        return true;
      }
    }
    st_Folder folder;
    folder.m_Time = info.st_mtim;
    bool clash = false;
    int listFd = dup(dirFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
      if (listFd >= 0) close(listFd);
      return false;
    }
    while (dirent* entry = readdir(dir)) {
      std::string entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      auto [it, fresh] = folder.m_Names.emplace(LowerAscii(entryName), entryName);
      if (!fresh) {
        clash = true;
        if (entryName < it->second) it->second = entryName;
      }
    }
    closedir(dir);

    std::unique_lock<std::shared_mutex> guard(m_CacheLock);
    if (clash && m_WarnedFolders.insert(folderKey).second) {
      cl_LogSystem::GetInstance()->LogWarning(
          "@files cl_FileSystem: folder \"%s\" holds names that differ only in case",
          folderKey.c_str());
    }
    st_Folder& cached = m_Cache[folderKey] = std::move(folder);
    auto found = cached.m_Names.find(lower);
    if (found == cached.m_Names.end()) {
      if (absent) *absent = true;
      return false;
    }
    spelled = found->second;
    return true;
  }

  // Walks the components under one root. For writing, the last component may be new (it keeps
  // the caller's spelling) and the open folder that holds it is handed out.
  // A walk for reading is kept (see st_Walked) and answered again without opening a folder.
  bool Walk(int root, std::vector<std::string> const& parts, bool forWrite, std::string& rel,
            int* parentFd = nullptr, std::string* parentKey = nullptr) {
    if (forWrite || parentFd) return WalkFolders(root, parts, forWrite, rel, parentFd, parentKey);
    std::string key = std::to_string(root) + ":";
    for (std::string const& part : parts) key.append(part).push_back('/');
    {
      std::shared_lock<std::shared_mutex> guard(m_CacheLock);
      auto it = m_Walked.find(key);
      if (it != m_Walked.end() && StillSo(root, it->second)) {
        rel = it->second.m_Rel;
        return it->second.m_Found;
      }
    }
    st_Walked walked;
    bool absent = false;
    bool const found =
        WalkFolders(root, parts, false, rel, nullptr, nullptr, &walked.m_Folders, &absent);
    if (found || absent) {
      walked.m_Rel = found ? rel : std::string();
      walked.m_Found = found;
      Keep(std::move(key), std::move(walked));
    }
    return found;
  }

  // Whether every folder a kept walk read still is the folder it was, unchanged since.
  bool StillSo(int root, st_Walked const& walked) const {
    for (st_FolderMark const& mark : walked.m_Folders) {
      struct stat info;
      int const got = mark.m_Rel.empty()
                          ? fstat(m_Roots[root].m_Fd, &info)
                          : fstatat(m_Roots[root].m_Fd, mark.m_Rel.c_str(), &info, 0);
      if (got != 0 || !S_ISDIR(info.st_mode) || info.st_dev != mark.m_Device ||
          info.st_ino != mark.m_Inode || info.st_mtim.tv_sec != mark.m_Time.tv_sec ||
          info.st_mtim.tv_nsec != mark.m_Time.tv_nsec ||
          info.st_ctim.tv_sec != mark.m_Change.tv_sec ||
          info.st_ctim.tv_nsec != mark.m_Change.tv_nsec) {
        return false;
      }
    }
    return true;
  }

  // Keeps a walk whose folders' entries have all settled: any later change of the entries then
  // gives a folder a later time than the one noted.
  void Keep(std::string key, st_Walked walked) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    for (st_FolderMark const& mark : walked.m_Folders) {
      if (mark.m_Time.tv_sec > now.tv_sec - kSettledSeconds) return;
    }
    std::unique_lock<std::shared_mutex> guard(m_CacheLock);
    if (m_Walked.size() >= kMaxWalked) m_Walked.clear();
    m_Walked[std::move(key)] = std::move(walked);
  }

  // The walk itself, component by component. With `marks` every folder read is noted; `absent`
  // is set when the walk ended at a name its folder does not hold.
  bool WalkFolders(int root, std::vector<std::string> const& parts, bool forWrite, std::string& rel,
                   int* parentFd, std::string* parentKey,
                   std::vector<st_FolderMark>* marks = nullptr, bool* absent = nullptr) {
    rel.clear();
    int dirFd = OpenBeneath(root, "", O_RDONLY | O_DIRECTORY);
    if (dirFd < 0) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      bool last = i + 1 == parts.size();
      std::string folderKey = std::to_string(root) + ":" + rel;
      std::string spelled;
      struct stat folderInfo;
      bool const noted = marks && fstat(dirFd, &folderInfo) == 0;
      if (marks && !noted) {
        close(dirFd);
        return false;
      }
      if (noted) {
        marks->push_back(
            {rel, folderInfo.st_dev, folderInfo.st_ino, folderInfo.st_mtim, folderInfo.st_ctim});
      }
      if (!FindEntry(dirFd, folderKey, parts[i], spelled, absent, noted ? &folderInfo : nullptr)) {
        if (!(forWrite && last)) {
          close(dirFd);
          return false;
        }
        spelled = parts[i];
      }
      if (last && parentFd) {
        *parentFd = dirFd;
        if (parentKey) *parentKey = folderKey;
        dirFd = -1;
      }
      rel += rel.empty() ? spelled : "/" + spelled;
      if (!last) {
        int next = OpenBeneath(root, rel, O_RDONLY | O_DIRECTORY);
        close(dirFd);
        if (next < 0) return false;
        dirFd = next;
      }
    }
    if (dirFd >= 0) close(dirFd);
    return true;
  }

  // Makes the missing folders of `parts` in the write root; existing ones are matched as
  // names are, new ones keep the caller's spelling.
  bool MakeWriteFolders(std::vector<std::string> const& parts) {
    if (!m_Initialised) return false;
    int dirFd = OpenBeneath(0, "", O_RDONLY | O_DIRECTORY);
    std::string rel;
    for (std::size_t i = 0; dirFd >= 0 && i < parts.size(); ++i) {
      std::string folderKey = "0:" + rel;
      std::string spelled;
      if (!FindEntry(dirFd, folderKey, parts[i], spelled)) {
        spelled = parts[i];
        if (mkdirat(dirFd, spelled.c_str(), 0755) != 0 && errno != EEXIST) {
          close(dirFd);
          return false;
        }
        Changed(folderKey);
      }
      rel += rel.empty() ? spelled : "/" + spelled;
      int next = OpenBeneath(0, rel, O_RDONLY | O_DIRECTORY);
      close(dirFd);
      dirFd = next;
    }
    if (dirFd < 0) return false;
    close(dirFd);
    return true;
  }

  // Opens a file for reading only when it is a regular file. A FIFO would block the open until
  // a writer came, and a device could do anything on open: both are refused (-1, ENXIO) without
  // blocking, by looking at the entry first and opening without waiting.
  // An entry that is itself a regular file (no link) is looked at in place; anything else
  // through a probe opened beneath the root. `opened` receives the open file's fstat.
  int OpenRegularForRead(int root, std::string const& rel, int flags,
                         struct stat* opened = nullptr) {
    struct stat info;
    bool regular = !rel.empty() &&
                   fstatat(m_Roots[root].m_Fd, rel.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(info.st_mode);
    if (!regular) {
      int probe = OpenBeneath(root, rel, O_PATH);
      if (probe < 0) return -1;
      regular = fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
      close(probe);
    }
    int fd = regular ? OpenBeneath(root, rel, flags | O_NONBLOCK) : -1;
    // The entry may have been replaced between the look and the open.
    if (fd >= 0 && !(fstat(fd, &info) == 0 && S_ISREG(info.st_mode))) {
      close(fd);
      fd = -1;
    }
    if (fd < 0) {
      if (!regular) {
        cl_LogSystem::GetInstance()->LogWarning(
            "@files cl_FileSystem: \"%s\" is not a regular file; not opened", rel.c_str());
      }
      errno = ENXIO;
      return -1;
    }
    if (opened) *opened = info;
    int status = fcntl(fd, F_GETFL);
    if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
  }

  // Opens the first match of `path` in the roots of `location`. Reads open regular files only
  // (`opened` then receives the file's fstat).
  int OpenRead(char const* path, int location, int flags, std::string* absolute,
               struct stat* opened = nullptr) {
    std::vector<std::string> parts;
    if (!Clean(path, location, parts)) return -1;
    bool const readsBytes = (flags & (O_PATH | O_DIRECTORY)) == 0;
    for (int root : Roots(location, false)) {
      std::string rel;
      if (!Walk(root, parts, false, rel)) continue;
      int fd =
          readsBytes ? OpenRegularForRead(root, rel, flags, opened) : OpenBeneath(root, rel, flags);
      if (fd < 0) continue;
      if (absolute) *absolute = m_Roots[root].m_Path + (rel.empty() ? "" : "/" + rel);
      return fd;
    }
    return -1;
  }

  // The open folder of the write root that holds `path`, and the name inside it. With
  // `mustExist` the entry must be there (matched as names are); otherwise a new last component
  // keeps the caller's spelling.
  bool OpenParent(char const* path, bool mustExist, cl_FileAccess::st_WriteTarget& target) {
    target = cl_FileAccess::st_WriteTarget();
    int location = EN_LOCATION_WRITE;
    std::vector<std::string> parts;
    if (!m_Initialised || !Clean(path, location, parts) || parts.empty()) return false;
    std::string rel;
    int dirFd = -1;
    if (!Walk(0, parts, !mustExist, rel, &dirFd, &target.m_FolderKey) || dirFd < 0) return false;
    std::size_t slash = rel.rfind('/');
    target.m_Leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
    target.m_Absolute = m_Roots[0].m_Path + "/" + rel;
    target.m_DirFd = dirFd;
    return true;
  }

  // Whether the entry `rel` of a root leads to something beneath that root. A symbolic link
  // that leads out of it (or nowhere) does not; for writing, a name not yet there does.
  bool LeadsBeneath(int root, std::string const& rel, bool forWrite) {
    int fd = OpenBeneath(root, rel, O_PATH);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    struct stat info;
    return forWrite && !rel.empty() &&
           fstatat(m_Roots[root].m_Fd, rel.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
  }

  // Replaces the file of `target` by what `fill` writes: a temporary file beside it is made
  // afresh (a stale one, or a link planted in its place, is removed first, never followed) and
  // renamed over the target when complete, so a failed write never leaves half a file and a
  // link at the target is replaced rather than written through.
  template <class F>
  bool ReplaceFile(cl_FileAccess::st_WriteTarget const& target, mode_t mode, F&& fill) {
    std::string temp = target.m_Leaf + ".tmp";
    unlinkat(target.m_DirFd, temp.c_str(), 0);
    int out = openat(target.m_DirFd, temp.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    bool ok = out >= 0 && fill(out);
    if (out >= 0) {
      ok = fsync(out) == 0 && ok;
      ok = close(out) == 0 && ok;
    }
    ok = ok && renameat(target.m_DirFd, temp.c_str(), target.m_DirFd, target.m_Leaf.c_str()) == 0;
    if (!ok && out >= 0) unlinkat(target.m_DirFd, temp.c_str(), 0);
    Changed(target.m_FolderKey);
    return ok;
  }

  // A folder this process changed: its names are read again, and so is every kept walk.
  void Changed(std::string const& folderKey) {
    std::unique_lock<std::shared_mutex> guard(m_CacheLock);
    m_Cache.erase(folderKey);
    m_Walked.clear();
  }

  // The entries of `folder` over the roots of `location`: names unique by ASCII lower case (the
  // earlier root wins, within a root the byte-wise smaller), ordered by lower-case name, names
  // starting with "." left out. The order is the same on every machine and file system.
  // False when the folder exists in none of the roots.
  bool List(char const* folder, int location, int flags,
            std::vector<std::pair<std::string, bool>>& out) {
    out.clear();
    std::vector<std::string> parts;
    bool const whole = !folder || !*folder;
    if (!whole && !Clean(folder, location, parts)) return false;
    std::map<std::string, std::pair<std::string, bool>> merged;  // lower-case name -> entry
    bool found = false;
    for (int root : Roots(location, false)) {
      std::string rel;
      if (!Walk(root, parts, false, rel)) continue;
      int dirFd = OpenBeneath(root, rel, O_RDONLY | O_DIRECTORY);
      if (dirFd < 0) continue;
      found = true;
      std::vector<std::pair<std::string, bool>> entries;
      if (DIR* dir = fdopendir(dirFd)) {
        while (dirent* entry = readdir(dir)) {
          std::string name = entry->d_name;
          if (name.empty() || name[0] == '.') continue;
          bool isDir = entry->d_type == DT_DIR;
          if (entry->d_type != DT_DIR && entry->d_type != DT_REG) {
            // A link or an unknown kind: what it leads to, as long as that stays in the root.
            int fd = OpenBeneath(root, rel.empty() ? name : rel + "/" + name, O_PATH);
            struct stat info;
            bool usable = fd >= 0 && fstat(fd, &info) == 0 &&
                          (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode));
            if (fd >= 0) close(fd);
            if (!usable) continue;
            isDir = S_ISDIR(info.st_mode);
          }
          entries.emplace_back(std::move(name), isDir);
        }
        closedir(dir);
      } else {
        close(dirFd);
      }
      std::sort(entries.begin(), entries.end());
      for (auto& entry : entries) merged.emplace(LowerAscii(entry.first), std::move(entry));
    }
    for (auto& [lower, entry] : merged) {
      if ((entry.second && (flags & EN_FIND_DIRS)) || (!entry.second && (flags & EN_FIND_FILES))) {
        out.push_back(std::move(entry));
      }
    }
    return found;
  }
};

// ---- cl_FileSystem ----

namespace {
cl_FileSystem* g_pInstance = nullptr;
}

cl_FileSystem* cl_FileSystem::GetInstance(bool create) {
  if (!g_pInstance && create) {
    g_pInstance = new cl_FileSystem();
    g_pInstance->AddRef();
  }
  return g_pInstance;
}

void cl_FileSystem::DestroyInstance() {
  if (g_pInstance) g_pInstance->Release();
  g_pInstance = nullptr;
}

cl_FileSystem::cl_FileSystem() : m_pImpl(new st_Impl()) {}

cl_FileSystem::~cl_FileSystem() { delete m_pImpl; }

bool cl_FileSystem::Init(char const* applicationPath, char const* userDir, char const* dataDir) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  m_pImpl->CloseRoots();
  {
    std::unique_lock<std::shared_mutex> guard(m_pImpl->m_CacheLock);
    m_pImpl->m_Cache.clear();
    m_pImpl->m_Walked.clear();
  }

  char const* data = dataDir && *dataDir ? dataDir : std::getenv("ORVELII_DATA_DIR");
  if (!data || !*data) data = applicationPath;
  char resolved[PATH_MAX];
  struct stat info;
  if (!data || !realpath(data, resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
    log->LogError("@files cl_FileSystem: data directory \"%s\" does not exist", data ? data : "");
    return false;
  }
  std::string dataRoot = resolved;

  std::string writeRoot;
  char const* user = userDir && *userDir ? userDir : std::getenv("ORVELII_USER_DIR");
  if (user && *user) {
    writeRoot = user;
  } else if (access(dataRoot.c_str(), W_OK) == 0) {
    writeRoot = dataRoot;
  } else if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    writeRoot = std::string(xdg) + "/orvelii";
  } else if (char const* home = std::getenv("HOME"); home && *home) {
    writeRoot = std::string(home) + "/.local/share/orvelii";
  }
  if (writeRoot.empty() || !MakeFolders(writeRoot) || !realpath(writeRoot.c_str(), resolved)) {
    log->LogError("@files cl_FileSystem: cannot use \"%s\" as the write directory",
                  writeRoot.c_str());
    return false;
  }
  writeRoot = resolved;

  std::string const paths[2] = {writeRoot, dataRoot};
  for (int i = 0; i < 2; ++i) {
    int fd = open(paths[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      log->LogError("@files cl_FileSystem: cannot open \"%s\"", paths[i].c_str());
      m_pImpl->CloseRoots();
      return false;
    }
    m_pImpl->m_Roots[i].m_Path = paths[i];
    m_pImpl->m_Roots[i].m_Fd = fd;
  }
  m_pImpl->m_Initialised = true;
  log->LogInfo("@files cl_FileSystem: data \"%s\", write \"%s\"", dataRoot.c_str(),
               writeRoot.c_str());
  return true;
}

bool cl_FileSystem::InitForTool(char const* input, char const* output) {
  namespace fs = std::filesystem;
  auto folderOf = [](char const* path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    absolute = error ? fs::path(path) : absolute.lexically_normal();
    return absolute.has_parent_path() ? absolute.parent_path() : fs::path(".");
  };
  if (!input || !*input) return false;
  fs::path const data = folderOf(input);
  fs::path const write = output && *output ? folderOf(output) : data;
  std::error_code error;
  fs::create_directories(write, error);
  return Init(data.c_str(), write.c_str(), data.c_str());
}

bool cl_FileSystem::IsInitialised() const { return m_pImpl->m_Initialised; }

char const* cl_FileSystem::GetRootPath() const { return m_pImpl->m_Roots[1].m_Path.c_str(); }

char const* cl_FileSystem::GetWriteRootPath() const { return m_pImpl->m_Roots[0].m_Path.c_str(); }

void cl_FileSystem::AppendSubDirToPath(kernel::cl_String& out, char const* base,
                                       char const* sub) const {
  std::string joined = std::string(base ? base : "") + "/" + (sub ? sub : "");
  std::string collapsed;
  collapsed.reserve(joined.size());
  for (char c : joined) {
    if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
    collapsed += c;
  }
  out = collapsed.c_str();
}

void cl_FileSystem::ConvertDelimiter(kernel::cl_String& path) const { path.Replace('\\', '/'); }

bool cl_FileSystem::Exists(char const* path, int location) {
  int fd = m_pImpl->OpenRead(path, location, O_PATH, nullptr);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int cl_FileSystem::GetFileSize(char const* path, int location) {
  struct stat info;
  int fd = m_pImpl->OpenRead(path, location, O_RDONLY, nullptr, &info);
  if (fd < 0) return -1;
  close(fd);
  return info.st_size <= INT_MAX ? static_cast<int>(info.st_size) : -1;
}

namespace {

// The rest of a read: the whole of the open regular file `fd` (of fstat `info`) into `out`, which
// stays empty when the file is too large to read. Closes `fd`.
bool ReadOpenFile(int fd, struct stat const& info, char const* path,
                  std::vector<unsigned char>& out) {
  bool ok = info.st_size <= cl_FileSystem::ms_MaxReadSize;
  if (!ok) {
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: \"%s\" is not a readable file",
                                            path);
  }
  if (ok) {
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t got = read(fd, out.data() + done, out.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    out.resize(done);  // a file that shrank while read gives what was there
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
}

}  // namespace

bool cl_FileSystem::ReadFile(char const* path, std::vector<unsigned char>& out, int location) {
  out.clear();
  struct stat info;
  int fd = m_pImpl->OpenRead(path, location, O_RDONLY, nullptr, &info);
  return fd >= 0 && ReadOpenFile(fd, info, path, out);
}

cl_FileSystem::en_ReadResult cl_FileSystem::ReadFileUpTo(char const* path,
                                                         std::vector<unsigned char>& out,
                                                         std::size_t limit, int location) {
  out.clear();
  struct stat info;
  int fd = m_pImpl->OpenRead(path, location, O_RDONLY, nullptr, &info);
  if (fd < 0) return EN_READ_MISSING;
  bool const missing = info.st_size > INT_MAX;  // as GetFileSize tells it
  if (missing || static_cast<std::size_t>(info.st_size) > limit) {
    close(fd);
    return missing ? EN_READ_MISSING : EN_READ_TOO_LARGE;
  }
  return ReadOpenFile(fd, info, path, out) ? EN_READ_DONE : EN_READ_FAILED;
}

bool cl_FileSystem::ResolvePath(char const* path, kernel::cl_String& absolute, int location,
                                bool forWrite) {
  std::vector<std::string> parts;
  if (!m_pImpl->Clean(path, location, parts)) return false;
  for (int root : m_pImpl->Roots(location, forWrite)) {
    std::string rel;
    if (!m_pImpl->Walk(root, parts, forWrite, rel)) continue;
    std::string full = m_pImpl->m_Roots[root].m_Path + (rel.empty() ? "" : "/" + rel);
    if (!m_pImpl->LeadsBeneath(root, rel, forWrite)) {
      cl_LogSystem::GetInstance()->LogWarning(
          "@files cl_FileSystem: \"%s\" is a link that leads out of its root", full.c_str());
      continue;
    }
    absolute = full.c_str();
    return true;
  }
  return false;
}

bool cl_FileSystem::CreateDirectory(char const* path) {
  int location = EN_LOCATION_WRITE;
  std::vector<std::string> parts;
  if (!m_pImpl->Clean(path, location, parts)) return false;
  if (m_pImpl->MakeWriteFolders(parts)) return true;
  cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: cannot create the folder \"%s\"",
                                          path);
  return false;
}

int cl_FileSystem::AddMountPoint(char const* folder) {
  cl_LogSystem* log = cl_LogSystem::GetInstance();
  st_Impl& impl = *m_pImpl;
  int location = EN_LOCATION_ANY;
  std::vector<std::string> parts;
  if (!impl.m_Initialised || !impl.Clean(folder, location, parts)) return -1;
  for (int root : impl.Roots(location, false)) {
    if (root >= 2) break;  // mounts lie inside the write or data root
    std::string rel;
    if (!impl.Walk(root, parts, false, rel)) continue;
    int fd = impl.OpenBeneath(root, rel, O_RDONLY | O_DIRECTORY);
    if (fd < 0) continue;
    char resolved[PATH_MAX];
    std::string full = impl.m_Roots[root].m_Path + (rel.empty() ? "" : "/" + rel);
    if (!realpath(full.c_str(), resolved) || !IsInside(resolved, impl.m_Roots[root].m_Path)) {
      close(fd);
      continue;
    }
    std::lock_guard<std::mutex> guard(impl.m_MountLock);
    int count = impl.m_RootCount.load(std::memory_order_relaxed);
    for (int mount = 2; mount < count; ++mount) {
      if (impl.m_Roots[mount].m_Path == resolved) {
        close(fd);
        return mount;
      }
    }
    if (count >= st_Impl::kMaxRoots) {
      close(fd);
      log->LogError("@files cl_FileSystem: too many mount points, \"%s\" not added", folder);
      return -1;
    }
    impl.m_Roots[count].m_Path = resolved;
    impl.m_Roots[count].m_Fd = fd;
    impl.m_RootCount.store(count + 1, std::memory_order_release);
    return count;
  }
  log->LogWarning("@files cl_FileSystem: mount point \"%s\" is no folder inside the roots",
                  folder ? folder : "");
  return -1;
}

bool cl_FileSystem::GetFileTime(char const* path, int64_t& seconds, int location) {
  int fd = m_pImpl->OpenRead(path, location, O_PATH, nullptr);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  close(fd);
  if (ok) seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  return ok;
}

namespace {

bool WriteRootOnly(char const* what, char const* path, int location) {
  if (location == cl_FileSystem::EN_LOCATION_ANY || location == cl_FileSystem::EN_LOCATION_WRITE) {
    return true;
  }
  cl_LogSystem::GetInstance()->LogWarning(
      "@files cl_FileSystem: %s \"%s\": only the write directory can be changed", what,
      path ? path : "");
  return false;
}

}  // namespace

bool cl_FileSystem::Delete(char const* path, int location) {
  if (!WriteRootOnly("delete", path, location)) return false;
  cl_FileAccess::st_WriteTarget target;
  if (!m_pImpl->OpenParent(path, true, target)) {
    cl_LogSystem::GetInstance()->LogInfo("@files cl_FileSystem: nothing to delete at \"%s\"",
                                         path ? path : "");
    return false;
  }
  struct stat info;
  bool ok = fstatat(target.m_DirFd, target.m_Leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(info.st_mode) && unlinkat(target.m_DirFd, target.m_Leaf.c_str(), 0) == 0;
  if (!ok) {
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: cannot delete \"%s\"",
                                            target.m_Absolute.c_str());
  }
  m_pImpl->Changed(target.m_FolderKey);
  close(target.m_DirFd);
  return ok;
}

bool cl_FileSystem::Rename(char const* from, char const* to) {
  cl_FileAccess::st_WriteTarget source, target;
  bool ok = m_pImpl->OpenParent(from, true, source);
  if (ok && m_pImpl->OpenParent(to, false, target)) {
    ok =
        renameat(source.m_DirFd, source.m_Leaf.c_str(), target.m_DirFd, target.m_Leaf.c_str()) == 0;
    m_pImpl->Changed(target.m_FolderKey);
    close(target.m_DirFd);
  } else {
    ok = false;
  }
  if (!ok) {
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: cannot rename \"%s\" to \"%s\"",
                                            from ? from : "", to ? to : "");
  }
  if (source.m_DirFd < 0) return false;
  m_pImpl->Changed(source.m_FolderKey);
  close(source.m_DirFd);
  return ok;
}

// The copy is written beside the target under a temporary name and renamed over it when it is
// complete, so a failed copy never leaves half a file.
bool cl_FileSystem::Copy(char const* from, char const* to) {
  constexpr std::size_t kBlock = 1024 * 1024;
  int in = m_pImpl->OpenRead(from, EN_LOCATION_ANY, O_RDONLY, nullptr);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (in >= 0) close(in);
    cl_LogSystem::GetInstance()->LogWarning(
        "@files cl_FileSystem: cannot copy \"%s\": no such file", from ? from : "");
    return false;
  }
  cl_FileAccess::st_WriteTarget target;
  if (!m_pImpl->OpenParent(to, false, target)) {
    close(in);
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: cannot copy to \"%s\"",
                                            to ? to : "");
    return false;
  }
  std::vector<unsigned char> block(kBlock);
  bool ok = m_pImpl->ReplaceFile(target, 0644, [&](int out) {
    for (;;) {
      ssize_t got = read(in, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return got == 0;
      if (!WriteAll(out, block.data(), static_cast<std::size_t>(got))) return false;
    }
  });
  if (!ok) {
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: copying \"%s\" to \"%s\" failed",
                                            from, target.m_Absolute.c_str());
  }
  close(target.m_DirFd);
  close(in);
  return ok;
}

bool cl_FileSystem::WriteFile(char const* path, void const* data, std::size_t size, int flags) {
  cl_FileAccess::st_WriteTarget target;
  if ((size > 0 && !data) || !m_pImpl->OpenParent(path, false, target)) {
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: cannot write \"%s\"",
                                            path ? path : "");
    return false;
  }
  mode_t mode = (flags & EN_WRITE_OWNER_ONLY) ? 0600 : 0644;
  bool ok = m_pImpl->ReplaceFile(target, mode, [&](int out) { return WriteAll(out, data, size); });
  if (!ok) {
    cl_LogSystem::GetInstance()->LogWarning("@files cl_FileSystem: writing \"%s\" failed",
                                            target.m_Absolute.c_str());
  }
  close(target.m_DirFd);
  return ok;
}

int cl_FileSystem::FindFirst(char const* folder, kernel::cl_String& name, int location, int flags) {
  name = "";
  std::vector<std::pair<std::string, bool>> entries;
  if (!m_pImpl->List(folder, location, flags, entries)) return -1;
  std::lock_guard<std::mutex> guard(m_pImpl->m_ListingLock);
  for (int handle = 0; handle < st_Impl::kMaxListings; ++handle) {
    st_Impl::st_Listing& listing = m_pImpl->m_Listings[handle];
    if (listing.m_Open) continue;
    listing.m_Open = true;
    listing.m_Entries = std::move(entries);
    listing.m_Position = 0;
    if (!listing.m_Entries.empty()) name = listing.m_Entries[0].first.c_str();
    return handle;
  }
  cl_LogSystem::GetInstance()->LogWarning(
      "@files cl_FileSystem: more than %d listings open, \"%s\" not listed", st_Impl::kMaxListings,
      folder ? folder : "");
  return -1;
}

bool cl_FileSystem::FindNext(int handle, kernel::cl_String& name) {
  std::lock_guard<std::mutex> guard(m_pImpl->m_ListingLock);
  if (handle < 0 || handle >= st_Impl::kMaxListings || !m_pImpl->m_Listings[handle].m_Open) {
    return false;
  }
  st_Impl::st_Listing& listing = m_pImpl->m_Listings[handle];
  if (listing.m_Position + 1 >= listing.m_Entries.size()) {
    listing.m_Position = listing.m_Entries.size();
    return false;
  }
  name = listing.m_Entries[++listing.m_Position].first.c_str();
  return true;
}

bool cl_FileSystem::IsDirectory(int handle) {
  std::lock_guard<std::mutex> guard(m_pImpl->m_ListingLock);
  if (handle < 0 || handle >= st_Impl::kMaxListings) return false;
  st_Impl::st_Listing const& listing = m_pImpl->m_Listings[handle];
  return listing.m_Open && listing.m_Position < listing.m_Entries.size() &&
         listing.m_Entries[listing.m_Position].second;
}

void cl_FileSystem::FindClose(int handle) {
  std::lock_guard<std::mutex> guard(m_pImpl->m_ListingLock);
  if (handle < 0 || handle >= st_Impl::kMaxListings) return;
  m_pImpl->m_Listings[handle] = st_Impl::st_Listing();
}

int cl_FileSystem::GetFileCount(char const* folder, int location) {
  std::vector<std::pair<std::string, bool>> entries;
  m_pImpl->List(folder, location, EN_FIND_FILES, entries);
  return static_cast<int>(entries.size());
}

// ---- cl_FileAccess ----

int cl_FileAccess::OpenForRead(char const* path, int location, std::string* absolute) {
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  if (!files || !files->IsInitialised()) return -1;
  return files->m_pImpl->OpenRead(path, location, O_RDONLY, absolute);
}

bool cl_FileAccess::OpenFolderForWrite(char const* path, st_WriteTarget& target) {
  target = st_WriteTarget();
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  return files && files->m_pImpl->OpenParent(path, false, target);
}

void cl_FileAccess::FolderChanged(std::string const& folderKey) {
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  if (files) files->m_pImpl->Changed(folderKey);
}

}  // namespace yarvo::services
