-- The argument readers and the call context, run for the owner's measure context.
Include("Test/Binding/Cases.lua")

function Run()
  GetAliasByID(GetID("Other"), "5")
  failures = CheckRows({
    {"numeric string is a number", EchoNumber("2.5", true), 2.5},
    {"number", EchoNumber(-3, true), -3},
    {"text is no number", EchoNumber("abc", true), -1},
    {"number reported", TakeWarnings(), "wrong parameter 1 - 'number' expected."},
    {"int truncates", EchoInt(2.9, true), 2},
    {"int truncates toward zero", EchoInt(-2.9, true), -2},
    {"int from numeric string", EchoInt("7.5", true), 7},
    {"int of nothing", EchoInt(nil, true), -1},
    {"int reported", TakeWarnings(), "wrong parameter 1 - 'integer' expected."},
    {"optional int unreported", EchoInt("x", false), -1},
    {"nothing reported", TakeWarnings(), ""},
    {"float narrows to 32 bits", EchoFloat(16777217, true), 16777216},
    {"float of a boolean", EchoFloat(true, true), -1},
    {"float reported", TakeWarnings(), "wrong parameter 1 - 'float' expected."},
    {"boolean", EchoBool(true, true), true},
    {"number is no boolean", EchoBool(1, true), false},
    {"boolean reported", TakeWarnings(), "wrong parameter 1 - 'boolean' expected."},
    {"string is no boolean", EchoBool("true", false), false},
    {"string takes a number", EchoString(5, true), "5"},
    {"string of a table", EchoString({}, true), "default"},
    {"string reported", TakeWarnings(), "wrong parameter 1 - 'string' expected."},
    {"alias by name", EchoAlias("Other"), "Other"},
    {"alias 5 is '5'", EchoAlias(5), "Other"},
    {"empty alias is the context object", EchoAlias(""), "Owner"},
    {"unknown alias", EchoAlias("Nobody"), nil},
    {"unknown alias reported", TakeWarnings(), "no alias object with the name Nobody found"},
    {"percent signs", EchoAlias("%s%n%x"), nil},
    {"percent signs reported literally", TakeWarnings(), "no alias object with the name %s%n%x found"},
    {"table is no alias", EchoAlias({}), nil},
    {"alias reported", TakeWarnings(), "wrong parameter 1 - 'alias' expected."},
    {"caller's context after an inner script", CallInner(""), "Owner"},
    {"inner script's own context", innerSaw, "Other"},
  })
end
