/*
 * Checks how the kernel's stack orders and copies its entries, and how the singleton manager gives
 * up the objects registered with it. Objects derived from the logging template append their names
 * to a vector when destroyed, so the log shows both which entries were deleted and in what order.
 * The tests that use a log declare it before the manager, because the manager's destructor may
 * still delete entries that write to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/SingletonManager.h"
#include "kernel/Stack.h"

using yarvo::cl_Root;
using yarvo::cl_RootRef;
using yarvo::kernel::cl_SingletonManager;
using yarvo::kernel::cl_Stack;

namespace {

// Writes its name into a shared log when it goes.
template <class Base>
class cl_Logged : public Base {
 public:
  cl_Logged(std::string name, std::vector<std::string>* log)
      : m_Name(std::move(name)), m_pLog(log) {}
  ~cl_Logged() override { m_pLog->push_back(m_Name); }
  std::string m_Name;
  std::vector<std::string>* m_pLog;
};
using cl_LoggedRoot = cl_Logged<cl_Root>;
using cl_LoggedRef = cl_Logged<cl_RootRef>;

// A manager of its own, apart from the process's.
class cl_TestManager : public cl_SingletonManager {};

// Collects entries in iteration order, which runs from the top of the stack down.
std::vector<cl_Root*> Entries(cl_Stack<cl_Root*> const& stack) {
  std::vector<cl_Root*> entries;
  for (cl_Root* entry : stack) entries.push_back(entry);
  return entries;
}

}  // namespace

TEST(Stack, PushesOnTopAndCopiesInOrder) {
  // The roots are locals, so the stack under test may only hold their addresses and must not
  // delete them.
  cl_Root a, b, c;
  cl_Stack<cl_Root*> stack;
  EXPECT_STREQ(stack.NameOfClass(), "cl_Stack");
  EXPECT_STREQ(stack.begin().NameOfClass(), "cl_Iterator");
  EXPECT_TRUE(stack.begin() == stack.end());
  stack.Push(&a);
  stack.Push(&b);
  stack.Push(&c);
  EXPECT_EQ(stack.GetCount(), 3);
  EXPECT_EQ(Entries(stack), (std::vector<cl_Root*>{&c, &b, &a}));

  cl_Stack<cl_Root*> copy(stack);
  EXPECT_EQ(Entries(copy), Entries(stack));
  cl_Root* top = nullptr;
  ASSERT_TRUE(copy.Pop(top));
  EXPECT_EQ(top, &c);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(stack.GetCount(), 3);  // the copy's nodes are its own
  copy = stack;
  EXPECT_EQ(Entries(copy), Entries(stack));
  copy.Clear();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(copy.Pop(top));
}

TEST(SingletonManager, DestroysNewestFirst) {
  std::vector<std::string> log;
  auto* kept = new cl_LoggedRef("kept", &log);
  // The count starts at 0, so this makes it 1 and registering makes it 2. Shutdown gives back only
  // the manager's reference, which is why "kept" is absent from the log.
  kept->AddRef();  // someone else holds it too
  {
    cl_TestManager manager;
    manager.RegisterSingleton(new cl_LoggedRoot("A", &log));
    manager.RegisterSingleton(kept);
    manager.RegisterSingleton(nullptr);
    manager.RegisterSingleton(new cl_LoggedRef("B", &log));
    manager.RegisterSingleton(new cl_LoggedRoot("C", &log));
    EXPECT_EQ(kept->GetRefCnt(), 2);
    manager.ShutDown();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(kept->GetRefCnt(), 1);
    // A manager that has been shut down still takes new entries.
    manager.RegisterSingleton(new cl_LoggedRoot("late", &log));
  }  // the destructor shuts down what came after
  EXPECT_EQ(log.back(), "late");
  kept->Release();
  EXPECT_EQ(log.back(), "kept");
}

TEST(SingletonManager, ShutdownSingletonEmptiesEveryEntry) {
  std::vector<std::string> log;
  cl_TestManager manager;
  auto* twice = new cl_LoggedRef("twice", &log);
  twice->AddRef();
  manager.RegisterSingleton(twice);
  manager.RegisterSingleton(twice);
  EXPECT_EQ(twice->GetRefCnt(), 3);
  manager.ShutdownSingleton(twice);
  EXPECT_EQ(twice->GetRefCnt(), 1);  // released once per entry
  EXPECT_TRUE(log.empty());

  // This object lives on the test's own stack, so a delete by the manager would be an invalid
  // free.
  cl_LoggedRoot plain("plain", &log);
  manager.RegisterSingleton(&plain);
  manager.ShutdownSingleton(&plain);  // detached, not deleted
  manager.ShutdownSingleton(nullptr);
  manager.ShutDown();  // skips the empty entries
  EXPECT_TRUE(log.empty());
  twice->Release();
  EXPECT_EQ(log, (std::vector<std::string>{"twice"}));
}

TEST(SingletonManager, OneInstance) {
  EXPECT_EQ(&cl_SingletonManager::GetInstance(), &cl_SingletonManager::GetInstance());
  EXPECT_STREQ(cl_SingletonManager::GetInstance().NameOfClass(), "cl_SingletonManager");
}
