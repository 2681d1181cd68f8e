#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kernel/SyncObjects.h"
#include "os/NamedMutex.h"

using namespace yarvo::kernel;

namespace {

// Counts what a lock does to it and answers Unlock as told.
class cl_FakeSync : public i_SimpleSyncObject {
 public:
  int m_Locks = 0;
  int m_Unlocks = 0;
  bool m_UnlockResult = true;
  bool Lock(unsigned int) override { return Lock(); }
  bool Lock() override {
    ++m_Locks;
    return true;
  }
  bool Unlock() override {
    ++m_Unlocks;
    return m_UnlockResult;
  }
};

// A mutex name unique to this test process (tests run in parallel processes) whose lock file
// goes with the test.
struct st_TestName {
  std::string m_Name;
  explicit st_TestName(char const* stem)
      : m_Name(std::string("kernel-") + stem + "-" + std::to_string(getpid())) {}
  ~st_TestName() { unlink(yarvo::platform::os::NamedMutex::LockFilePath(m_Name.c_str()).c_str()); }
  char const* c_str() const { return m_Name.c_str(); }
};

}  // namespace

TEST(SingleLock, GuardsAScopeAndNeverEntersOrLeavesTwice) {
  cl_FakeSync sync;
  {
    cl_SingleLock lock(&sync, true);
    EXPECT_TRUE(lock.IsValid());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_FALSE(lock.Lock());  // held already: not entered again
    EXPECT_EQ(sync.m_Locks, 1);
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(lock.Unlock());
  }
  EXPECT_EQ(sync.m_Unlocks, 1);  // the destructor did not leave again

  {
    cl_SingleLock lock(&sync, false);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    sync.m_UnlockResult = false;
    EXPECT_FALSE(lock.Unlock());  // a failed unlock keeps the lock held...
    EXPECT_TRUE(lock.IsLocked());
  }
  EXPECT_EQ(sync.m_Unlocks, 3);  // ...so the destructor tries again

  cl_SingleLock none(nullptr, true);
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.IsLocked());
  EXPECT_FALSE(none.Lock());
  EXPECT_FALSE(none.Unlock());
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  i_SimpleSyncObject* section = cl_KernelObjectsFactory::CreateCriticalSection();
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(section->Lock());
  EXPECT_TRUE(section->Lock(0));  // the holder enters again; the timeout plays no part

  std::atomic<bool> entered{false};
  std::thread other([&] {
    EXPECT_FALSE(section->Unlock());  // not held by this thread
    section->Lock();
    entered = true;
    section->Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);
  EXPECT_TRUE(section->Unlock());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);  // entered twice, left once: still held
  EXPECT_TRUE(section->Unlock());
  other.join();
  EXPECT_TRUE(entered);
  EXPECT_FALSE(section->Unlock());
  cl_KernelObjectsFactory::DestroyCriticalSection(section);
  cl_KernelObjectsFactory::DestroyCriticalSection(nullptr);
}

TEST(Mutex, SecondObjectOfANameTimesOutWhileAnotherThreadHoldsIt) {
  st_TestName name("mutex");
  i_ComplexSyncObject* first = cl_KernelObjectsFactory::GetMutex(name.c_str(), false);
  i_ComplexSyncObject* second = cl_KernelObjectsFactory::GetMutex(name.c_str(), false);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->IsValid());

  std::atomic<int> step{0};
  std::thread holder([&] {
    EXPECT_TRUE(first->Lock());
    step = 1;
    while (step != 2) std::this_thread::yield();
    EXPECT_TRUE(first->Unlock());  // really releases
    step = 3;
  });
  while (step != 1) std::this_thread::yield();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(second->Lock(10));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(10));  // never before its timeout
  EXPECT_FALSE(second->Unlock());                    // not the owner
  step = 2;
  holder.join();
  EXPECT_TRUE(second->Lock(10));
  EXPECT_TRUE(second->Unlock(1, nullptr));  // accepted, does nothing
  EXPECT_TRUE(second->Unlock());
  cl_KernelObjectsFactory::ReleaseMutex(first);
  cl_KernelObjectsFactory::ReleaseMutex(second);
  cl_KernelObjectsFactory::ReleaseMutex(nullptr);
}

// The program's single-instance check: a second process asks for the mutex named after the
// game class with initial ownership and waits 10 ms.
TEST(Mutex, SecondProcessIsRefusedUntilTheFirstEnds) {
  st_TestName name("instance");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    i_ComplexSyncObject* mutex = cl_KernelObjectsFactory::GetMutex(name.c_str(), true);
    char byte = mutex && mutex->Lock(10) ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    _exit(0);  // never unlocked: the end of the process frees it
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  i_ComplexSyncObject* mutex = cl_KernelObjectsFactory::GetMutex(name.c_str(), true);
  ASSERT_TRUE(mutex && mutex->IsValid());
  EXPECT_FALSE(mutex->Lock(10));
  (void)!write(release[1], &byte, 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(mutex->Lock(10));
  EXPECT_TRUE(mutex->Unlock());
  cl_KernelObjectsFactory::ReleaseMutex(mutex);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(Mutex, ThatCannotBeMadeRefusesEverything) {
  i_ComplexSyncObject* mutex =
      cl_KernelObjectsFactory::GetMutex(std::string(300, 'x').c_str(), true);
  ASSERT_NE(mutex, nullptr);
  EXPECT_FALSE(mutex->IsValid());
  EXPECT_FALSE(mutex->Lock(10));
  EXPECT_FALSE(mutex->Lock());
  EXPECT_FALSE(mutex->Unlock());
  cl_KernelObjectsFactory::ReleaseMutex(mutex);
}
