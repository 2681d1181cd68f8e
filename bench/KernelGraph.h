// The graph of the kernel's serialise benchmark (SerializeBench.cpp), for benchmarks of other
// libraries' records to run beside it in the same process: `objects` small objects listed by one
// container, each with an int, a float and a link to its parent in a binary tree.
#pragma once

#include <memory>

namespace yarvo::bench {

class cl_KernelGraph {
 public:
  explicit cl_KernelGraph(int objects);
  ~cl_KernelGraph();
  // Seconds of one save with the stream options `options`.
  double SaveSeconds(unsigned options);
  // Seconds of one load of a save with `options` made beforehand; what it made goes untimed.
  double LoadSeconds(unsigned options);

 private:
  struct st_Graph;
  std::unique_ptr<st_Graph> m_pGraph;
};

}  // namespace yarvo::bench
