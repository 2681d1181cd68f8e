// Builders for the filter tests: a world with named sims of a few classes, a candidate list,
// an alias holder, a result list, and a filter manager whose compiled filters can be looked at.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"

namespace filtertest {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_CoreNode;
using yarvo::services::cl_Vector3;

class cl_TestPeasant : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TestPeasant"; }
};

class cl_TestHouse : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_TestHouse"; }
};

class cl_TestFilterManager : public cl_FilterManager {
 public:
  using cl_FilterManager::CreateFilter;
};

class FilterFixture : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override {
    // A message box must never wait for a click.
    setenv("ORVELII_HEADLESS", "1", 1);
    m_spWorld->SetRenderable(false);
    ASSERT_TRUE(m_spWorld->Init());
  }
  void TearDown() override {
    m_spWorld->Exit();
    dbtest::DatabaseFixture::TearDown();
  }

  // A sim of that class, a child of `parent` (the world when null) and a candidate.
  template <class T = cl_TestPeasant>
  cl_SmartPointer<T> Add(char const* name, cl_Vector3 position = {}, cl_CoreNode* parent = nullptr,
                         bool candidate = true) {
    cl_SmartPointer<T> sim = new T();
    sim->SetName(name);
    sim->SetPosition(position);
    (parent ? *parent : static_cast<cl_CoreNode&>(*m_spWorld)).AddChild(*sim);
    if (candidate) m_spSource->AddLink(*sim);
    return sim;
  }

  int Find(std::string const& text, int max = -1) {
    m_spResult->RemoveAllLinks();
    return m_spManager->Find(m_spWorld, m_spSource, text.c_str(), m_spResult, m_spHolder, max);
  }
  // The names of the results, in order.
  std::vector<std::string> ResultNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_spResult->GetLinkCnt(); ++i) {
      auto* node = yarvo::DynamicCast<cl_CoreNode>(m_spResult->GetLinkAt(i));
      names.push_back(node && node->GetName() ? node->GetName() : "?");
    }
    return names;
  }
  std::vector<std::string> Found(std::string const& text, int max = -1) {
    Find(text, max);
    return ResultNames();
  }

  cl_SmartPointer<cl_SimWorld> m_spWorld = new cl_SimWorld();
  cl_SmartPointer<cl_TestFilterManager> m_spManager = new cl_TestFilterManager();
  cl_SmartPointer<cl_CoreNode> m_spSource = new cl_CoreNode("source");
  cl_SmartPointer<cl_CoreNode> m_spResult = new cl_CoreNode("result");
  cl_SmartPointer<cl_AliasDataHolder> m_spHolder = new cl_AliasDataHolder();
};

using Names = std::vector<std::string>;

}  // namespace filtertest
