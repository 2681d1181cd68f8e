// The alias holder that travels inside simulation commands (a player's input to a measure, the
// creation of a measure). Every peer must rebuild the same holder from a command's network form,
// so names go by their index in a table that every peer registers alike at start-up, simulated
// objects by their identifier and positions by their coordinates.
#pragma once

#include "playcore/AliasDataHolder.h"

namespace yarvo::kernel {
class i_DataStream;
}

namespace yarvo::playcore {

class cl_SimWorld;

class cl_MessageAliasDataHolder : public cl_AliasDataHolder {
  YARVO_DECLARE_CLASS()

 public:
  // Kinds of the network form's entries; each section ends with EN_NETKIND_END.
  enum en_NetKind : signed char {
    EN_NETKIND_END = 0,
    EN_NETKIND_POSITION = 1,  // alias: x, y, z (float), move area (int32)
    EN_NETKIND_OBJECT = 2,    // alias: the simulated object's identifier (int32)
    EN_NETKIND_STRING = 3,    // value: a string of at most ms_MaxNetStringBytes
    EN_NETKIND_FLOAT = 4,     // value: a float
  };
  // Entries of the name table; index 0 names nothing, so names run from 1 to 253.
  static constexpr int ms_MaxAliasNames = 254;
  // The longest string value the network form carries; longer ones are not sent, and a reader
  // refuses them.
  static constexpr int ms_MaxNetStringBytes = 64 * 1024;

  cl_MessageAliasDataHolder() = default;
  ~cl_MessageAliasDataHolder() override = default;
  char const* NameOfClass() const override { return "cl_MessageAliasDataHolder"; }
  char const* NameOfBaseClass() const override { return "cl_AliasDataHolder"; }

  // Writes the aliases and values that have a registered name (others are logged and left
  // out); true.
  virtual bool NetSave(kernel::i_DataStream& stream);
  // Reads a network form into this holder; aliases already present keep their objects, values
  // are set here without "#" redirection. False, with nothing changed and a log line, for an
  // unknown kind or name index, a string over the bound or bytes that end early: the stream's
  // position is then unspecified, and the record carrying the holder must be dropped whole.
  virtual bool NetLoad(kernel::i_DataStream& stream);

  // ---- the name table ----
  // Appends the name while the table has room; a full table refuses it with a log line.
  static void RegisterAlias(char const* name);
  // The first index whose name equals `name` exactly (case-sensitive); 0 when none.
  static unsigned char GetAliasIdx(char const* name);
  // Null at or above the count; the empty text for index 0.
  static char const* GetAliasName(unsigned char index);
  static unsigned char GetAliasCnt();

  // The world in which object identifiers are resolved while reading (held weakly).
  static void SetWorld(cl_SimWorld* world);
  static cl_SimWorld* GetWorld();

  // After the core node's part: an int32 count, then per alias whose object lives and is a
  // position or a simulated object: its name, the kind (signed 8-bit), then the position's link
  // ID or the object's identifier.
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_MessageAliasDataHolder(cl_MessageAliasDataHolder const&) = delete;
  cl_MessageAliasDataHolder& operator=(cl_MessageAliasDataHolder const&) = delete;

  // One saved alias between Load and PostLoadObjects, which sets them in their order once the
  // stream's objects are linked.
  struct st_LoadedAlias {
    kernel::cl_String m_Name;
    signed char m_Kind = 0;
    int32_t m_ObjectID = 0;
    cl_SmartPointer<kernel::cl_Serializeable> m_spObject;
  };
  std::vector<st_LoadedAlias> m_LoadedAliases;
};

}  // namespace yarvo::playcore
