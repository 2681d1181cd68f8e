#include "kernel/Root.h"

#include <atomic>

#include "kernel/AutoSerialize.h"
#include "kernel/ClassRegistrar.h"

namespace yarvo {

namespace {

// Objects are made on the input, splash and worker threads too: the counter is atomic. Each
// thread takes IDs from a block of its own, so making an object (every string is one) costs no
// shared atomic; the next block follows on while no other thread took one since, so one thread's
// run of objects carries consecutive IDs.
std::atomic<uint32_t> g_NextOID{1};
constexpr uint32_t kOIDBlock = 4096;

struct st_OIDBlock {
  uint32_t m_Next = 0;
  uint32_t m_End = 0;  // equal to m_Next: the block is used up (or none was taken yet)
};
// The kernel is linked, never loaded later, so its thread-locals can sit in the static block:
// reached without a call into the loader for each object made.
__attribute__((tls_model("initial-exec"))) thread_local st_OIDBlock t_OIDBlock;

uint32_t TakeOID() {
  st_OIDBlock& block = t_OIDBlock;
  if (block.m_Next == block.m_End) {
    // Follows on from the used-up block unless another thread took IDs in between.
    block.m_Next = g_NextOID.fetch_add(kOIDBlock, std::memory_order_relaxed);
    block.m_End = block.m_Next + kOIDBlock;  // wraps with the counter after 2^32 IDs
  }
  return block.m_Next++;
}

}  // namespace

// ---- st_ObjectCreateStruct ----

st_ObjectCreateStruct::st_ObjectCreateStruct(char const* className, fn_CreateInstance createFunc,
                                             st_ObjectCreateStruct* baseCS, uint32_t classVersion,
                                             std::size_t instanceSize)
    : m_ClassName(className),
      m_CreateFunc(createFunc),
      m_pBaseCS(baseCS),
      m_ClassVersion(classVersion),
      m_RegIndex(0),
      m_InstanceSize(instanceSize),
      m_ClassHandle(CalcClassHandle(className)) {
  Register();
}

st_ObjectCreateStruct::st_ObjectCreateStruct()
    : m_ClassName("<unknown class>"),
      m_CreateFunc(nullptr),
      m_pBaseCS(nullptr),
      m_ClassVersion(0),
      m_RegIndex(0),
      m_InstanceSize(0),
      m_ClassHandle(CalcClassHandle("<unknown class>")) {}

st_ObjectCreateStruct::st_ObjectCreateStruct(st_ObjectCreateStruct const& other)
    : m_ClassName(other.m_ClassName),
      m_CreateFunc(other.m_CreateFunc),
      m_pBaseCS(other.m_pBaseCS),
      m_ClassVersion(other.m_ClassVersion),
      m_RegIndex(other.m_RegIndex),
      m_InstanceSize(other.m_InstanceSize),
      m_ClassHandle(other.m_ClassHandle) {}

st_ObjectCreateStruct& st_ObjectCreateStruct::operator=(st_ObjectCreateStruct const& other) {
  m_ClassName = other.m_ClassName;
  m_CreateFunc = other.m_CreateFunc;
  m_pBaseCS = other.m_pBaseCS;
  m_ClassVersion = other.m_ClassVersion;
  m_RegIndex = other.m_RegIndex;
  m_InstanceSize = other.m_InstanceSize;
  m_ClassHandle = other.m_ClassHandle;
  return *this;
}

st_ObjectCreateStruct::~st_ObjectCreateStruct() {
  for (kernel::cl_AutoSerialize* member : m_AutoSerialize) delete member;
  m_AutoSerialize.clear();
  m_AutoSerialize.shrink_to_fit();
}

void st_ObjectCreateStruct::Register() { cl_ClassRegistrar::Register(this); }

// Sum of (i + 1) * c[i] with every byte taken as signed, in wrapping 32-bit arithmetic.
uint32_t st_ObjectCreateStruct::GetClassNameHash(char const* name) {
  if (!name) return 0;
  uint32_t hash = 0;
  for (uint32_t i = 0; name[i] != 0; ++i) {
    hash +=
        (i + 1) * static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
  }
  return hash;
}

// FNV-1a over the name's bytes: well spread, and fixed by the name alone.
uint32_t st_ObjectCreateStruct::CalcClassHandle(char const* name) {
  uint32_t hash = 2166136261u;
  if (name) {
    for (unsigned char const* p = reinterpret_cast<unsigned char const*>(name); *p; ++p) {
      hash ^= *p;
      hash *= 16777619u;
    }
  }
  return hash;
}

// ---- cl_Root ----

st_ObjectCreateStruct cl_Root::m_cs("cl_Root", &cl_Root::CreateInstance, nullptr, 0,
                                    sizeof(cl_Root));

cl_Root* cl_Root::CreateInstance() { return new (std::nothrow) cl_Root(); }

cl_Root::cl_Root() : m_OID(TakeOID()) {}

cl_Root::~cl_Root() = default;

char const* cl_Root::GetName(bool) const { return "'simply-cl_Root'"; }
bool cl_Root::operator==(cl_Root const& other) const { return m_OID == other.m_OID; }
bool cl_Root::operator!=(cl_Root const& other) const { return m_OID != other.m_OID; }
char const* cl_Root::NameOfClass() const { return "cl_Root"; }
char const* cl_Root::NameOfBaseClass() const { return "Null"; }
st_ObjectCreateStruct* cl_Root::GetCreateStruct() const { return &m_cs; }

uint32_t cl_Root::CreateOID() { return TakeOID(); }

bool cl_Root::IsExactKindOf(st_ObjectCreateStruct const* cs, st_ObjectCreateStruct const* other) {
  return cs == other;
}

}  // namespace yarvo
