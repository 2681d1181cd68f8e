/*
** Coroutine records: a suspended coroutine written as bytes, read back into another thread,
** and threads reset for reuse.
**
** Record layout (all integers little-endian, 16-bit values signed, slot indexes counted from
** the bottom of the coroutine's stack):
**   i16 magic 0x0815, i16 format version (3), i16 stack size, i16 top, i16 base, i16 stack end,
**   top value records (slots 0 .. top-1),
**   i16 n, the call levels above the base level, then n level records, outermost first:
**     u32 flags, i16 base, i16 top, and for a Lua level (flag bit 0 clear) i16 program counter,
**     the index of the call instruction the level is executing.
** A record without the magic is the older layout: its first value is top, and base and the
** sizes are implied.
**
** Value record: u8 tag (the Lua type), then
**   0 nil, 2 light userdata, 7 userdata, 8 thread: nothing (restored as nil);
**   1 boolean: u8;  3 number: 8-byte IEEE double;
**   4 string: i16 length up to the first zero byte, then the bytes;
**   5 table: u8 flags, u32 array size a, u8 log2 of the node count h, a values of the array
**     part, then key and value of each of the 2^h nodes in node order (free nodes nil, nil);
**   6 function: u8 1 for a C function (restored as one that returns nothing: a suspended C
**     level is completed by the resume, never run again), or u8 0, u8 upvalue count u, the u
**     upvalue values, and the prototype path;
** Prototype path: i16 name length, the name, then one u8 kind:
**   0  nothing follows: the function is found as the global of that name;
**   1  the parent's path follows: the parent's nested function of that name, else the global;
**   2  i16 index among the parent's nested functions, then the parent's path: that function
**      when its name matches, else as kind 1;
**   3  the chunk's name (i16 length, bytes): the main function of the chunk registered under
**      that name (lua_orvel_registerchunk).
** Kinds 2 and 3 are written for the functions of registered chunks, so that functions without
** a global name (local functions, reached as upvalues or running in a level) are found again;
** the functions of other chunks get kinds 0 and 1, as format version 2 wrote them all.
**
** The level flags are those of the interpreter the format was made for, which kept a state
** word per call level. Lua 5.1 keeps none; they are derived from its CallInfo as that
** interpreter had them for a suspended coroutine:
**   the C level that yielded:              LEVEL_C | LEVEL_YIELD
**   the Lua level that called it:          LEVEL_SAVEDPC
**   a Lua level that called a Lua level:   LEVEL_SAVEDPC | LEVEL_CALLING
** Reading looks at LEVEL_C alone. What 5.1 needs beyond the record is derived from the code:
** a level's function slot and expected result count come from the call instruction of the
** level below it (the outermost level was started by lua_resume: function in slot 1, any
** number of results), and a Lua level's top is its base plus the function's frame size.
**
** Identity is not kept: a value reachable twice is written twice. A table or closure met again
** while it is being written (a cycle, such as a local function that calls itself through its
** upvalue) is written as nil, since the format has no way to refer back to it.
*/

#define lorvel_c
#define LUA_CORE

#include <string.h>

#include "lua.h"
#include "lua_orvel.h"

#include "ldo.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lobject.h"
#include "lopcodes.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "lvm.h"

#define RECORD_MAGIC    0x0815
#define RECORD_VERSION  3
#define RECORD_MAX16    32767

#define LEVEL_C         (1u << 0)
#define LEVEL_CALLING   (1u << 2)
#define LEVEL_SAVEDPC   (1u << 3)
#define LEVEL_YIELD     (1u << 4)

/* Nesting of tables, functions and prototype paths, the same bound for writing and reading. */
#define MAX_DEPTH       200

/* Stack size the older layout implies. */
#define OLD_LAYOUT_STACK 90

/* Largest sizes a restored table is made with before its values are read; a table that is
   really larger grows as its values arrive, so a lying size costs no memory. */
#define TABLE_PRESIZE   1024

/* Largest parts of a table, as ltable.c bounds them. */
#define TABLE_MAXBITS   26
#define TABLE_MAXASIZE  (1ul << TABLE_MAXBITS)

/* Errors thrown inside the protected restore, above Lua's own status codes. */
#define THROW_BASE      100

enum { PATH_GLOBAL, PATH_PARENT, PATH_INDEX, PATH_CHUNK };

enum { TAG_NIL, TAG_BOOLEAN, TAG_LIGHTUSERDATA, TAG_NUMBER, TAG_STRING, TAG_TABLE,
       TAG_FUNCTION, TAG_USERDATA, TAG_THREAD };


/* ---------------------------------------------------------------- registered chunks */

/* The registry's table of chunk main functions by chunk name; its key is this address. */
static const char chunks_key = 0;

/* The registered chunks, or NULL when none was registered. Reads only: no allocation, no
   change of any stack. */
static Table *chunk_table (lua_State *L) {
  TValue key;
  const TValue *t;
  setpvalue(&key, (void *)&chunks_key);
  t = luaH_get(hvalue(registry(L)), &key);
  return ttistable(t) ? hvalue(t) : NULL;
}

/* The main function's prototype of the chunk registered under that name, or NULL. */
static const Proto *registered_chunk (lua_State *L, TString *name) {
  Table *chunks = chunk_table(L);
  const TValue *o;
  if (chunks == NULL || name == NULL) return NULL;
  o = luaH_getstr(chunks, name);
  if (ttisfunction(o) && !clvalue(o)->c.isC) return clvalue(o)->l.p;
  return NULL;
}

/* Whether p is, or lies inside, the main function of a registered chunk. */
static int in_registered_chunk (lua_State *L, const Proto *p) {
  while (p->parent != NULL) p = p->parent;
  return p->source != NULL && registered_chunk(L, p->source) == p;
}

LUA_API int lua_orvel_registerchunk (lua_State *L) {
  const Proto *p;
  if (L == NULL || lua_gettop(L) < 1) return LUA_ORVEL_ESTATE;
  if (!ttisfunction(L->top - 1) || clvalue(L->top - 1)->c.isC) return LUA_ORVEL_ESTATE;
  p = clvalue(L->top - 1)->l.p;
  if (p->parent != NULL || p->source == NULL) return LUA_ORVEL_ESTATE;
  lua_pushlightuserdata(L, (void *)&chunks_key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, (void *)&chunks_key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_pushlstring(L, getstr(p->source), p->source->tsv.len);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return LUA_ORVEL_OK;
}


/* ---------------------------------------------------------------- writing */

typedef struct SaveState {
  lua_State *L;
  lua_OrvelWriter writer;
  void *ud;
  int status;
  size_t used;
  unsigned char buffer[512];
  int depth;
  const GCObject *path[MAX_DEPTH];  /* tables and closures being written, outermost first */
} SaveState;

static void flush (SaveState *S) {
  if (S->status == LUA_ORVEL_OK && S->used > 0 &&
      S->writer(S->buffer, S->used, S->ud) != 0)
    S->status = LUA_ORVEL_EWRITE;
  S->used = 0;
}

static void put_bytes (SaveState *S, const void *p, size_t size) {
  const unsigned char *bytes = (const unsigned char *)p;
  while (size > 0 && S->status == LUA_ORVEL_OK) {
    size_t room = sizeof(S->buffer) - S->used;
    size_t n = size < room ? size : room;
    memcpy(S->buffer + S->used, bytes, n);
    S->used += n;
    bytes += n;
    size -= n;
    if (S->used == sizeof(S->buffer))
      flush(S);
  }
}

static void put_u8 (SaveState *S, unsigned value) {
  unsigned char b = (unsigned char)value;
  put_bytes(S, &b, 1);
}

static void put_i16 (SaveState *S, ptrdiff_t value) {
  unsigned char b[2];
  if (value < -RECORD_MAX16 - 1 || value > RECORD_MAX16) {
    if (S->status == LUA_ORVEL_OK) S->status = LUA_ORVEL_ETOOBIG;
    return;
  }
  b[0] = (unsigned char)(value & 0xff);
  b[1] = (unsigned char)((value >> 8) & 0xff);
  put_bytes(S, b, 2);
}

static void put_u32 (SaveState *S, unsigned long value) {
  unsigned char b[4];
  int i;
  for (i = 0; i < 4; i++) b[i] = (unsigned char)((value >> (8 * i)) & 0xff);
  put_bytes(S, b, 4);
}

static void put_number (SaveState *S, lua_Number n) {
  double d = (double)n;
  unsigned long long bits;
  unsigned char b[8];
  int i;
  memcpy(&bits, &d, sizeof(bits));
  for (i = 0; i < 8; i++) b[i] = (unsigned char)((bits >> (8 * i)) & 0xff);
  put_bytes(S, b, 8);
}

static void put_path (SaveState *S, const Proto *p);
static void put_value (SaveState *S, const TValue *o);

static int on_path (SaveState *S, const GCObject *o) {
  int i;
  for (i = 0; i < S->depth; i++)
    if (S->path[i] == o) return 1;
  return 0;
}

static int enter (SaveState *S, const GCObject *o) {
  if (S->depth >= MAX_DEPTH) {
    if (S->status == LUA_ORVEL_OK) S->status = LUA_ORVEL_ETOOBIG;
    return 0;
  }
  S->path[S->depth++] = o;
  return 1;
}

static void put_string (SaveState *S, const TString *ts) {
  const char *s = getstr(ts);
  size_t n = strlen(s);  /* the format keeps a string up to its first zero byte */
  if (n > ts->tsv.len) n = ts->tsv.len;
  put_i16(S, (ptrdiff_t)(n > RECORD_MAX16 ? RECORD_MAX16 + 1 : n));
  put_bytes(S, s, n);
}

static void put_table (SaveState *S, const Table *t) {
  int i, nodes = sizenode(t);
  put_u8(S, TAG_TABLE);
  put_u8(S, t->flags);
  put_u32(S, (unsigned long)t->sizearray);
  put_u8(S, t->lsizenode);
  for (i = 0; i < t->sizearray && S->status == LUA_ORVEL_OK; i++)
    put_value(S, &t->array[i]);
  for (i = 0; i < nodes && S->status == LUA_ORVEL_OK; i++) {
    const Node *n = &t->node[i];
    if (ttisnil(gval(n))) {  /* a free node, or a key whose value was removed */
      put_u8(S, TAG_NIL);
      put_u8(S, TAG_NIL);
    }
    else {
      put_value(S, key2tval(n));
      put_value(S, gval(n));
    }
  }
}

static void put_function (SaveState *S, const Closure *cl) {
  int i;
  put_u8(S, TAG_FUNCTION);
  if (cl->c.isC) {
    put_u8(S, 1);
    return;
  }
  put_u8(S, 0);
  put_u8(S, cl->l.nupvalues);
  for (i = 0; i < cl->l.nupvalues && S->status == LUA_ORVEL_OK; i++)
    put_value(S, cl->l.upvals[i]->v);
  put_path(S, cl->l.p);
}

static void put_value (SaveState *S, const TValue *o) {
  if (S->status != LUA_ORVEL_OK) return;
  switch (ttype(o)) {
    case LUA_TBOOLEAN:
      put_u8(S, TAG_BOOLEAN);
      put_u8(S, bvalue(o) ? 1 : 0);
      break;
    case LUA_TLIGHTUSERDATA: put_u8(S, TAG_LIGHTUSERDATA); break;
    case LUA_TNUMBER:
      put_u8(S, TAG_NUMBER);
      put_number(S, nvalue(o));
      break;
    case LUA_TSTRING:
      put_u8(S, TAG_STRING);
      put_string(S, rawtsvalue(o));
      break;
    case LUA_TTABLE:
    case LUA_TFUNCTION: {
      const GCObject *gc = gcvalue(o);
      if (on_path(S, gc)) {
        put_u8(S, TAG_NIL);
        break;
      }
      if (!enter(S, gc)) break;
      if (ttistable(o)) put_table(S, hvalue(o));
      else put_function(S, clvalue(o));
      S->depth--;
      break;
    }
    case LUA_TUSERDATA: put_u8(S, TAG_USERDATA); break;
    case LUA_TTHREAD: put_u8(S, TAG_THREAD); break;
    default: put_u8(S, TAG_NIL); break;  /* nil, and dead keys of tables */
  }
}

static void put_name (SaveState *S, const TString *ts) {
  if (ts) {
    put_i16(S, (ptrdiff_t)ts->tsv.len);
    put_bytes(S, getstr(ts), ts->tsv.len);
  }
  else
    put_i16(S, 0);
}

static void put_path (SaveState *S, const Proto *p) {
  int registered;
  if (S->status != LUA_ORVEL_OK) return;
  if (!enter(S, obj2gco(p))) return;
  registered = in_registered_chunk(S->L, p);
  put_name(S, p->name);
  if (p->parent == NULL) {
    put_u8(S, registered ? PATH_CHUNK : PATH_GLOBAL);
    if (registered) put_name(S, p->source);
  }
  else if (registered) {
    int i = 0;
    while (i < p->parent->sizep && p->parent->p[i] != p) i++;
    put_u8(S, PATH_INDEX);
    put_i16(S, i);
    put_path(S, p->parent);
  }
  else {
    put_u8(S, PATH_PARENT);
    put_path(S, p->parent);
  }
  S->depth--;
}

/* A coroutine can be saved when it holds a function not yet started (no call level), or when
   it yielded from a C function that Lua code called, all levels below being Lua functions. */
static int savable (lua_State *L) {
  CallInfo *ci;
  if (L == G(L)->mainthread || L->errorJmp != NULL) return 0;
  if (L->ci == L->base_ci) return L->status == 0;
  if (L->status != LUA_YIELD || !ttisfunction(L->ci->func) || f_isLua(L->ci)) return 0;
  for (ci = L->base_ci + 1; ci < L->ci; ci++)
    if (!ttisfunction(ci->func) || !isLua(ci)) return 0;
  return 1;
}

LUA_API int lua_orvel_savethread (lua_State *L, lua_OrvelWriter writer, void *ud) {
  SaveState S;
  StkId o;
  CallInfo *ci;
  int levels;
  if (L == NULL || writer == NULL) return LUA_ORVEL_ESTATE;
  if (!savable(L)) return LUA_ORVEL_ESTATE;
  S.L = L;
  S.writer = writer;
  S.ud = ud;
  S.status = LUA_ORVEL_OK;
  S.used = 0;
  S.depth = 0;
  levels = cast_int(L->ci - L->base_ci);
  put_i16(&S, RECORD_MAGIC);
  put_i16(&S, RECORD_VERSION);
  put_i16(&S, L->stacksize);
  put_i16(&S, L->top - L->stack);
  put_i16(&S, L->base - L->stack);
  put_i16(&S, L->stack_last - L->stack);
  for (o = L->stack; o < L->top && S.status == LUA_ORVEL_OK; o++)
    put_value(&S, o);
  put_i16(&S, levels);
  for (ci = L->base_ci + 1; ci <= L->ci && S.status == LUA_ORVEL_OK; ci++) {
    if (ci == L->ci) {
      put_u32(&S, LEVEL_C | LEVEL_YIELD);
      put_i16(&S, ci->base - L->stack);
      put_i16(&S, ci->top - L->stack);
    }
    else {
      const Proto *p = ci_func(ci)->l.p;
      put_u32(&S, (ci + 1 == L->ci) ? LEVEL_SAVEDPC : (LEVEL_SAVEDPC | LEVEL_CALLING));
      put_i16(&S, ci->base - L->stack);
      put_i16(&S, ci->top - L->stack);
      put_i16(&S, ci->savedpc - p->code - 1);
    }
  }
  flush(&S);
  return S.status;
}


/* ---------------------------------------------------------------- reading */

typedef struct Level {
  int isC;
  int func, base, top;  /* slot indexes */
  int pc;               /* Lua levels: index of the current instruction */
  int nresults;
} Level;

typedef struct RestoreState {
  lua_State *L;
  lua_OrvelReader reader;
  void *ud;
  int depth;
  char *text;           /* scratch for strings and names */
  size_t textsize;
  Level *levels;
  int nlevels;
} RestoreState;

static void fail (RestoreState *S, int code) {
  luaD_throw(S->L, THROW_BASE + code);
}

static void get_bytes (RestoreState *S, void *p, size_t size) {
  if (size > 0 && S->reader(p, size, S->ud) != size)
    fail(S, LUA_ORVEL_ETRUNCATED);
}

static int get_u8 (RestoreState *S) {
  unsigned char b;
  get_bytes(S, &b, 1);
  return b;
}

static int get_i16 (RestoreState *S) {
  unsigned char b[2];
  int v;
  get_bytes(S, b, 2);
  v = b[0] | (b[1] << 8);
  return v >= 0x8000 ? v - 0x10000 : v;
}

static unsigned long get_u32 (RestoreState *S) {
  unsigned char b[4];
  get_bytes(S, b, 4);
  return (unsigned long)b[0] | ((unsigned long)b[1] << 8) | ((unsigned long)b[2] << 16) |
         ((unsigned long)b[3] << 24);
}

static lua_Number get_number (RestoreState *S) {
  unsigned char b[8];
  unsigned long long bits = 0;
  double d;
  int i;
  get_bytes(S, b, 8);
  for (i = 7; i >= 0; i--) bits = (bits << 8) | b[i];
  memcpy(&d, &bits, sizeof(d));
  return (lua_Number)d;
}

static int get_count (RestoreState *S) {
  int n = get_i16(S);
  if (n < 0) fail(S, LUA_ORVEL_EFORMAT);
  return n;
}

/* A string of the record, interned and pushed (so that the collector keeps it). The scratch
   buffer is made by the first non-empty text; an empty text read before it is interned from a
   literal, since the interpreter hands its pointer to memcmp and memcpy, which take no null. */
static TString *push_text (RestoreState *S) {
  lua_State *L = S->L;
  int n = get_count(S);
  TString *ts;
  if ((size_t)n > S->textsize) {
    luaM_reallocvector(L, S->text, S->textsize, (size_t)n, char);
    S->textsize = (size_t)n;
  }
  get_bytes(S, S->text, (size_t)n);
  ts = luaS_newlstr(L, n > 0 ? S->text : "", (size_t)n);
  luaD_checkstack(L, 1);
  setsvalue2s(L, L->top, ts);
  L->top++;
  return ts;
}

static void enter_level (RestoreState *S) {
  if (++S->depth > MAX_DEPTH) fail(S, LUA_ORVEL_EFORMAT);
}

static void push_nil (lua_State *L) {
  luaD_checkstack(L, 1);
  setnilvalue(L->top);
  L->top++;
}

static const Proto *lua_proto_of (const TValue *o) {
  if (ttisfunction(o) && !clvalue(o)->c.isC) return clvalue(o)->l.p;
  return NULL;
}

/* Whether a nested prototype bears the name of a path (the main function has none). */
static int same_name (const Proto *p, const TString *name) {
  /* strings are interned: equal names are the same object */
  return p->name == name || (p->name == NULL && name->tsv.len == 0);
}

/* Reads a prototype path and resolves it from the outside in: a registered chunk's main
   function, the nested prototype of the resolved parent at the saved index or with the same
   name, else the global function of that name. NULL when none exists. */
static const Proto *get_path (RestoreState *S) {
  lua_State *L = S->L;
  const Proto *parent = NULL, *found = NULL;
  TString *name;
  int kind, index = -1, i;
  enter_level(S);
  name = push_text(S);
  kind = get_u8(S);
  if (kind > PATH_CHUNK) fail(S, LUA_ORVEL_EFORMAT);
  if (kind == PATH_CHUNK) {
    found = registered_chunk(L, push_text(S));
    L->top--;  /* the chunk's name */
  }
  if (kind == PATH_INDEX) index = get_i16(S);
  if (kind == PATH_PARENT || kind == PATH_INDEX) parent = get_path(S);
  if (parent != NULL && index >= 0 && index < parent->sizep && same_name(parent->p[index], name))
    found = parent->p[index];
  if (parent != NULL) {
    for (i = 0; i < parent->sizep && found == NULL; i++)
      if (same_name(parent->p[i], name)) found = parent->p[i];
  }
  if (found == NULL)
    found = lua_proto_of(luaH_getstr(hvalue(gt(G(L)->mainthread)), name));
  L->top--;  /* the name */
  S->depth--;
  return found;
}

static void get_value (RestoreState *S);

static void get_table (RestoreState *S) {
  lua_State *L = S->L;
  unsigned long a, i;
  int h, nodes, k;
  Table *t;
  enter_level(S);
  (void)get_u8(S);  /* cache of absent metamethods: a new table has no metatable */
  a = get_u32(S);
  h = get_u8(S);
  if (a > TABLE_MAXASIZE || h > TABLE_MAXBITS) fail(S, LUA_ORVEL_EFORMAT);
  nodes = 1 << h;
  t = luaH_new(L, a < TABLE_PRESIZE ? (int)a : TABLE_PRESIZE,
               nodes < TABLE_PRESIZE ? nodes : TABLE_PRESIZE);
  luaD_checkstack(L, 1);
  sethvalue2s(L, L->top, t);
  L->top++;
  for (i = 1; i <= a; i++) {
    get_value(S);
    if (!ttisnil(L->top - 1)) {
      setobj2t(L, luaH_setnum(L, t, (int)i), L->top - 1);
      luaC_barriert(L, t, L->top - 1);
    }
    L->top--;
  }
  for (k = 0; k < nodes; k++) {
    StkId key, val;
    get_value(S);
    get_value(S);
    key = L->top - 2;
    val = L->top - 1;
    if (!ttisnil(key) && !ttisnil(val) && !(ttisnumber(key) && luai_numisnan(nvalue(key)))) {
      setobj2t(L, luaH_set(L, t, key), val);
      luaC_barriert(L, t, key);
      luaC_barriert(L, t, val);
    }
    L->top -= 2;
  }
  S->depth--;
}

static int nothing (lua_State *L) {
  (void)L;
  return 0;
}

static void get_function (RestoreState *S) {
  lua_State *L = S->L;
  Table *env = hvalue(gt(G(L)->mainthread));
  int kind = get_u8(S);
  if (kind == 1) {
    Closure *cl = luaF_newCclosure(L, 0, env);
    cl->c.f = nothing;
    luaD_checkstack(L, 1);
    setclvalue(L, L->top, cl);
    L->top++;
  }
  else if (kind == 0) {
    int u = get_u8(S), i;
    const Proto *p;
    enter_level(S);
    for (i = 0; i < u; i++) get_value(S);
    p = get_path(S);
    if (p != NULL && p->nups == u) {
      /* no collection step can run until the closure is on the stack */
      Closure *cl = luaF_newLclosure(L, u, env);
      cl->l.p = (Proto *)p;
      for (i = 0; i < u; i++) {
        UpVal *uv = luaF_newupval(L);
        setobj(L, uv->v, L->top - u + i);
        cl->l.upvals[i] = uv;
      }
      L->top -= u;
      setclvalue(L, L->top, cl);
      L->top++;
    }
    else {  /* not found, or not the function that was saved: nil */
      L->top -= u;
      push_nil(L);
    }
    S->depth--;
  }
  else
    fail(S, LUA_ORVEL_EFORMAT);
}

static void get_value (RestoreState *S) {
  lua_State *L = S->L;
  int tag = get_u8(S);
  switch (tag) {
    case TAG_NIL: case TAG_LIGHTUSERDATA: case TAG_USERDATA: case TAG_THREAD:
      push_nil(L);
      break;
    case TAG_BOOLEAN: {
      int b = get_u8(S);
      luaD_checkstack(L, 1);
      setbvalue(L->top, b != 0);
      L->top++;
      break;
    }
    case TAG_NUMBER: {
      lua_Number n = get_number(S);
      luaD_checkstack(L, 1);
      setnvalue(L->top, n);
      L->top++;
      break;
    }
    case TAG_STRING: (void)push_text(S); break;
    case TAG_TABLE: get_table(S); break;
    case TAG_FUNCTION: get_function(S); break;
    default: fail(S, LUA_ORVEL_EFORMAT);
  }
  /* Give the collector its step, as every allocating API call does, so that restoring many
     records does not grow the heap until a full collection. Safe here: everything made so far
     is on the stack, no stack slot is held across this point, and the thread is still at its
     base level (the call levels are built after the last value). */
  luaC_checkGC(L);
}

static const Proto *lua_proto_at (lua_State *L, int slot, int top) {
  if (slot < 0 || slot >= top) return NULL;
  return lua_proto_of(L->stack + slot);
}

/* Reads the call levels and checks each against the code it runs, so that resuming cannot
   leave the frames the interpreter expects: levels 1 .. n-1 are Lua functions, level n is the
   C function that yielded, and each level's function is where the call below it put it. */
static void get_levels (RestoreState *S, int top) {
  lua_State *L = S->L;
  int n = get_count(S), k;
  if (n == 0) return;
  if (n < 2 || n >= LUAI_MAXCALLS - BASIC_CI_SIZE) fail(S, LUA_ORVEL_EFORMAT);
  S->levels = luaM_newvector(L, n, Level);
  S->nlevels = n;
  for (k = 0; k < n; k++) {
    Level *lv = &S->levels[k];
    const Level *caller = k > 0 ? &S->levels[k - 1] : NULL;
    const Proto *p;
    unsigned long flags = get_u32(S);
    lv->isC = (flags & LEVEL_C) != 0;
    lv->base = get_i16(S);
    lv->top = get_i16(S);
    lv->pc = lv->isC ? 0 : get_i16(S);
    if (lv->isC != (k == n - 1)) fail(S, LUA_ORVEL_EFORMAT);
    if (caller == NULL) {
      /* started by lua_resume: the function is the first value pushed on the thread */
      lv->func = lua_proto_at(L, 1, top) ? 1 : lv->base - 1;
      lv->nresults = LUA_MULTRET;
    }
    else {
      const Proto *cp = lua_proto_at(L, caller->func, top);
      Instruction i = cp->code[caller->pc];
      OpCode op = GET_OPCODE(i);
      if (op != OP_CALL && !(op == OP_TAILCALL && lv->isC)) fail(S, LUA_ORVEL_EFORMAT);
      lv->func = caller->base + GETARG_A(i);
      lv->nresults = op == OP_CALL ? GETARG_C(i) - 1 : LUA_MULTRET;
    }
    if (lv->func < 1 || lv->base <= lv->func || lv->base > RECORD_MAX16)
      fail(S, LUA_ORVEL_EFORMAT);
    if (lv->isC) {
      /* the yielding level must find a C function in its slot: resuming, and saving again,
         read the slot as one */
      StkId f = L->stack + lv->func;
      if (lv->base != lv->func + 1 || lv->top < lv->base || lv->func >= top ||
          !ttisfunction(f) || !clvalue(f)->c.isC)
        fail(S, LUA_ORVEL_EFORMAT);
      continue;
    }
    p = lua_proto_at(L, lv->func, top);
    if (p == NULL) fail(S, LUA_ORVEL_EFORMAT);  /* the function was not found again */
    if (p->is_vararg ? lv->base - lv->func - 1 < p->numparams : lv->base != lv->func + 1)
      fail(S, LUA_ORVEL_EFORMAT);
    if (lv->pc < 0 || lv->pc >= p->sizecode) fail(S, LUA_ORVEL_EFORMAT);
    lv->top = lv->base + p->maxstacksize;
  }
}

typedef struct Header {
  int stacksize, top, base;
} Header;

static void grow_stack (lua_State *L, int slots) {
  if (L->stack_last - L->stack < slots)
    luaD_reallocstack(L, slots);
}

static void restore (lua_State *L, void *ud) {
  RestoreState *S = (RestoreState *)ud;
  Header h;
  int first = get_i16(S), k, highest;
  StkId o;
  if (first == RECORD_MAGIC) {
    (void)get_i16(S);  /* any format version is read alike */
    h.stacksize = get_count(S);
    h.top = get_count(S);
    h.base = get_count(S);
    (void)get_i16(S);  /* stack end: follows from the stack that is really allocated */
  }
  else {  /* older layout: only top */
    h.stacksize = OLD_LAYOUT_STACK;
    h.top = first;
    h.base = 1;
  }
  if (h.top < 1 || h.base < 1 || h.base > h.top) fail(S, LUA_ORVEL_EFORMAT);
  if (L->stacksize < h.stacksize)
    luaD_reallocstack(L, h.stacksize - 1 - EXTRA_STACK);
  L->top = L->stack;
  while (L->top - L->stack < h.top) get_value(S);
  get_levels(S, h.top);

  highest = h.top;
  for (k = 0; k < S->nlevels; k++)
    if (S->levels[k].top > highest) highest = S->levels[k].top;
  if (L->base_ci->top - L->stack > highest) highest = cast_int(L->base_ci->top - L->stack);
  grow_stack(L, highest);
  for (o = L->top; o < L->stack + L->stacksize; o++) setnilvalue(o);
  if (L->size_ci < S->nlevels + BASIC_CI_SIZE)
    luaD_reallocCI(L, S->nlevels + BASIC_CI_SIZE);

  for (k = 0; k < S->nlevels; k++) {
    const Level *lv = &S->levels[k];
    CallInfo *ci = L->base_ci + 1 + k;
    ci->func = L->stack + lv->func;
    ci->base = L->stack + lv->base;
    ci->top = L->stack + lv->top;
    ci->nresults = lv->nresults;
    ci->tailcalls = 0;
    ci->savedpc = lv->isC ? NULL : clvalue(ci->func)->l.p->code + lv->pc + 1;
  }
  L->ci = L->base_ci + S->nlevels;
  L->base = L->stack + h.base;
  L->savedpc = NULL;
  L->status = S->nlevels > 0 ? LUA_YIELD : 0;
}

static int is_idle_thread (lua_State *L) {
  return L != NULL && L != G(L)->mainthread && L->errorJmp == NULL;
}

/*
** Only the slots the collector reads as the reset thread's stack are cleared: up to the base
** level's top, as its traversal clears them (lgc.c, traversestack). Above that the interpreter
** writes every slot before it reads it, a frame's registers at its call and a C function's
** values as it pushes them, and the collector neither marks nor clears them: any thread holds
** values left there by calls that returned, a fully cleared one no less once it runs. A thread
** reset for the pool clears half its stack's lines, most of them ones its last script never
** touched.
*/
LUA_API int lua_orvel_resetthread (lua_State *L) {
  StkId o, lim;
  CallInfo *ci;
  if (!is_idle_thread(L)) return LUA_ORVEL_ESTATE;
  luaF_close(L, L->stack);
  ci = L->base_ci;
  ci->func = L->stack;
  ci->base = L->stack + 1;
  ci->top = ci->base + LUA_MINSTACK;
  lim = ci->top < L->stack_last ? ci->top : L->stack_last;
  for (o = L->stack; o <= lim; o++) setnilvalue(o);
  ci->savedpc = NULL;
  ci->nresults = 0;
  ci->tailcalls = 0;
  L->ci = ci;
  L->base = L->top = ci->base;
  L->savedpc = NULL;
  L->status = 0;
  L->nCcalls = L->baseCcalls = 0;
  L->allowhook = 1;
  L->errfunc = 0;
  return LUA_ORVEL_OK;
}

LUA_API int lua_orvel_restorethread (lua_State *L, lua_OrvelReader reader, void *ud) {
  RestoreState S;
  int status;
  if (reader == NULL || lua_orvel_resetthread(L) != LUA_ORVEL_OK) return LUA_ORVEL_ESTATE;
  S.L = L;
  S.reader = reader;
  S.ud = ud;
  S.depth = 0;
  S.text = NULL;
  S.textsize = 0;
  S.levels = NULL;
  S.nlevels = 0;
  status = luaD_rawrunprotected(L, restore, &S);
  luaM_freearray(L, S.text, S.textsize, char);
  luaM_freearray(L, S.levels, S.nlevels, Level);
  if (status == 0) return LUA_ORVEL_OK;
  lua_orvel_resetthread(L);
  if (status > THROW_BASE) return status - THROW_BASE;
  return status == LUA_ERRMEM ? LUA_ORVEL_EMEMORY : LUA_ORVEL_EFORMAT;
}

typedef struct BufferReader {
  const unsigned char *data;
  size_t size, pos;
} BufferReader;

static size_t read_buffer (void *p, size_t size, void *ud) {
  BufferReader *B = (BufferReader *)ud;
  size_t left = B->size - B->pos;
  size_t n = size < left ? size : left;
  if (n > 0) memcpy(p, B->data + B->pos, n);
  B->pos += n;
  return n;
}

LUA_API int lua_orvel_restorebuffer (lua_State *L, const void *data, size_t size,
                                     size_t *used) {
  BufferReader B;
  int status;
  B.data = (const unsigned char *)data;
  B.size = data != NULL ? size : 0;
  B.pos = 0;
  status = lua_orvel_restorethread(L, read_buffer, &B);
  if (used != NULL) *used = B.pos;
  return status;
}

LUA_API const char *lua_orvel_errortext (int code) {
  switch (code) {
    case LUA_ORVEL_OK: return "no error";
    case LUA_ORVEL_ESTATE: return "the thread is not in a state that can be saved or restored";
    case LUA_ORVEL_ETOOBIG: return "a value or the stack does not fit the coroutine record";
    case LUA_ORVEL_EWRITE: return "the coroutine record could not be written";
    case LUA_ORVEL_ETRUNCATED: return "the coroutine record ends early";
    case LUA_ORVEL_EFORMAT: return "the coroutine record is malformed or does not match the loaded functions";
    case LUA_ORVEL_EMEMORY: return "out of memory while restoring a coroutine";
    default: return "unknown error";
  }
}


/*
** The state's arithmetic and pattern limits (lua_orvel.h); kept in the global state, so that
** every thread of a state shares them.
*/

LUA_API void lua_orvel_setpow (lua_State *L, lua_OrvelPow pow) {
  G(L)->numpow = pow;
}


LUA_API void lua_orvel_setpatternsteps (lua_State *L, unsigned long steps) {
  G(L)->patternsteps = steps;
}


LUA_API unsigned long lua_orvel_patternsteps (lua_State *L) {
  return G(L)->patternsteps;
}

/*
** Whether a C function called now may yield: the thread is a coroutine and no C call (a pcall,
** a metamethod, a C function calling Lua) lies between its resume and the running function,
** which is what lua_yield itself insists on.
*/
LUA_API int lua_orvel_canyield (lua_State *L) {
  return L != G(L)->mainthread && L->nCcalls <= L->baseCcalls;
}


LUA_API void lua_orvel_checkgc (lua_State *L) {
  luaC_checkGC(L);
}


LUA_API lua_State *lua_orvel_mainthread (lua_State *L) {
  return G(L)->mainthread;
}


/* luaH_get, a string key sent straight where luaH_get would send it */
static inline const TValue *get_in (Table *t, const TValue *key) {
  return ttisstring(key) ? luaH_getstr(t, rawtsvalue(key)) : luaH_get(t, key);
}


LUA_API int lua_orvel_globalsholdbox (lua_State *L, int boxkeyref, int namekeyref,
                                      const void *object, int mtref, int nameref,
                                      const char *name) {
  Table *reg = hvalue(registry(L));
  Table *globals = hvalue(gt(L));
  const TValue *box = get_in(globals, luaH_getnum(reg, boxkeyref));
  const TValue *text = get_in(globals, luaH_getnum(reg, namekeyref));
  const TValue *kept, *mt;
  Udata *u;
  if (!ttisuserdata(box) || !ttisstring(text)) return 0;
  u = rawuvalue(box);
  if (u->uv.len != sizeof(void *) || *(void **)(u + 1) != object) return 0;
  /* Strings are interned: the kept one is the same string, or the C texts are compared. */
  kept = luaH_getnum(reg, nameref);
  if (!(ttisstring(kept) && rawtsvalue(kept) == rawtsvalue(text)) &&
      strcmp(svalue(text), name) != 0)
    return 0;
  if (u->uv.metatable == NULL) return 0;
  mt = luaH_getnum(reg, mtref);
  return ttistable(mt) && hvalue(mt) == u->uv.metatable;
}


/*
** tolua's push of a user value (tolua_pushusertype) and the script manager's setting of the
** globals "this" and "this_type", made here in one call each: the same values land in the same
** stack slots, the tables are read and written by the same primitives (luaH_get, luaH_set,
** luaV_settable), the barriers are the same, and the collector is checked at the same points
** with the same values on the stack as the API's calls for them checked it, so that its steps
** and what they keep fall as before. Only the API's index translation is left out.
*/

/* lua_rawgeti(L, LUA_REGISTRYINDEX, ref) */
static void push_kept (lua_State *L, int ref) {
  setobj2s(L, L->top, luaH_getnum(hvalue(registry(L)), ref));
  L->top++;
}

/* lua_rawget of the top value in the table at t; nothing is found in a value that is no table
   (where the API's unchecked read would read a table that is not there) */
static inline void raw_get_top (lua_State *L, StkId t) {
  const TValue *found = ttistable(t) ? get_in(hvalue(t), L->top - 1) : luaO_nilobject;
  setobj2s(L, L->top - 1, found);
}

/* lua_getmetatable, with nil pushed for none */
static void push_metatable_of (lua_State *L, StkId o) {
  Table *mt;
  switch (ttype(o)) {
    case LUA_TTABLE: mt = hvalue(o)->metatable; break;
    case LUA_TUSERDATA: mt = uvalue(o)->metatable; break;
    default: mt = G(L)->mt[ttype(o)]; break;
  }
  if (mt != NULL) {
    sethvalue(L, L->top, mt);
  }
  else {
    setnilvalue(L->top);
  }
  L->top++;
}

/* lua_setmetatable of the user value u to the table mt, without the pop */
static void set_box_metatable (lua_State *L, Udata *u, Table *mt) {
  u->uv.metatable = mt;
  luaC_objbarrier(L, u, mt);
}

/* the environment lua_newuserdata gives */
static Table *current_env (lua_State *L) {
  if (L->ci == L->base_ci) return hvalue(gt(L));
  return curr_func(L)->c.env;
}

static void push_box (lua_State *L, void *object, const lua_OrvelBoxRefs *refs) {
  Table *mt;
  push_kept(L, refs->metatable);                     /* mt */
  if (!ttistable(L->top - 1)) return;                /* no class: nil */
  mt = hvalue(L->top - 1);
  luaC_checkGC(L);
  push_kept(L, refs->ubox);
  raw_get_top(L, L->top - 2);                        /* mt mt.tolua_ubox */
  if (ttisnil(L->top - 1)) {
    L->top--;
    luaC_checkGC(L);
    push_kept(L, refs->ubox);
    raw_get_top(L, registry(L));                     /* mt ubox */
  }
  setpvalue(L->top, object);
  L->top++;
  raw_get_top(L, L->top - 2);                        /* mt ubox ubox[object] */
  if (!ttisuserdata(L->top - 1)) {
    /* A new box under the object's address, with the class's metatable and the registry as
       its environment. */
    Udata *u;
    Table *ubox;
    L->top--;                                        /* mt ubox */
    setpvalue(L->top, object);
    L->top++;                                        /* mt ubox object */
    luaC_checkGC(L);
    u = luaS_newudata(L, sizeof(void *), current_env(L));
    *(void **)(u + 1) = object;
    setuvalue(L, L->top, u);
    L->top++;                                        /* mt ubox object box */
    if (ttistable(L->top - 3)) {
      ubox = hvalue(L->top - 3);
      setobj2t(L, luaH_set(L, ubox, L->top - 2), L->top - 1);
      luaC_barriert(L, ubox, L->top - 1);
    }
    setobjs2s(L, L->top - 3, L->top - 1);            /* mt box */
    L->top -= 2;
    set_box_metatable(L, u, mt);
    u->uv.env = hvalue(registry(L));
    luaC_objbarrier(L, u, hvalue(registry(L)));
  }
  else {
    /* The box there is: it takes this class's metatable unless its own class derives from
       it (tolua's table of bases under the box's metatable names the class). */
    int derived = 0;
    ptrdiff_t box;
    setobjs2s(L, L->top - 2, L->top - 1);
    L->top--;                                        /* mt box */
    box = savestack(L, L->top - 1);
    luaC_checkGC(L);
    push_kept(L, refs->super);
    raw_get_top(L, registry(L));                     /* mt box super */
    push_metatable_of(L, L->top - 2);
    raw_get_top(L, L->top - 2);                      /* mt box super super[its metatable] */
    if (ttistable(L->top - 1)) {
      luaC_checkGC(L);
      push_kept(L, refs->name);
      raw_get_top(L, L->top - 2);                    /* mt box super bases bases[class] */
      derived = !l_isfalse(L->top - 1);
    }
    /* A box whose metatable names no bases takes the class too, as tolua means it to. */
    if (!derived) set_box_metatable(L, rawuvalue(restorestack(L, box)), mt);
    L->top = restorestack(L, box) + 1;               /* mt box */
  }
  setobjs2s(L, L->top - 2, L->top - 1);              /* box */
  L->top--;
}

LUA_API void lua_orvel_pushbox (lua_State *L, void *object, const lua_OrvelBoxRefs *refs) {
  push_box(L, object, refs);
}

LUA_API void lua_orvel_setbox (lua_State *L, int boxkeyref, int namekeyref, void *object,
                               const lua_OrvelBoxRefs *refs) {
  push_kept(L, boxkeyref);
  push_box(L, object, refs);
  luaV_settable(L, gt(L), L->top - 2, L->top - 1);
  L->top -= 2;
  push_kept(L, namekeyref);
  luaC_checkGC(L);
  push_kept(L, refs->name);
  luaV_settable(L, gt(L), L->top - 2, L->top - 1);
  L->top -= 2;
}


LUA_API void lua_orvel_pushglobal (lua_State *L, int keyref) {
  push_kept(L, keyref);
  luaV_gettable(L, gt(L), L->top - 1, L->top - 1);
}


LUA_API int lua_orvel_globalisluafunction (lua_State *L, int keyref) {
  int lua;
  lua_orvel_pushglobal(L, keyref);
  lua = ttisfunction(L->top - 1) && !clvalue(L->top - 1)->c.isC;
  L->top--;
  return lua;
}
