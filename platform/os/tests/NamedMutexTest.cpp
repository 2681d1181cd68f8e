/*
 * Exercises named mutexes through several objects in one process: objects opened under one name
 * must act as a single mutex owned by a thread, while private ones stay separate. Because the
 * owner may lock again, contention shows only from a second thread, which LockFromOtherThread
 * supplies. Tests declare their st_TestName before the mutexes, so its destructor removes the lock
 * file after they are gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "os/NamedMutex.h"

using yarvo::platform::os::NamedMutex;

namespace {

// A name unique to this test process (tests run in parallel processes) whose lock file goes
// with the test.
struct st_TestName {
  std::string m_Name;
  explicit st_TestName(char const* stem)
      : m_Name(std::string("test-") + stem + "-" + std::to_string(getpid())) {}
  ~st_TestName() { unlink(NamedMutex::LockFilePath(m_Name.c_str()).c_str()); }
  char const* c_str() const { return m_Name.c_str(); }
};

// Unlocks on the thread that locked, since ownership belongs to the thread, so a true result
// leaves the mutex free again. The join comes before result is read, which is why a plain bool is
// enough.
bool LockFromOtherThread(NamedMutex& mutex, unsigned int milliseconds) {
  bool result = false;
  std::thread other([&] {
    result = mutex.Lock(milliseconds);
    if (result) mutex.Unlock();
  });
  other.join();
  return result;
}

}  // namespace

TEST(NamedMutex, OwnerLocksRecursivelyAndOthersWaitUntilTheLastUnlock) {
  st_TestName name("recursive");
  std::unique_ptr<NamedMutex> first(NamedMutex::Open(name.c_str(), false));
  std::unique_ptr<NamedMutex> second(NamedMutex::Open(name.c_str(), false));
  ASSERT_TRUE(first && second);

  EXPECT_FALSE(first->Unlock());  // not owned
  ASSERT_TRUE(first->Lock(0));
  EXPECT_TRUE(second->Lock(0));  // one mutex: its owner takes it again through any object
  EXPECT_FALSE(LockFromOtherThread(*second, 10));
  // Two locks were taken, one through each object, so one is still held after this and the other
  // thread must fail.
  EXPECT_TRUE(first->Unlock());
  EXPECT_FALSE(LockFromOtherThread(*first, 10));
  EXPECT_TRUE(second->Unlock());
  EXPECT_TRUE(LockFromOtherThread(*first, 10));
  EXPECT_FALSE(second->Unlock());
}

TEST(NamedMutex, TimedLockGivesUpAfterItsTimeout) {
  st_TestName name("timeout");
  // Opened with true, the mutex already belongs to this thread, so the waiter cannot get it.
  std::unique_ptr<NamedMutex> holder(NamedMutex::Open(name.c_str(), true));
  std::unique_ptr<NamedMutex> waiter(NamedMutex::Open(name.c_str(), false));
  ASSERT_TRUE(holder && waiter);
  bool result = true;
  auto took = std::chrono::milliseconds(0);
  std::thread other([&] {
    auto start = std::chrono::steady_clock::now();
    result = waiter->Lock(10);
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  });
  other.join();
  EXPECT_FALSE(result);
  // Never before its timeout; how much later is the machine's business.
  EXPECT_GE(took.count(), 10);
  EXPECT_TRUE(holder->Unlock());
}

TEST(NamedMutex, PrivateMutexesAreSeparateObjects) {
  // The first is opened owned and the second free. If they shared one mutex, the other thread
  // could not lock the second.
  std::unique_ptr<NamedMutex> first(NamedMutex::Open(nullptr, true));
  std::unique_ptr<NamedMutex> second(NamedMutex::Open("", false));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(LockFromOtherThread(*second, 0));
  EXPECT_FALSE(LockFromOtherThread(*first, 0));
}

TEST(NamedMutex, LockFilesArePerUserAndNamesNeverShareOne) {
  std::string plain = NamedMutex::LockFilePath("cl_OrvelIIGame");
  EXPECT_NE(plain.find("orvelii-"), std::string::npos);
  EXPECT_NE(plain.find("cl_OrvelIIGame.lock"), std::string::npos);
  std::string slash = NamedMutex::LockFilePath("a/b");
  // '/' cannot stand in a file name and is written as its code, 2F. Turning it into '_' would make
  // "a/b" and "a_b" share a lock file.
  EXPECT_NE(slash.find("a%2Fb.lock"), std::string::npos);
  EXPECT_NE(slash, NamedMutex::LockFilePath("a_b"));
  EXPECT_EQ(NamedMutex::LockFilePath(std::string(300, 'x').c_str()), "");
  // A name that is too long is refused and not cut, as cutting could bring two names together in
  // one file.
  EXPECT_EQ(NamedMutex::Open(std::string(300, 'x').c_str(), false), nullptr);

  st_TestName name("mode");
  std::unique_ptr<NamedMutex> mutex(NamedMutex::Open(name.c_str(), false));
  ASSERT_TRUE(mutex);
  struct stat info {};
  ASSERT_EQ(stat(NamedMutex::LockFilePath(name.c_str()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}
