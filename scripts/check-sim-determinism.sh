#!/usr/bin/env bash
# Lockstep peers must compute the same bits: simulation code takes its elementary functions from
# services' dm:: (never <cmath>'s, whose results differ between CPUs) and its random numbers from
# the world's generator (never the C library's). Scripts are simulation code too: the script
# state's math library is our own deterministic one, so a script may call only its functions.
# Fails when a file under the simulation folders (the framework's simulation, measures, AI,
# pathfinding, the script manager and bindings, our Lua additions, the game objects) calls a
# transcendental function or rand, or opens Lua's own math library; or when a script under
# data/scripts calls a math function the script state does not provide.
#   check-sim-determinism.sh [folder...]   checks the folders (default: the simulation folders
#                                          and data/scripts)
#   check-sim-determinism.sh --self-test   shows that every forbidden form is caught
set -euo pipefail
cd "$(dirname "$0")/.."

funcs='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|pow|fmod|cbrt|hypot|erf|erfc|lgamma|tgamma|rand|srand|random'
# A plain or std::/:: qualified call, optionally in its float or long form; member calls (a.log(),
# p->exp()) and our own dm:: functions (capitalised) do not match. Exact functions (sqrt, floor,
# fabs, isnan) may come from <cmath>.
call_pattern="(^|[^A-Za-z0-9_.>:])(std::|::)?(${funcs})[fl]?[[:space:]]*\\("
# Lua's own math library calls the C library's functions: the script state opens ours.
lua_math_pattern='luaopen_math'
# The script state's math library: the names in its function table, and its two constants.
maths_table=base/libraries/shellkit/SourceCode/script/ScriptMaths.cpp
script_names="pi huge $(grep -oE '\{"[a-z0-9]+", [A-Za-z0-9]+\}' "$maths_table" | sed -E 's/^\{"([a-z0-9]+)".*/\1/' | tr '\n' ' ')"

check_code() {
  local dir=$1
  { grep -rnE "$call_pattern" "$dir" --include='*.cpp' --include='*.h' --include='*.c' || true
    grep -rnE "$lua_math_pattern" "$dir" --include='*.cpp' --include='*.h' --include='*.c' || true; } \
    | grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|/?\*)' || true
}

# math.<name> uses in scripts (comments aside) whose name the script state lacks.
check_scripts() {
  local dir=$1
  { grep -rnE 'math\.' "$dir" --include='*.lua' 2>/dev/null || true; } | while IFS= read -r hit; do
    local place=${hit%%:*} rest=${hit#*:}
    place+=":${rest%%:*}"
    local code=${rest#*:}
    code=${code%%--*}
    for name in $(grep -oE '(^|[^A-Za-z0-9_.])math\.[A-Za-z_][A-Za-z0-9_]*' <<<"$code" | sed 's/.*math\.//'); do
      case " $script_names " in
        *" $name "*) ;;
        *) echo "$place: math.$name is not in the script state's math library";;
      esac
    done
  done
}

check() {
  local found=""
  for dir in "$@"; do
    [ -d "$dir" ] || continue
    local hits
    hits=$(check_code "$dir"; check_scripts "$dir")
    [ -n "$hits" ] && found+="$hits"$'\n'
  done
  if [ -n "$found" ]; then
    echo "Simulation code calls a transcendental function or rand (use services::dm:: and the world's generator), or a script a math function the script state lacks:"
    printf '%s' "$found"
    return 1
  fi
  return 0
}

if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  bad=('float a = sin(x);' 'double b = std::cos(x);'
       'float c = sqrtf(x) + tanf(y);' 'float d = ::atan2(y, x);' 'float e = expf(x);'
       'double f = log(x);' 'double g = pow(x, 2.0);' 'double h = fmod(x, y);' 'int i = rand();'
       'int j = std::rand() % 6;' '  return acos(x);' 'double k = std::hypot(x, y);'
       'double l = sinh(x);' '  lua_pushcfunction(state, luaopen_math);')
  good=('float a = dm::Sin(x);' 'float b = services::dm::Pow(x, y);' 'log.Write(x);'
        'object->exp(1);' '// cos(x) in a comment' 'int catalog(int);'
        'int n = m_Random.Rand(6);' 'float s = std::sqrt(x);' '#include <cmath>'
        'if (std::isnan(v)) return 0;' '  /* pow(x, y) in a comment */')
  bad_lua=('local a = math.cbrt(x)' 'if math.frobnicate() then end')
  good_lua=('local a = math.sin(x) + math.random(6) ^ 2' 'local p = math.pi * math.floor(r)'
            '-- math.cbrt(x) in a comment' 'local s = "mathematics"')
  failures=0
  run() {  # run <file name> <expect: bad|good> <line>
    rm -rf "$tmp"/*; printf '%s\n' "$3" > "$tmp/$1"
    if check "$tmp" > /dev/null; then
      [ "$2" = bad ] && { echo "not caught: $3"; failures=1; }
    else
      [ "$2" = good ] && { echo "wrongly caught: $3"; failures=1; }
    fi
    return 0
  }
  for line in "${bad[@]}"; do run a.cpp bad "$line"; done
  for line in "${good[@]}"; do run a.cpp good "$line"; done
  for line in "${bad_lua[@]}"; do run a.lua bad "$line"; done
  for line in "${good_lua[@]}"; do run a.lua good "$line"; done
  [ $failures -eq 0 ] && echo "every forbidden form is caught, and only those"
  exit $failures
fi

if [ $# -eq 0 ]; then
  set -- base/libraries/playcore/SourceCode/Simulation base/libraries/playcore/SourceCode/AI \
         base/libraries/playcore/SourceCode/pathfinding base/libraries/playcore/SourceCode/measures \
         base/libraries/playcore/SourceCode/PlaycoreScript base/libraries/shellkit/SourceCode/script \
         external/lua/src \
         orvelgameobjects/SourceCode/World orvelgameobjects/SourceCode/Terrain \
         orvelgameobjects/SourceCode/Dynasties orvelgameobjects/SourceCode/Politics \
         orvelgameobjects/SourceCode/Sims orvelgameobjects/SourceCode/Buildings \
         orvelgameobjects/SourceCode/Ambient orvelgameobjects/SourceCode/Movement \
         orvelgameobjects/SourceCode/Ai orvelgameobjects/SourceCode/Scenario \
         orvelgameobjects/SourceCode/OrvelGameObjectsScript \
         data/scripts
fi
check "$@"
echo "simulation code: no transcendental function or rand from the C library; scripts: only the script state's math"
