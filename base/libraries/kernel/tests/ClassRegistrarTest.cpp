#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>
#include <string>

#include "kernel/ClassRegistrar.h"
#include "kernel/RootRef.h"

using namespace yarvo;

namespace regtest {

// A small hierarchy: i_Shape (interface) with creatable subclasses at depths 1 and 2,
// and an interface in the middle of the chain.
class i_Shape : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()
};
class cl_Square : public i_Shape {
  YARVO_DECLARE_CLASS()
};
class i_Round : public i_Shape {
  YARVO_DECLARE_INTERFACE()
};
class cl_Circle : public i_Round {
  YARVO_DECLARE_CLASS()
};
class cl_Ellipse : public i_Round {
  YARVO_DECLARE_CLASS()
};
class i_Lonely : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()
};
class i_Hollow : public i_Lonely {
  YARVO_DECLARE_INTERFACE()
};

YARVO_IMPLEMENT_INTERFACE(i_Shape, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_Square, i_Shape, 0)
YARVO_IMPLEMENT_INTERFACE(i_Round, i_Shape, 0)
YARVO_IMPLEMENT_CLASS(cl_Circle, i_Round, 2)
YARVO_IMPLEMENT_CLASS(cl_Ellipse, i_Round, 0)
YARVO_IMPLEMENT_INTERFACE(i_Lonely, cl_RootRef, 0)
YARVO_IMPLEMENT_INTERFACE(i_Hollow, i_Lonely, 0)

// Equal-hash names (ab and ca both hash to 293) and a duplicate registration of ab.
cl_Root* MakeFirst() { return new cl_RootRef(); }
cl_Root* MakeSecond() { return new cl_Root(); }
st_ObjectCreateStruct g_ab("ab", &MakeFirst, &cl_Root::m_cs, 0);
st_ObjectCreateStruct g_ca("ca", &MakeSecond, &cl_Root::m_cs, 0);
st_ObjectCreateStruct g_abAgain("ab", &MakeSecond, &cl_Root::m_cs, 0);

// A chain of interfaces that ends in a creatable class at depth 2 beside one at depth 1.
class i_Base : public cl_RootRef {
  YARVO_DECLARE_INTERFACE()
};
class cl_Shallow : public i_Base {
  YARVO_DECLARE_CLASS()
};
class i_Middle : public i_Base {
  YARVO_DECLARE_INTERFACE()
};
class cl_DeepFirst : public cl_Shallow {
  YARVO_DECLARE_CLASS()
};
class cl_DeepSecond : public i_Middle {
  YARVO_DECLARE_CLASS()
};
YARVO_IMPLEMENT_INTERFACE(i_Base, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_Shallow, i_Base, 0)
YARVO_IMPLEMENT_INTERFACE(i_Middle, i_Base, 0)
YARVO_IMPLEMENT_CLASS(cl_DeepFirst, cl_Shallow, 0)
YARVO_IMPLEMENT_CLASS(cl_DeepSecond, i_Middle, 0)

}  // namespace regtest

using namespace regtest;

TEST(ClassNameHash, MatchesTheDefinedSums) {
  struct {
    char const* name;
    uint32_t hash;
  } const cases[] = {
      {"", 0},
      {"ab", 293},
      {"ba", 292},
      {"abc", 590},
      {"ca", 293},
      {"cl_Root", 2961},
      {"cl_RootRef", 5546},
      // bytes above 127 count as negative: 1 * (-1) + 2 * 'a'
      {"\xff"
       "a",
       static_cast<uint32_t>(-1 + 2 * 97)},
  };
  for (auto const& c : cases)
    EXPECT_EQ(st_ObjectCreateStruct::GetClassNameHash(c.name), c.hash) << c.name;
  EXPECT_EQ(st_ObjectCreateStruct::GetClassNameHash(nullptr), 0u);
}

TEST(ClassRegistrar, FindsExactNamesAmongEqualHashes) {
  EXPECT_EQ(cl_ClassRegistrar::FindCreateStruct("ab"), &g_ab);
  EXPECT_EQ(cl_ClassRegistrar::FindCreateStruct("ca"), &g_ca);
  EXPECT_EQ(cl_ClassRegistrar::FindCreateStruct("AB"), nullptr);  // case-sensitive
  EXPECT_EQ(cl_ClassRegistrar::FindCreateStruct(nullptr), nullptr);
  EXPECT_FALSE(cl_ClassRegistrar::IsRegistered("no_such_class"));
}

TEST(ClassRegistrar, SecondRegistrationOfANameIsIgnored) {
  EXPECT_EQ(g_abAgain.m_RegIndex, 0u);
  cl_Root* object = cl_ClassRegistrar::CreateObject("ab");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(cl_Root::DynamicCast(object, &cl_RootRef::m_cs), nullptr);  // made by the first
  delete object;
  int named = 0;
  for (int i = 0; i < cl_ClassRegistrar::GetClassCount(); ++i) {
    if (std::string(cl_ClassRegistrar::GetCreateStruct(i)->m_ClassName) == "ab") ++named;
  }
  EXPECT_EQ(named, 1);
}

TEST(ClassRegistrar, EnumeratesInHashOrderAndByRegistrationIndex) {
  int count = cl_ClassRegistrar::GetClassCount();
  ASSERT_GT(count, 10);
  EXPECT_EQ(cl_ClassRegistrar::GetCreateStruct(-1), nullptr);
  EXPECT_EQ(cl_ClassRegistrar::GetCreateStruct(count), nullptr);
  uint32_t previous = 0;
  for (int i = 0; i < count; ++i) {
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::GetCreateStruct(i);
    uint32_t hash = st_ObjectCreateStruct::GetClassNameHash(cs->m_ClassName);
    EXPECT_GE(hash, previous);
    previous = hash;
    EXPECT_EQ(cl_ClassRegistrar::GetCreateStructByID(cs->m_RegIndex), cs);
  }
  EXPECT_EQ(cl_ClassRegistrar::GetCreateStructByID(static_cast<unsigned>(count)), nullptr);
  EXPECT_EQ(cl_ClassRegistrar::GetCreateStructByID(0xFFFFFFFFu), nullptr);
}

TEST(ClassRegistrar, InterfacesCreateTheirDeepestImplementation) {
  EXPECT_EQ(cl_ClassRegistrar::CreateObject("i_Shape"), nullptr);
  // cl_Circle and cl_Ellipse both sit at depth 2; cl_Circle was registered first.
  EXPECT_EQ(cl_ClassRegistrar::FindInterfaceCreateStruct("i_Shape"), &cl_Circle::m_cs);
  EXPECT_EQ(cl_ClassRegistrar::FindInterfaceCreateStruct("i_Round"), &cl_Circle::m_cs);
  cl_Root* shape = cl_ClassRegistrar::CreateInterface("i_Shape");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetCreateStruct(), &cl_Circle::m_cs);
  delete shape;
  // A creatable class stands for itself.
  EXPECT_EQ(cl_ClassRegistrar::FindInterfaceCreateStruct("cl_Square"), &cl_Square::m_cs);
  // Nothing creatable below: null.
  EXPECT_EQ(cl_ClassRegistrar::CreateInterface("i_Lonely"), nullptr);
  EXPECT_EQ(cl_ClassRegistrar::CreateInterface("unknown"), nullptr);
  // Depth wins over registration order, also through an interface in the middle; at equal
  // depth the first one met in the walk wins.
  EXPECT_EQ(cl_ClassRegistrar::FindInterfaceCreateStruct("i_Base"), &cl_DeepFirst::m_cs);
}

TEST(Root, KindOfAndCasts) {
  cl_Circle circle;
  EXPECT_TRUE(cl_Root::IsKindOf(&cl_Circle::m_cs, &i_Shape::m_cs));
  EXPECT_TRUE(cl_Root::IsKindOf(&cl_Circle::m_cs, &cl_Circle::m_cs));
  EXPECT_FALSE(cl_Root::IsKindOf(&cl_Circle::m_cs, &cl_Square::m_cs));
  EXPECT_FALSE(cl_Root::IsKindOf(&cl_Circle::m_cs, nullptr));
  EXPECT_FALSE(cl_Root::IsKindOf(nullptr, &cl_Root::m_cs));
  EXPECT_TRUE(cl_Root::IsExactKindOf(nullptr, nullptr));
  EXPECT_FALSE(cl_Root::IsExactKindOf(&cl_Circle::m_cs, &i_Round::m_cs));

  EXPECT_EQ(cl_Root::DynamicCast(&circle, &cl_Root::m_cs), &circle);
  EXPECT_EQ(cl_Root::DynamicCast(&circle, &i_Round::m_cs), &circle);
  EXPECT_EQ(cl_Root::DynamicCast(&circle, &cl_Square::m_cs), nullptr);
  EXPECT_EQ(cl_Root::DynamicCast(nullptr, &cl_Root::m_cs), nullptr);
  EXPECT_EQ(DynamicCast<i_Round>(static_cast<cl_Root*>(&circle)), &circle);
  EXPECT_EQ(DynamicCast<cl_Square>(static_cast<cl_Root const*>(&circle)), nullptr);
}

// Threads take IDs side by side: none is handed out twice, each thread's IDs rise, and a thread
// alone runs on consecutively past the size of any block it takes.
TEST(Root, ObjectIDsAreUniqueAcrossThreadsAndConsecutiveWithinOne) {
  constexpr int kThreads = 4;
  constexpr int kEach = 20000;
  std::vector<std::vector<uint32_t>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&ids, t] {
      for (int i = 0; i < kEach; ++i)
        ids[t].push_back(i % 2 ? cl_Root().GetOID() : cl_Root::CreateOID());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> all;
  for (auto const& one : ids) {
    for (std::size_t i = 1; i < one.size(); ++i) ASSERT_GT(one[i], one[i - 1]);
    all.insert(one.begin(), one.end());
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));

  std::vector<uint32_t> alone;
  std::thread([&alone] {
    for (int i = 0; i < 3 * kEach; ++i) alone.push_back(cl_Root().GetOID());
  }).join();
  for (std::size_t i = 1; i < alone.size(); ++i) ASSERT_EQ(alone[i], alone[i - 1] + 1) << i;
  for (uint32_t id : alone) EXPECT_EQ(all.count(id), 0u);
}

TEST(Root, DefaultNamesAndIdentity) {
  cl_Root a;
  cl_Root b;
  EXPECT_EQ(b.GetOID(), a.GetOID() + 1);
  uint32_t skipped = cl_Root::CreateOID();
  cl_Root c;
  EXPECT_EQ(c.GetOID(), skipped + 1);
  EXPECT_STREQ(a.GetName(), "'simply-cl_Root'");
  EXPECT_STREQ(a.GetName(true), "'simply-cl_Root'");
  EXPECT_STREQ(a.NameOfClass(), "cl_Root");
  EXPECT_STREQ(a.NameOfBaseClass(), "Null");
  cl_Circle circle;  // registered classes still answer with the root's names
  EXPECT_STREQ(circle.NameOfClass(), "cl_Root");
  EXPECT_STREQ(circle.GetCreateStruct()->m_ClassName, "cl_Circle");
  EXPECT_EQ(circle.GetCreateStruct()->m_ClassVersion, 2u);

  cl_Root copy(a);
  EXPECT_TRUE(copy == a);
  EXPECT_FALSE(copy != a);
  EXPECT_TRUE(a != b);
}

TEST(ClassHandle, StableUniqueAndFoundAgain) {
  // Fixed by the name alone, so savegames and peers agree: FNV-1a of "cl_Root".
  EXPECT_EQ(static_cast<uint32_t>(static_cast<int>(cl_Root::m_cs)), 0xe1d20c03u);
  EXPECT_EQ(cl_Root::m_cs.GetClassHandle(), st_ObjectCreateStruct::CalcClassHandle("cl_Root"));
  std::set<uint32_t> handles;
  for (int i = 0; i < cl_ClassRegistrar::GetClassCount(); ++i) {
    st_ObjectCreateStruct* cs = cl_ClassRegistrar::GetCreateStruct(i);
    EXPECT_TRUE(handles.insert(cs->GetClassHandle()).second) << cs->m_ClassName;
    EXPECT_EQ(cl_ClassRegistrar::GetCreateStructByHandle(cs->GetClassHandle()), cs);
  }
  EXPECT_EQ(cl_ClassRegistrar::GetCreateStructByHandle(g_abAgain.GetClassHandle()), &g_ab);
}

TEST(ClassRegistrarDeathTest, CleanUpEmptiesTheRegistry) {
  // Cleaning up is final for the process, so it runs in a child.
  EXPECT_EXIT(
      {
        uint32_t const index = cl_Circle::m_cs.m_RegIndex;
        cl_ClassRegistrar::CleanUp();
        bool ok = !cl_ClassRegistrar::IsRegistered("cl_Root") &&
                  cl_ClassRegistrar::GetClassCount() == 0 &&
                  cl_ClassRegistrar::GetCreateStructByID(0) == nullptr;
        cl_ClassRegistrar::CleanUp();  // a second call finds empty tables
        ok = ok && cl_ClassRegistrar::GetClassCount() == 0 &&
             cl_Circle::m_cs.m_RegIndex == index;  // indices are not reset
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
