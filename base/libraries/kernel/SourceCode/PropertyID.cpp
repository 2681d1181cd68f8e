#include "kernel/PropertyID.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "kernel/SerializeStream.h"

namespace yarvo::kernel {

namespace {
cl_PropertyIDFactory* g_pFactory = nullptr;
// Stays true after the factory's destruction at process exit (a plain flag outlives it).
bool g_bFactoryDestroyed = false;

// The texts of the numbers that address numbered values most often (script call parameters).
char const* const g_SmallNumbers[100] = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29",
    "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42", "43", "44",
    "45", "46", "47", "48", "49", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59",
    "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "70", "71", "72", "73", "74",
    "75", "76", "77", "78", "79", "80", "81", "82", "83", "84", "85", "86", "87", "88", "89",
    "90", "91", "92", "93", "94", "95", "96", "97", "98", "99"};

// The identifiers last asked for, by the address of the name's text, for each thread. Most names
// come as the same literal again and again ("BaseXP" at every measure a character starts), and
// comparing the text at that address with the identifier's name costs a fraction of hashing it
// and looking it up. The text is compared in full: an address may hold another text by the next
// call. Per thread, so that threads that only look names up still only read shared memory.
struct st_RecentName {
  char const* m_pText;
  cl_PropertyID* m_pID;
};
constexpr std::size_t kRecentNames = 32;
__attribute__((tls_model("initial-exec"))) thread_local st_RecentName t_RecentNames[kRecentNames];

st_RecentName& RecentName(char const* text) {
  auto const address = reinterpret_cast<std::uintptr_t>(text);
  return t_RecentNames[(address ^ (address >> 5)) % kRecentNames];
}
}  // namespace

// ---- cl_PropertyID ----

YARVO_IMPLEMENT_CLASS(cl_PropertyID, cl_Serializeable, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_PropertyID, cl_Serializeable)

void cl_PropertyID::InitAutoSerialize() {
  if (!ClaimAutoSerializeFill(ms_AutoSerializeInit)) return;
  cl_Serializeable::InitAutoSerialize();
  YARVO_AUTOSERIALIZE_MEMBER(m_Name);
  YARVO_AUTOSERIALIZE_MEMBER(m_HashKey);
}

cl_PropertyID::cl_PropertyID() = default;

cl_PropertyID::cl_PropertyID(char const* name, int32_t hashKey)
    : m_Name(name), m_HashKey(hashKey) {}

cl_PropertyID::cl_PropertyID(cl_PropertyID const& other)
    : cl_Serializeable(other), m_Name(other.m_Name), m_HashKey(other.m_HashKey) {}

cl_PropertyID& cl_PropertyID::operator=(cl_PropertyID const& other) {
  cl_Serializeable::operator=(other);
  m_Name = other.m_Name;
  m_HashKey = other.m_HashKey;
  return *this;
}

cl_PropertyID::~cl_PropertyID() = default;

char const* cl_PropertyID::GetName(bool) const { return m_Name; }

int32_t cl_PropertyID::GenerateHashKey(char const* name) {
  return static_cast<int32_t>(st_ObjectCreateStruct::GetClassNameHash(name));
}

// ---- cl_PropertyIDFactory ----

cl_PropertyIDFactory* cl_PropertyIDFactory::GetInstance() {
  if (g_bFactoryDestroyed) return nullptr;
  // A subclass only to reach the protected constructor.
  struct st_Instance : cl_PropertyIDFactory {};
  static st_Instance instance;
  g_pFactory = &instance;
  return g_pFactory;
}

cl_PropertyID const* cl_PropertyIDFactory::Intern(char const* name) {
  cl_PropertyIDFactory* factory = GetInstance();
  return factory ? factory->GetPropertyID(name) : nullptr;
}

cl_PropertyID const* cl_PropertyIDFactory::InternProcessLocal(char const* name) {
  cl_PropertyID const* id = Intern(name);
  if (id) id->m_bProcessLocal = true;
  return id;
}

// The factory gives up its own reference to each identifier. An identifier that a property
// still holds lives on until that property lets it go, so nothing destroyed later at exit (a
// singleton's properties, say) is left pointing at a freed name.
cl_PropertyIDFactory::~cl_PropertyIDFactory() {
  m_ByName.clear();
  for (auto& [key, id] : m_IDs) id->Release();
  m_IDs.clear();
  g_pFactory = nullptr;
  g_bFactoryDestroyed = true;
}

cl_PropertyID const* cl_PropertyIDFactory::GetPropertyID(char const* name) {
  if (!name) return nullptr;
  st_RecentName& recent = RecentName(name);
  if (recent.m_pText == name && std::strcmp(name, recent.m_pID->m_Name.GetBuffer()) == 0)
    return recent.m_pID;
  if (auto found = m_ByName.find(std::string_view(name)); found != m_ByName.end()) {
    recent = {name, found->second};
    return found->second;
  }
  int32_t key = cl_PropertyID::GenerateHashKey(name);
  auto last = m_IDs.upper_bound(key);  // equal keys keep the order of interning
  cl_PropertyID* id = new (std::nothrow) cl_PropertyID(name, key);
  if (!id) return nullptr;
  id->m_bInterned = true;
  id->AddRef();
  m_IDs.emplace_hint(last, key, id);
  m_ByName.emplace(
      std::string_view(id->m_Name.GetBuffer(), static_cast<std::size_t>(id->m_Name.GetLength())),
      id);
  recent = {name, id};
  return id;
}

cl_PropertyID const* cl_PropertyIDFactory::GetPropertyID(int number) {
  if (number >= 0 && number < 100) return GetPropertyID(g_SmallNumbers[number]);
  cl_String text;
  text.Format(16, "%d", number);
  return GetPropertyID(text.GetBuffer());
}

}  // namespace yarvo::kernel
