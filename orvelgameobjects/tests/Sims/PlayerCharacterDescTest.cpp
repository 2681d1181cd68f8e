// The player's character between creation and the world: made by class name, and copied with
// its look, names and a shared reference on its character data.
#include <gtest/gtest.h>

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "services/MemStream.h"

namespace {

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_PlayerCharacterDesc;
using yarvo::services::cl_MemStream;

// The object comes from a class name string alone, so the cast and the null check must come first:
// the later lines read its fields. They fix the starting state: no character data, model ID -1,
// and a look already marked as changed.
TEST(PlayerCharacterDescTest, TheRegistryMakesItAsACoreNode) {
  cl_SmartPointer<cl_PlayerCharacterDesc> made = yarvo::DynamicCast<cl_PlayerCharacterDesc>(
      yarvo::cl_ClassRegistrar::CreateObject("cl_PlayerCharacterDesc"));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->NameOfBaseClass(), "cl_CoreNode");
  EXPECT_EQ(made->m_spCharacterData, nullptr);
  EXPECT_EQ(made->m_Desc.m_ModelID, -1);
  EXPECT_TRUE(made->m_Desc.m_Changed);
}

// Copies and assignments share the stream; an assignment lets go of the stream it held, and
// the last description to go releases it.
TEST(PlayerCharacterDescTest, CopiesShareTheCharacterDataAndAssignmentLetsTheOldOneGo) {
  // Each local pointer holds a reference of its own, so the counts below run one above the number
  // of descriptions sharing the stream: 2 with the source, 3 while a copy or the target shares it
  // too.
  cl_SmartPointer<cl_MemStream> data = new cl_MemStream();
  cl_SmartPointer<cl_MemStream> old = new cl_MemStream();
  cl_SmartPointer<cl_PlayerCharacterDesc> source = new cl_PlayerCharacterDesc();
  source->SetName("PlayerDesc0");
  source->SetValueInt("Team", 2);
  source->m_spCharacterData = data;
  source->m_Desc.m_Class = 4;
  source->m_Desc.m_Male = false;
  source->m_Desc.m_HairID = 9;
  // With the flag false here, the two ways of copying can be told apart: the copy constructor sets
  // it to true, assignment carries the false over.
  source->m_Desc.m_Changed = false;
  source->m_FirstName = "Ada";
  source->m_LastName = "Lindqvist";
  ASSERT_EQ(data->GetRefCnt(), 2);

  {
    cl_PlayerCharacterDesc copy(*source);
    EXPECT_EQ(copy.m_spCharacterData.Get(), data.Get());
    EXPECT_EQ(data->GetRefCnt(), 3);
    EXPECT_EQ(copy.m_Desc.m_Class, 4);
    EXPECT_FALSE(copy.m_Desc.m_Male);
    EXPECT_EQ(copy.m_Desc.m_HairID, 9);
    EXPECT_TRUE(copy.m_Desc.m_Changed) << "a copied look is new to its model";
    EXPECT_EQ(copy.m_FirstName, yarvo::kernel::cl_UnicodeString("Ada"));
    EXPECT_EQ(copy.m_LastName, yarvo::kernel::cl_UnicodeString("Lindqvist"));
    EXPECT_STREQ(copy.GetName(), "PlayerDesc0");
    EXPECT_EQ(copy.GetValueInt("Team"), 2);
    EXPECT_EQ(copy.GetParent(), nullptr);
  }
  EXPECT_EQ(data->GetRefCnt(), 2) << "the copy released its reference";

  {
    cl_PlayerCharacterDesc target;
    target.m_spCharacterData = old;
    // The target starts with the opposite flag and another stream, so both results after the
    // assignment can only come from the source.
    target.m_Desc.m_Changed = true;
    ASSERT_EQ(old->GetRefCnt(), 2);
    target = *source;
    EXPECT_EQ(old->GetRefCnt(), 1) << "the stream held before is let go";
    EXPECT_EQ(target.m_spCharacterData.Get(), data.Get());
    EXPECT_EQ(data->GetRefCnt(), 3);
    EXPECT_FALSE(target.m_Desc.m_Changed) << "assignment copies the change flag";
    EXPECT_EQ(target.m_Desc.m_HairID, 9);
    EXPECT_EQ(target.m_LastName, yarvo::kernel::cl_UnicodeString("Lindqvist"));
    // Assigning a description to itself must neither add nor drop a reference, so the count stays
    // at 3.
    cl_PlayerCharacterDesc const& same = target;
    target = same;
    EXPECT_EQ(data->GetRefCnt(), 3);
  }
  EXPECT_EQ(data->GetRefCnt(), 2);
  // This was the only pointer to the source; the description goes with it and gives up its
  // reference, leaving the test's own.
  source = nullptr;
  EXPECT_EQ(data->GetRefCnt(), 1);
}

}  // namespace
