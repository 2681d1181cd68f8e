// Saving and loading a graph of small objects (three members each: an int, a float and a link to
// another object), plain and compressed. Counters: objects per second, megabytes of the stream
// per second (of the compressed bytes for the compressed form), and our time over the anchors'
// (AnchorRatio.h): cereal's binary archive (plus zlib for the compressed form) and
// Boost.Serialization's binary archive, on the same graph held by shared pointers.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>
#include <memory>
#include <sstream>
#include <streambuf>
#include <vector>

#include "AnchorRatio.h"
#include "KernelGraph.h"
#include "StreamLoad.h"

#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::bench::MedianRatio;
using yarvo::bench::SecondsFor;
using yarvo::kernel::cl_Serializeable;
using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_MemStream;

namespace {

// A node of the graph, saved through the members registered in InitAutoSerialize. A member added
// here has to be registered there, and matched in st_AnchorItem with both of its serialize
// functions, or the ratios compare different amounts of data.
class cl_BenchItem : public cl_Serializeable {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  int m_Count = 0;
  float m_Weight = 0;
  cl_SmartPointer<cl_BenchItem> m_spParent;
};

YARVO_IMPLEMENT_CLASS(cl_BenchItem, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_BenchItem, cl_Serializeable)

void cl_BenchItem::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Serializeable);
  YARVO_AUTOSERIALIZE_MEMBER(m_Count);
  YARVO_AUTOSERIALIZE_MEMBER(m_Weight);
  YARVO_AUTOSERIALIZE_MEMBER(m_spParent);
}

// The world's shape: one container lists every object (as a world lists its objects), and each
// object refers to another, here its parent in a binary tree.
class cl_BenchWorld : public cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  // Items are walked in list order, and each is asked to collect itself and whatever it refers to.
  // A false from the base class ends the call before any item is visited.
  bool CollectObjects(cl_SerializeStream& stream) override {
    if (!cl_Serializeable::CollectObjects(stream)) return false;
    for (auto& item : m_Items) item->CollectObjects(stream);
    return true;
  }
  bool Save(cl_SerializeStream& stream) override {
    // The count goes first and then one link ID per item; Load reads them back in exactly this
    // order, so the two have to change together.
    stream._LocalMapSaveSize(static_cast<unsigned>(m_Items.size()));
    for (auto& item : m_Items) stream.WriteLinkID(item);
    return true;
  }
  bool Load(cl_SerializeStream& stream) override {
    unsigned count = stream._LocalMapLoadSize();
    // The count is checked before it sizes the vector, so a damaged stream cannot ask for a huge
    // allocation. At 4 bytes per link ID, 100 bytes left allow at most 25 items.
    if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft() / 4)) return false;
    // The null slots keep the number of items for LinkObjects, which asks the stream for one link
    // per slot, in the order the IDs are read here.
    m_Items.assign(count, nullptr);
    for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
    return true;
  }
  bool LinkObjects(cl_SerializeStream& stream) override {
    for (auto& item : m_Items) item = yarvo::DynamicCast<cl_BenchItem>(stream.LinkSerializeable());
    return true;
  }

  std::vector<cl_SmartPointer<cl_BenchItem>> m_Items;
};

YARVO_IMPLEMENT_CLASS(cl_BenchWorld, cl_Serializeable, 0)

// ---- the anchors' graph ----

struct st_AnchorItem {
  int m_Count = 0;
  float m_Weight = 0;
  std::shared_ptr<st_AnchorItem> m_spParent;

  template <class Archive>
  void serialize(Archive& archive) {
    // Cereal writes an object held by several shared pointers once and refers back to it
    // afterwards, so a parent with two children is not stored twice.
    archive(m_Count, m_Weight, m_spParent);
  }
};

using t_AnchorWorld = std::vector<std::shared_ptr<st_AnchorItem>>;

// A read-only stream over bytes in memory, so neither anchor pays for a copy.
struct st_MemoryBuffer : std::streambuf {
  // The buffer only points at the bytes, which have to outlive it. setg takes non-const pointers,
  // hence the cast; only a get area is set up, so nothing is written through it.
  st_MemoryBuffer(unsigned char const* data, std::size_t size) {
    char* begin = const_cast<char*>(reinterpret_cast<char const*>(data));
    setg(begin, begin, begin + size);
  }
};

cl_SmartPointer<cl_BenchWorld> MakeWorld(int objects) {
  cl_SmartPointer<cl_BenchWorld> world(new cl_BenchWorld());
  world->m_Items.reserve(static_cast<std::size_t>(objects));
  for (int i = 0; i < objects; ++i) {
    cl_SmartPointer<cl_BenchItem> item(new cl_BenchItem());
    item->m_Count = i;
    item->m_Weight = static_cast<float>(i) * 0.25f;
    // The parent index is always smaller than i, so the parent is already in the list: items 5 and
    // 6 both get item 2, and item 0 stays without a parent.
    if (i > 0) item->m_spParent = world->m_Items[static_cast<std::size_t>((i - 1) / 2)];
    world->m_Items.push_back(item);
  }
  return world;
}

// Repeats MakeWorld's counts, weights and parent rule; a change to one belongs in the other, or
// the sides no longer save the same graph.
t_AnchorWorld MakeAnchorWorld(int objects) {
  t_AnchorWorld world;
  world.reserve(static_cast<std::size_t>(objects));
  for (int i = 0; i < objects; ++i) {
    auto item = std::make_shared<st_AnchorItem>();
    item->m_Count = i;
    item->m_Weight = static_cast<float>(i) * 0.25f;
    if (i > 0) item->m_spParent = world[static_cast<std::size_t>((i - 1) / 2)];
    world.push_back(item);
  }
  return world;
}

// Saves into `memory`, as the anchors save into their string stream.
void SaveWorldInto(cl_BenchWorld& world, unsigned options, cl_MemStream& memory) {
  cl_SerializeStream out;
  out.SetSerializeFlags(options);
  out.AddSerializeable(world);
  out.Save(memory);
}

// The bytes of a save, for the loads to read.
std::vector<unsigned char> SaveWorld(cl_BenchWorld& world, unsigned options) {
  cl_MemStream memory;
  SaveWorldInto(world, options, memory);
  // The bytes are copied out because the stream that holds them ends with this function.
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

// A timed save: what it wrote stays in the stream it wrote to, which then goes (as the
// anchors' strings go), not copied out first.
std::size_t SaveWorldSize(cl_BenchWorld& world, unsigned options) {
  cl_MemStream memory;
  SaveWorldInto(world, options, memory);
  return static_cast<std::size_t>(memory.GetSize());
}

// Only the Load call is inside the measured time. Setting up the two streams, and taking the first
// object out of the stream afterwards, stay outside it.
bool LoadWorld(std::vector<unsigned char> const& bytes, double& seconds) {
  cl_MemStream memory(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                      false);
  cl_SerializeStream in;
  bool loaded = false;
  seconds = SecondsFor([&] { loaded = in.Load(memory); }, 1);
  if (in.GetSerializeable(0)) in.RemoveSerializeable(*in.GetSerializeable(0));
  return loaded;
}

std::vector<unsigned char> Deflate(std::string const& plain) {
  // compressBound gives the worst-case packed length. compress2 takes that as the capacity in
  // `size` and replaces it with the length it wrote, to which the vector is then cut.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<unsigned char> packed(size);
  compress2(packed.data(), &size, reinterpret_cast<Bytef const*>(plain.data()),
            static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
  packed.resize(size);
  return packed;
}

std::string CerealSave(t_AnchorWorld const& world) {
  std::ostringstream out;
  {
    // The archive has its own block so that it is finished and gone before the string is taken
    // from the stream.
    cereal::BinaryOutputArchive archive(out);
    archive(world);
  }
  return std::move(out).str();
}

t_AnchorWorld CerealLoad(unsigned char const* data, std::size_t size) {
  st_MemoryBuffer buffer(data, size);
  std::istream in(&buffer);
  t_AnchorWorld world;
  cereal::BinaryInputArchive archive(in);
  archive(world);
  return world;
}

std::string BoostSave(t_AnchorWorld const& world) {
  std::ostringstream out;
  {
    boost::archive::binary_oarchive archive(out);
    archive << world;
  }
  return std::move(out).str();
}

// The bytes are read in place and are needed only until the return, as the loaded graph owns its
// own objects.
t_AnchorWorld BoostLoad(std::string const& bytes) {
  st_MemoryBuffer buffer(reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size());
  std::istream in(&buffer);
  t_AnchorWorld world;
  boost::archive::binary_iarchive archive(in);
  archive >> world;
  return world;
}

// An iteration-invariant rate is multiplied by the iterations and divided by the time, so the
// values passed are those of one iteration: 100,000 objects at 20 ms each time show as 5 million
// per second. "stream MB" is a plain size.
void Report(benchmark::State& state, int objects, std::size_t bytes) {
  state.counters["objects"] = benchmark::Counter(static_cast<double>(objects),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                            benchmark::Counter::kIsIterationInvariantRate);
  state.counters["stream MB"] = static_cast<double>(bytes) / 1e6;
}

// Of the options used here only 39 (32 + 4 + 2 + 1) has the 0x20 bit; 3 and 8 do not.
bool Compressed(unsigned options) { return (options & 0x20) != 0; }

// The million-object graphs get fewer rounds, since each one takes far longer.
int RoundsFor(int objects) { return objects >= 1000000 ? 3 : 5; }

// Arguments: the save options (3 plain with member tables and sizes, 39 the savegame form
// compressed, 8 the clone form) and the number of objects.
void BM_SerializeSave(benchmark::State& state) {
  auto const options = static_cast<unsigned>(state.range(0));
  int const objects = static_cast<int>(state.range(1));
  cl_SmartPointer<cl_BenchWorld> world = MakeWorld(objects);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = SaveWorldSize(*world, options);
  Report(state, objects, bytes);

  // Built after the measured loop, so the second graph does not occupy memory while that loop
  // runs.
  t_AnchorWorld anchor = MakeAnchorWorld(objects);
  auto ours = [&] {
    return SecondsFor([&] { benchmark::DoNotOptimize(SaveWorldSize(*world, options)); }, 1);
  };
  auto cereal = [&] {
    return SecondsFor(
        [&] {
          std::string plain = CerealSave(anchor);
          // Packing counts towards cereal's time whenever our own save compresses.
          if (Compressed(options)) benchmark::DoNotOptimize(Deflate(plain).size());
          benchmark::DoNotOptimize(plain.size());
        },
        1);
  };
  state.counters["vs_cereal"] = MedianRatio(ours, cereal, RoundsFor(objects));
  // Boost is given no zlib step, so it is compared in the uncompressed forms only.
  if (!Compressed(options)) {
    auto boost = [&] {
      return SecondsFor([&] { benchmark::DoNotOptimize(BoostSave(anchor).size()); }, 1);
    };
    state.counters["vs_boost"] = MedianRatio(ours, boost, RoundsFor(objects));
  }
}
BENCHMARK(BM_SerializeSave)
    ->Args({3, 10000})
    ->Args({3, 100000})
    ->Args({3, 1000000})
    ->Args({39, 100000})
    ->Args({8, 100000})
    ->Unit(benchmark::kMillisecond);

void BM_SerializeLoad(benchmark::State& state) {
  auto const options = static_cast<unsigned>(state.range(0));
  int const objects = static_cast<int>(state.range(1));
  std::vector<unsigned char> bytes;
  {
    // The world is released at the end of this block; the loads start from the bytes alone.
    cl_SmartPointer<cl_BenchWorld> world = MakeWorld(objects);
    bytes = SaveWorld(*world, options);
  }
  yarvo::bench::LoadEachIteration(state, bytes);
  Report(state, objects, bytes.size());

  std::string cerealBytes;
  std::vector<unsigned char> cerealPacked;
  std::string boostBytes;
  {
    t_AnchorWorld anchor = MakeAnchorWorld(objects);
    cerealBytes = CerealSave(anchor);
    cerealPacked = Deflate(cerealBytes);
    boostBytes = BoostSave(anchor);
  }
  // Passes on the time LoadWorld took itself, which leaves out the streams' setup and teardown.
  auto ours = [&] {
    double seconds = 0;
    LoadWorld(bytes, seconds);
    return seconds;
  };
  auto cereal = [&] {
    t_AnchorWorld world;
    double seconds = SecondsFor(
        [&] {
          if (Compressed(options)) {
            // zlib has to be told the room for the unpacked bytes, so the plain length kept from
            // the save sizes the buffer; uncompress then sets `size` to the length written.
            std::vector<unsigned char> plain(cerealBytes.size());
            uLongf size = static_cast<uLongf>(plain.size());
            uncompress(plain.data(), &size, cerealPacked.data(),
                       static_cast<uLong>(cerealPacked.size()));
            world = CerealLoad(plain.data(), size);
          } else {
            world = CerealLoad(reinterpret_cast<unsigned char const*>(cerealBytes.data()),
                               cerealBytes.size());
          }
        },
        1);
    return seconds;  // the graph goes with `world`, untimed
  };
  state.counters["vs_cereal"] = MedianRatio(ours, cereal, RoundsFor(objects));
  if (!Compressed(options)) {
    auto boost = [&] {
      // Declared outside the timed lambda so that freeing the loaded graph is not measured.
      t_AnchorWorld world;
      return SecondsFor([&] { world = BoostLoad(boostBytes); }, 1);
    };
    state.counters["vs_boost"] = MedianRatio(ours, boost, RoundsFor(objects));
  }
}
BENCHMARK(BM_SerializeLoad)
    ->Args({8, 10000})
    ->Args({8, 100000})
    ->Args({8, 1000000})
    ->Args({3, 10000})
    ->Args({3, 100000})
    ->Args({3, 1000000})
    ->Args({39, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace boost::serialization {
// Boost finds this overload by its namespace and prefers it to its generic one, which would call a
// member serialize taking a version as well. The unnamed last parameter is that version.
template <class Archive>
void serialize(Archive& archive, st_AnchorItem& item, unsigned int) {
  // The same chain serves saving and loading, so the member order agrees in both directions.
  archive& item.m_Count& item.m_Weight& item.m_spParent;
}
}  // namespace boost::serialization

namespace yarvo::bench {

// Defined here because cl_BenchWorld is local to this file. m_SavedOptions tells which options
// m_Saved was written with and means nothing while m_Saved is empty.
struct cl_KernelGraph::st_Graph {
  cl_SmartPointer<cl_BenchWorld> m_spWorld;
  std::vector<unsigned char> m_Saved;
  unsigned m_SavedOptions = 0;
};

cl_KernelGraph::cl_KernelGraph(int objects) : m_pGraph(std::make_unique<st_Graph>()) {
  m_pGraph->m_spWorld = MakeWorld(objects);
}

// Defaulted here, where st_Graph is complete, as the unique_ptr needs to delete it.
cl_KernelGraph::~cl_KernelGraph() = default;

double cl_KernelGraph::SaveSeconds(unsigned options) {
  return SecondsFor([&] { benchmark::DoNotOptimize(SaveWorldSize(*m_pGraph->m_spWorld, options)); },
                    1);
}

double cl_KernelGraph::LoadSeconds(unsigned options) {
  // Saves only on the first call or when the options change, and outside the measured time: calls
  // with 3, 3 and 8 save twice. The empty test covers a first call with options 0, which equals
  // the initial m_SavedOptions.
  if (m_pGraph->m_Saved.empty() || m_pGraph->m_SavedOptions != options) {
    m_pGraph->m_Saved = SaveWorld(*m_pGraph->m_spWorld, options);
    m_pGraph->m_SavedOptions = options;
  }
  double seconds = 0;
  LoadWorld(m_pGraph->m_Saved, seconds);
  return seconds;
}

}  // namespace yarvo::bench
