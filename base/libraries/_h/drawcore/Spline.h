// Named splines: the interface that cl_SplineFactory hands out, and its one implementation,
// cl_LinearSpline, which runs straight from node to node. The statistics graphs resample
// their data series through it.
#pragma once

#include <vector>

#include "kernel/Root.h"
#include "kernel/String.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

using services::cl_Vector3;

class i_Spline : public cl_Root {
 public:
  enum en_SplineType { EN_SPLINE_NONE = 0, EN_SPLINE_LINEAR = 1 };

  // Only the position is read by the linear spline; the two further vectors travel with it.
  struct st_SplineNode {
    cl_Vector3 m_Pos;
    cl_Vector3 m_Aux1;
    cl_Vector3 m_Aux2;
  };

  explicit i_Spline(kernel::cl_String const& name) : m_Name(name) {}
  ~i_Spline() override = default;

  char const* NameOfClass() const override { return "i_Spline"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The node's index.
  virtual int AddNode(st_SplineNode& node) = 0;
  // A default node for an index out of range.
  virtual st_SplineNode GetNode(int index) = 0;
  virtual int GetNodeCount() = 0;
  virtual void DeleteAllPathNodes() = 0;
  virtual cl_Vector3 Interpolate(float t, bool unused) = 0;
  virtual bool IsClosed() = 0;
  virtual void SetClosed(bool) {}
  virtual void Draw(bool, bool, unsigned int, float, float, float, float) = 0;
  virtual void DrawNodes(float, float, float) = 0;
  virtual float GetLenght() = 0;
  // The indices of the two nodes around t; false when t lies at or past the last node.
  virtual bool GetNodeNumbers(float t, int& from, int& to) = 0;
  virtual bool GetNodePositions(float t, cl_Vector3& from, cl_Vector3& to) = 0;
  virtual kernel::cl_String GetName() { return m_Name; }
  using yarvo::cl_Root::GetName;
  virtual en_SplineType GetType() { return m_Type; }
  virtual void SetName(kernel::cl_String const& name) { m_Name = name; }
  virtual void SetType(en_SplineType type) { m_Type = type; }

 protected:
  en_SplineType m_Type = EN_SPLINE_NONE;
  kernel::cl_String m_Name;
};

class cl_LinearSpline : public i_Spline {
 public:
  explicit cl_LinearSpline(kernel::cl_String const& name);
  ~cl_LinearSpline() override = default;

  char const* NameOfClass() const override { return "cl_LinearSpline"; }
  char const* NameOfBaseClass() const override { return "i_Spline"; }

  int AddNode(st_SplineNode& node) override;
  st_SplineNode GetNode(int index) override;
  int GetNodeCount() override { return static_cast<int>(m_Nodes.size()); }
  void DeleteAllPathNodes() override { m_Nodes.clear(); }
  // Open: t is held in [0, 0.9999]. Closed: t wraps into [0, 1), a negative whole number to 1.
  cl_Vector3 Interpolate(float t, bool unused) override;
  bool IsClosed() override { return m_Closed; }
  void SetClosed(bool closed) override { m_Closed = closed; }
  void Draw(bool, bool, unsigned int, float, float, float, float) override {}
  void DrawNodes(float, float, float) override {}
  float GetLenght() override;
  bool GetNodeNumbers(float t, int& from, int& to) override;
  bool GetNodePositions(float t, cl_Vector3& from, cl_Vector3& to) override;

 private:
  float Wrap(float t) const;

  bool m_Closed = false;
  std::vector<st_SplineNode> m_Nodes;
};

// Makes named splines and keeps them, by name, until CleanUp or the library's unload.
class cl_SplineFactory : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_SplineFactory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The spline of that name whatever its type; else a new one for EN_SPLINE_LINEAR, filed
  // under the name; else null. The factory owns what it hands out.
  static i_Spline* CreateSpline(i_Spline::en_SplineType type, kernel::cl_String const& name);
  static i_Spline* GetSpline(kernel::cl_String const& name);
  static void CleanUp();

 protected:
  static i_Spline* CreateSplineLinear(kernel::cl_String const& name);
};

}  // namespace yarvo::drawcore
