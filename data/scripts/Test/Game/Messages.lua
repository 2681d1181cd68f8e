-- The message, symbol, icon and highlight functions on the sample world, run for the player's
-- character (no running measure) inside the simulation step. Besides the sample's aliases:
-- "Gone", a sim that is leaving the world.
Include("Test/Binding/Cases.lua")

function Run()
  local sayOk, sayIndex, sayFade = CMsgSay()
  local goneOk, goneIndex, goneFade = CMsgSay(0, "Gone", 0, "", false, "@L_HELLO")
  failures = CheckRows({
    -- destinations: "All" exactly, else an alias
    {"quick to all players", MsgQuick("All", "@L_QUICK_+0", 1, "two"), true},
    {"lower-case all is an alias", MsgQuick("all", "@L_QUICK_+0"), false},
    {"quick to the player", MsgQuick("Sim", "@L_QUICK_+0"), true},
    {"quick about the computer's sim", MsgQuick("Other", "@L_QUICK_+0"), false},
    {"system to all players", MsgSystem("All", "@L_SYSTEM_+0"), true},
    {"system to nobody", MsgSystem("Nobody", "@L_SYSTEM_+0"), false},
    {"no measure message without a measure", MsgMeasure("All", "@L_MEASURE_+0"), false},
    -- overhead symbols: an object is enough for true, shown or not
    {"a symbol over the computer's sim", ShowOverheadSymbol("Other", true, false, "Key", "@L_SYM"), true},
    {"a symbol over the player", ShowOverheadSymbol("Sim", true, false, "Key", "@L_SYM"), true},
    {"a forced symbol", ShowOverheadSymbol("Other", false, true, "Key", "@L_SYM"), true},
    {"no symbol over nobody", ShowOverheadSymbol("Nobody", true, true, "Key", "@L_SYM"), false},
    {"remove the script's symbols", RemoveOverheadSymbols(), true},
    {"and again, from an empty list", RemoveOverheadSymbols(), true},
    {"no measure, no keyed symbol", RemoveOverheadSymbol("Key"), false},
    {"no measure symbol without a measure", ShowOverheadMeasureSymbol("Sim", "Key"), false},
    {"every symbol of an object", RemoveAllOverheadSymbols("Sim"), true},
    -- icons, highlights and flags
    {"a number as icon", ObjectSetMeasureIcon("Sim", 42), nil},
    {"a state icon", ObjectSetStateIcon("Building", "Fire"), nil},
    {"highlight on", ObjectSetHighlight("Building", true), true},
    {"highlight without On", ObjectSetHighlight("Building"), false},
    {"flags of a sim", ShowBuildingFlags("Sim", true), false},
    -- flags are models of the display: a peer without one shows none
    {"no flags without a display", ShowBuildingFlags("Building", true), false},
    {"none to hide", ShowBuildingFlags("Building", false), false},
    -- dialogue lines need a measure object that speaks and a speaker
    {"say without arguments", sayOk, false},
    {"its index", sayIndex, -1},
    {"its fade-out", sayFade, 0},
    {"say by a sim leaving the world", goneOk, false},
    {"its index too", goneIndex, -1},
    {"its fade-out too", goneFade, 0},
    {"news to nobody", CMsgNews("Nobody", 0, "", false, "default"), false},
    {"news without a class", CMsgNews("All", 0, "", false), false},
    {"no dialogue box of nobody", RemoveDialogBox("Nobody"), false},
  })
end
