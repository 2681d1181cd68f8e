/*
** Saving, restoring and resetting suspended coroutines, so that scripts suspended in the
** middle of their work travel inside a savegame and continue where they stopped when it is
** loaded. The record is a fixed little-endian byte layout (see lorvel.c); functions are found
** again by their prototype path, in the registered chunks or among the globals of the state
** they are restored into, so the chunks that defined them must have been run there first.
*/
#ifndef LUA_ORVEL_H
#define LUA_ORVEL_H

#include <stddef.h>

#include "lua.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Takes the next bytes of a record; returns 0 on success, anything else ends the save. */
typedef int (*lua_OrvelWriter) (const void *p, size_t size, void *ud);

/* Copies up to size bytes of the record into p and returns how many it copied; fewer than
   asked means the record has ended. */
typedef size_t (*lua_OrvelReader) (void *p, size_t size, void *ud);

#define LUA_ORVEL_OK            0
#define LUA_ORVEL_ESTATE        1  /* not a suspended (or not yet started) coroutine, the main
                                      thread, or a thread that is running */
#define LUA_ORVEL_ETOOBIG       2  /* a string, the stack, the call levels, a program counter or
                                      the nesting of values does not fit the record */
#define LUA_ORVEL_EWRITE        3  /* the writer refused the bytes */
#define LUA_ORVEL_ETRUNCATED    4  /* the record ended early */
#define LUA_ORVEL_EFORMAT       5  /* the record is malformed or does not fit the functions
                                      that are loaded */
#define LUA_ORVEL_EMEMORY       6  /* out of memory while restoring */

/* Writes one record of the coroutine co, which must be suspended at a yield of a C function
   called from Lua, or hold a function not yet started. The coroutine is not changed. */
LUA_API int lua_orvel_savethread (lua_State *co, lua_OrvelWriter writer, void *ud);

/* Resets co and reads one record into it; on success co is suspended where the saved one was
   (or holds the saved function and arguments, not yet started) and lua_resume continues it.
   On failure co is left reset. co must be a thread other than the main one, and not running. */
LUA_API int lua_orvel_restorethread (lua_State *co, lua_OrvelReader reader, void *ud);

/* The same over a byte buffer; *used, when not NULL, gets the number of bytes the record took. */
LUA_API int lua_orvel_restorebuffer (lua_State *co, const void *data, size_t size,
                                     size_t *used);

/* Closes the open upvalues of co, clears its stack up to its base call level's top (what the
   collector and the API read of it; the interpreter writes every slot above before reading it),
   returns it to that level and clears its error state and its count of nested C calls, so that
   it can start another function. Refused (LUA_ORVEL_ESTATE) for the main thread and for a
   thread that is running. */
LUA_API int lua_orvel_resetthread (lua_State *co);

/* Registers the Lua function on top of the stack, a chunk's main function as lua_load made it,
   under the chunk's name, replacing what that name held; the function stays on the stack.
   Functions of registered chunks are saved by their place in the chunk, so that a restore
   finds local functions too, provided the same chunk was registered in the restoring state.
   LUA_ORVEL_ESTATE when the top is not the main function of a chunk. */
LUA_API int lua_orvel_registerchunk (lua_State *L);

/* The power function behind the `^' operator of a state (and of its threads). Without one the
   C library's pow is used, whose last bits differ between machines. */
typedef lua_Number (*lua_OrvelPow) (lua_Number x, lua_Number y);
LUA_API void lua_orvel_setpow (lua_State *L, lua_OrvelPow pow);

/* Steps one call of the string library's pattern functions (find, match, gmatch's each
   match, gsub) may take: each pattern item tried and each character a repetition or a search
   scans. Over it the call fails with a Lua error instead of backtracking for ever. Nested
   patterns are also bounded in depth (200 levels), so no pattern overflows the C stack. */
#define LUA_ORVEL_PATTERNSTEPS 10000000ul
LUA_API void lua_orvel_setpatternsteps (lua_State *L, unsigned long steps);
LUA_API unsigned long lua_orvel_patternsteps (lua_State *L);

/* A short English text for a result code of the functions above. */
LUA_API const char *lua_orvel_errortext (int code);

/* Whether a C function called now may yield (lua_yield would not refuse it). */
LUA_API int lua_orvel_canyield (lua_State *L);

/* The collector's step that a push of a string runs when the collector's debt is due, alone:
   code that reads back a name it keeps, in place of pushing the same text anew, calls it where
   the push stood, so that the collector's steps fall where they did. */
LUA_API void lua_orvel_checkgc (lua_State *L);

/* The main thread of the state L belongs to (L itself for the main thread). */
LUA_API lua_State *lua_orvel_mainthread (lua_State *L);

/* Whether L's globals hold, at the key the registry keeps at boxkeyref, a full user value of
   one pointer, `object`, whose metatable is the registry's table at mtref, and at the key kept
   at namekeyref a string whose text is `name` (the registry's string at nameref, or another
   with the same C text). Everything is read raw, as lua_rawget and lua_rawgeti read it; nothing
   is pushed, made or collected, so asking costs the collector nothing. */
LUA_API int lua_orvel_globalsholdbox (lua_State *L, int boxkeyref, int namekeyref,
                                      const void *object, int mtref, int nameref,
                                      const char *name);

/* Pushes the global keyed by the registry's string at keyref, as lua_rawgeti of the key and
   lua_gettable on LUA_GLOBALSINDEX push it. */
LUA_API void lua_orvel_pushglobal (lua_State *L, int keyref);

/* Whether that global is a Lua function (not a C one), read as lua_orvel_pushglobal reads it;
   the stack is left as it was. */
LUA_API int lua_orvel_globalisluafunction (lua_State *L, int keyref);

/* The registry references tolua's push of a user value reads: the class's metatable (kept
   under the class's name) and its type name, and the interned texts "tolua_ubox" and
   "tolua_super". */
typedef struct lua_OrvelBoxRefs {
  int metatable;
  int name;
  int ubox;
  int super;
} lua_OrvelBoxRefs;

/* Pushes `object` (not NULL) as tolua_pushusertype pushes it as a user value of the class: the
   box tolua's box table holds for it, or a new one filed there, with the class's metatable
   unless the box's own class derives from it, and the registry as a new box's environment.
   The collector is checked where tolua's pushes of its texts check it, with the same values
   on the stack. A metatable reference that gives no table pushes that value instead. */
LUA_API void lua_orvel_pushbox (lua_State *L, void *object, const lua_OrvelBoxRefs *refs);

/* Sets the globals keyed by the registry's strings at boxkeyref and namekeyref to the box of
   `object` (as lua_orvel_pushbox pushes it) and to the class's type name, as lua_settable on
   LUA_GLOBALSINDEX sets them, the collector checked before the name as a push of its text
   would check it. Leaves the stack as it was. */
LUA_API void lua_orvel_setbox (lua_State *L, int boxkeyref, int namekeyref, void *object,
                               const lua_OrvelBoxRefs *refs);

#ifdef __cplusplus
}
#endif

#endif
