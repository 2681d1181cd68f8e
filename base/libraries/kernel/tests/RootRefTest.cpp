#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/Array.h"
#include "kernel/RootRef.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"

using namespace yarvo;
using yarvo::kernel::cl_Array;

namespace {

// Counts its destructions so tests can see when the last reference went.
class cl_Tracked : public cl_RootRef {
 public:
  explicit cl_Tracked(int* deaths = nullptr) : m_pDeaths(deaths) {}
  ~cl_Tracked() override {
    if (m_pDeaths) ++*m_pDeaths;
  }
  int* m_pDeaths;
};

// Holds the only reference to another object.
class cl_Holder : public cl_RootRef {
 public:
  cl_SmartPointer<cl_RootRef> m_spHeld;
};

}  // namespace

TEST(RootRef, ReleaseDeletesBelowOne) {
  int deaths = 0;
  (new cl_Tracked(&deaths))->Release();  // never referenced: count falls to -1
  EXPECT_EQ(deaths, 1);

  auto* twice = new cl_Tracked(&deaths);
  twice->AddRef();
  twice->AddRef();
  EXPECT_EQ(twice->Release(), 1);
  EXPECT_EQ(deaths, 1);
  twice->Release();
  EXPECT_EQ(deaths, 2);

  auto* quiet = new cl_Tracked(&deaths);
  quiet->AddRef();
  EXPECT_EQ(quiet->ReleaseNoDelete(), 0);
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(quiet->GetRefCnt(), 0);
  quiet->Release();
  EXPECT_EQ(deaths, 3);
}

// Reads its own count as it goes, and what the threads that owned it wrote before they let go.
class cl_Witness : public cl_RootRef {
 public:
  cl_Witness(int* countSeen, int* sumSeen) : m_pCountSeen(countSeen), m_pSumSeen(sumSeen) {}
  ~cl_Witness() override {
    *m_pCountSeen = GetRefCnt();
    int sum = 0;
    for (int value : m_Written) sum += value;
    *m_pSumSeen = sum;
  }
  int m_Written[8] = {};
  int* m_pCountSeen;
  int* m_pSumSeen;
};

// The last reference goes by the plain path and every other one by the locked decrement: the
// count reads 0 while the object goes, whichever owner was last, and the last one sees what
// every owner on another thread wrote before its release (the thread sanitizer's build watches
// that ordering).
TEST(RootRef, TheLastReleaseSeesTheOtherOwnersAndACountOfNone) {
  int count = -1;
  int sum = -1;
  { cl_SmartPointer<cl_Witness> only(new cl_Witness(&count, &sum)); }
  EXPECT_EQ(count, 0);
  EXPECT_EQ(sum, 0);

  for (int round = 0; round < 50; ++round) {
    count = -1;
    sum = -1;
    auto* object = new cl_Witness(&count, &sum);
    std::vector<cl_SmartPointer<cl_Witness>> owners(8, cl_SmartPointer<cl_Witness>(object));
    ASSERT_EQ(object->GetRefCnt(), 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&owners, t] {
        owners[t]->m_Written[t] = t + 1;
        owners[t] = nullptr;
      });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(count, 0) << round;
    ASSERT_EQ(sum, 36) << round;
  }
}

TEST(RootRef, CopiesOwnNeitherCountNorWeakPointers) {
  cl_Tracked source;
  source.AddRef();
  cl_WeakPointer<cl_Tracked> weak(&source);
  {
    cl_Tracked copy(source);
    EXPECT_EQ(copy.GetOID(), source.GetOID());
    EXPECT_EQ(copy.GetRefCnt(), 0);
    EXPECT_EQ(copy.GetWeakRefCount(), 0);
  }
  EXPECT_EQ(weak.Get(), &source);  // the copy's end did not clear the source's weak pointer
  source.ReleaseNoDelete();
}

TEST(WeakPointer, ListedUntilLeftAndClearedOnDeath) {
  int deaths = 0;
  auto* object = new cl_Tracked(&deaths);
  object->AddRef();
  auto first = std::make_unique<cl_WeakPointer<cl_Tracked>>(object);
  auto middle = std::make_unique<cl_WeakPointer<cl_Tracked>>(object);
  auto last = std::make_unique<cl_WeakPointer<cl_Tracked>>(object);
  EXPECT_TRUE(middle->IsListed());
  middle.reset();
  EXPECT_TRUE(first->IsListed());
  EXPECT_TRUE(last->IsListed());
  EXPECT_EQ(object->GetWeakRefCount(), 2);

  *last = object;  // the same object again stays listed once
  EXPECT_TRUE(last->IsListed());
  EXPECT_EQ(object->GetWeakRefCount(), 2);

  cl_WeakPointer<cl_Tracked> copy(*first);
  EXPECT_TRUE(copy.IsListed());
  EXPECT_EQ(object->GetWeakRefCount(), 3);

  object->Release();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(first->Get(), nullptr);
  EXPECT_EQ(last->Get(), nullptr);
  EXPECT_FALSE(copy.IsListed());
  EXPECT_TRUE(!copy);
}

// Weak pointers set, moved between objects and left in every order, against a plain record of
// which pointer observes which object: after each step each object lists exactly its own, and
// when the objects go, every pointer that still observed one reads null and no other changes.
TEST(WeakPointer, ListsFollowEveryOrderOfSettingAndLeaving) {
  constexpr std::size_t kObjects = 3;
  constexpr std::size_t kPointers = 9;
  constexpr std::size_t kNone = kObjects;
  for (auto const& [seed, steps] :
       {std::pair{1u, 40}, std::pair{7u, 200}, std::pair{12345u, 600}}) {
    SCOPED_TRACE(seed);
    int deaths = 0;
    std::vector<cl_Tracked*> objects;
    for (std::size_t i = 0; i < kObjects; ++i) {
      objects.push_back(new cl_Tracked(&deaths));
      objects.back()->AddRef();
    }
    std::vector<std::unique_ptr<cl_WeakPointer<cl_Tracked>>> pointers(kPointers);
    std::vector<std::size_t> observed(kPointers, kNone);  // the object each pointer observes
    unsigned state = seed;
    auto next = [&state](std::size_t below) {
      state = state * 1103515245u + 12345u;
      return (state >> 16) % below;
    };
    auto check = [&](int step) {
      for (std::size_t i = 0; i < kObjects; ++i) {
        if (!objects[i]) continue;
        auto const expected = std::count(observed.begin(), observed.end(), i);
        ASSERT_EQ(objects[i]->GetWeakRefCount(), expected) << "step " << step;
      }
      for (std::size_t i = 0; i < kPointers; ++i) {
        if (!pointers[i]) continue;
        ASSERT_EQ(pointers[i]->Get(), observed[i] == kNone ? nullptr : objects[observed[i]]);
        ASSERT_EQ(pointers[i]->IsListed(), observed[i] != kNone) << "step " << step;
      }
    };
    for (int step = 0; step < steps; ++step) {
      std::size_t const p = next(kPointers);
      std::size_t const o = next(kObjects + 2);  // kObjects: set to null; above: the pointer goes
      auto& pointer = pointers[p];
      if (o > kObjects) {
        pointer.reset();
        observed[p] = kNone;
      } else {
        cl_Tracked* target = o == kNone ? nullptr : objects[o];
        if (!pointer)
          pointer = std::make_unique<cl_WeakPointer<cl_Tracked>>(target);
        else if (next(2) == 0)
          *pointer = target;
        else
          *pointer = cl_WeakPointer<cl_Tracked>(target);  // by a copy that goes again
        observed[p] = o;
      }
      check(step);
      if (HasFatalFailure()) break;
    }
    // The middle object goes first, then the others: each clears only its own pointers.
    for (std::size_t const gone : {1u, 0u, 2u}) {
      objects[gone]->Release();
      std::replace(observed.begin(), observed.end(), gone, kNone);
      objects[gone] = nullptr;
      check(steps);
      if (HasFatalFailure()) break;
    }
    EXPECT_EQ(deaths, static_cast<int>(kObjects));
  }
}

// An object that went leaves its pointers cleared and out of any list, however many observed it:
// the next object is observed alike, and leaving the cleared pointers touches no list.
TEST(WeakPointer, AListLeftByAnObjectThatWentStartsEmptyForTheNext) {
  for (int const observers : {3, 40}) {
    SCOPED_TRACE(observers);
    auto* gone = new cl_Tracked();
    gone->AddRef();
    std::vector<std::unique_ptr<cl_WeakPointer<cl_Tracked>>> old;
    for (int i = 0; i < observers; ++i)
      old.push_back(std::make_unique<cl_WeakPointer<cl_Tracked>>(gone));
    gone->Release();

    auto* next = new cl_Tracked();
    next->AddRef();
    cl_WeakPointer<cl_Tracked> weak(next);
    EXPECT_TRUE(weak.IsListed());
    EXPECT_EQ(next->GetWeakRefCount(), 1);
    for (auto const& pointer : old) {
      EXPECT_EQ(pointer->Get(), nullptr);
      EXPECT_FALSE(pointer->IsListed());
    }
    old.clear();  // leaving cleared pointers touches no list
    EXPECT_EQ(next->GetWeakRefCount(), 1);
    next->Release();
    EXPECT_EQ(weak.Get(), nullptr);
  }
}

TEST(WeakPointer, ReassignMovesBetweenObjects) {
  cl_Tracked a;
  cl_Tracked b;
  cl_WeakPointer<cl_Tracked> weak(&a);
  weak = &b;
  EXPECT_EQ(a.GetWeakRefCount(), 0);
  EXPECT_EQ(b.GetWeakRefCount(), 1);
  weak = nullptr;
  EXPECT_EQ(b.GetWeakRefCount(), 0);
  EXPECT_FALSE(weak.IsListed());
}

TEST(SmartPointer, CountsReferences) {
  int deaths = 0;
  auto* object = new cl_Tracked(&deaths);
  {
    cl_SmartPointer<cl_Tracked> one(object);
    cl_SmartPointer<cl_Tracked> two(one);
    EXPECT_EQ(object->GetRefCnt(), 2);
    two = two;  // self-assignment keeps the count
    two = one.Get();
    EXPECT_EQ(object->GetRefCnt(), 2);
    cl_SmartPointer<cl_RootRef> base(one);  // to a base class
    EXPECT_EQ(object->GetRefCnt(), 3);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(SmartPointer, AssigningWhatOnlyTheOldObjectHoldsKeepsItAlive) {
  int deaths = 0;
  auto* inner = new cl_Tracked(&deaths);
  auto* outer = new cl_Holder();
  outer->m_spHeld = inner;
  cl_SmartPointer<cl_RootRef> sp(outer);
  sp = outer->m_spHeld;  // outer goes, and with it its reference on inner
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(sp.Get(), inner);
  EXPECT_EQ(inner->GetRefCnt(), 1);
  sp = nullptr;
  EXPECT_EQ(deaths, 1);
}

// A move hands the reference over without counting: the source is left null, the target's
// old object released, and a member of that old object may be what is moved.
TEST(SmartPointer, MovesHandTheReferenceOver) {
  int deaths = 0;
  auto* object = new cl_Tracked(&deaths);
  cl_SmartPointer<cl_Tracked> one(object);
  cl_SmartPointer<cl_Tracked> two(std::move(one));
  EXPECT_EQ(one.Get(), nullptr);
  EXPECT_EQ(object->GetRefCnt(), 1);
  cl_SmartPointer<cl_Tracked> three(new cl_Tracked(&deaths));
  three = std::move(two);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(two.Get(), nullptr);
  EXPECT_EQ(three.Get(), object);
  EXPECT_EQ(object->GetRefCnt(), 1);
  cl_SmartPointer<cl_Tracked>& same = three;
  three = std::move(same);
  EXPECT_EQ(three.Get(), object);
  EXPECT_EQ(object->GetRefCnt(), 1);

  auto* outer = new cl_Holder();
  outer->m_spHeld = new cl_Tracked(&deaths);
  cl_RootRef* inner = outer->m_spHeld.Get();
  cl_SmartPointer<cl_RootRef> sp(outer);
  sp = std::move(outer->m_spHeld);  // outer goes while its member is handed over
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(sp.Get(), inner);
  EXPECT_EQ(inner->GetRefCnt(), 1);
  sp = nullptr;
  three = nullptr;
  EXPECT_EQ(deaths, 3);
}

TEST(RootRef, CountsAndWeakPointersSurviveThreads) {
  int deaths = 0;
  auto* object = new cl_Tracked(&deaths);
  cl_SmartPointer<cl_Tracked> keep(object);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) {
        cl_SmartPointer<cl_Tracked> sp(object);
        cl_WeakPointer<cl_Tracked> weak(object);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(object->GetRefCnt(), 1);
  EXPECT_EQ(object->GetWeakRefCount(), 0);
  keep = nullptr;
  EXPECT_EQ(deaths, 1);
}

// An object that goes on one thread while its weak pointers leave on another: each pointer
// either leaves the list first or is cleared by the object's end, and neither side touches
// what the other has let go (the thread sanitizer's build watches the orderings).
TEST(RootRef, AnObjectGoingWhileItsWeakPointersLeaveOnAnotherThread) {
  for (int round = 0; round < 200; ++round) {
    int deaths = 0;
    auto* object = new cl_Tracked(&deaths);
    object->AddRef();
    std::vector<std::unique_ptr<cl_WeakPointer<cl_Tracked>>> pointers;
    for (int i = 0; i < 8; ++i)
      pointers.push_back(std::make_unique<cl_WeakPointer<cl_Tracked>>(object));
    std::thread leaving([&pointers] {
      for (auto& pointer : pointers) pointer.reset();
    });
    object->Release();
    leaving.join();
    ASSERT_EQ(deaths, 1);
  }
}

TEST(Array, GrowsByTheDefinedSteps) {
  cl_Array<int> array;
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 5; ++i) {
    array.Add(i);
    capacities.push_back(array.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 4, 4, 8}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array[i], i);
  array.SetCapacity(1);  // below a quarter of 8: shrink, keeping one element
  EXPECT_EQ(array.GetSize(), 1);
  EXPECT_EQ(array.GetCapacity(), 1u);
  EXPECT_EQ(array[0], 0);
  array.SetCapacity(1);  // nothing to do
  EXPECT_EQ(array.GetCapacity(), 1u);
}

TEST(Array, ClearReleasesSmartPointersAndCopiesAreDeep) {
  int deaths = 0;
  cl_Array<cl_SmartPointer<cl_Tracked>> array;
  for (int i = 0; i < 3; ++i) array.Add(new cl_Tracked(&deaths));
  {
    cl_Array<cl_SmartPointer<cl_Tracked>> copy(array);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(array[0]->GetRefCnt(), 2);
    array.Add(array[0]);  // an element of itself, across a reallocation
    EXPECT_EQ(array[3].Get(), array[0].Get());
  }
  EXPECT_EQ(array[0]->GetRefCnt(), 2);
  array.Clear();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetCapacity(), 4u);
}
