-- Money, credits, favour and diplomacy on the sample world. Besides the sample's aliases: "Bank",
-- a bank; "Loner" and "Loner2", sims of no dynasty.
Include("Test/Binding/Cases.lua")

-- The state two sims of no dynasty are in at the favour.
StateAt = function(favor)
  SetFavorToSim("Loner", "Loner2", favor)
  return DynastyGetDiplomacyState("Loner", "Loner2")
end

function Run()
  local offered = BankSetCreditOffer("Bank", "Sim", 5, 1050, 3, 4)
  BankGetOffer("Bank", "Sim", 5, "Offer")
  failures = CheckRows({
    -- money
    {"money credited", CreditMoney("Dynasty", 10, "IncomeOther"), true},
    {"money spent", SpendMoney("Dynasty", 4, "CostSocial"), true},
    {"the other's money", CreditMoney("OtherDynasty", 10, "IncomeOther"), true},
    {"endless money", SetEndlessMoney("Sim", false), true},
    {"this peer's player", GetLocalPlayerDynasty("Local") and GetID("Local"), GetID("Dynasty")},
    {"sea trade of all days and today", DynastyGetTotalSeaTradeValue("Sim"), 105},
    -- credits: a -1 in any number refuses the offer
    {"an offer", offered, true},
    {"slot -1", BankSetCreditOffer("Bank", "Sim", -1, 1000, 3, 4), false},
    {"sum -1", BankSetCreditOffer("Bank", "Sim", 6, -1, 3, 4), false},
    {"interest -1", BankSetCreditOffer("Bank", "Sim", 6, 1000, -1, 4), false},
    {"runtime -1", BankSetCreditOffer("Bank", "Sim", 6, 1000, 3, -1), false},
    {"no bank", BankSetCreditOffer("Building", "Sim", 6, 1000, 3, 4), false},
    {"the offer's sum", CreditGetSum("Offer"), 1050},
    {"its interest", CreditGetInterest("Offer"), 3},
    {"its runtime", CreditGetRuntime("Offer"), 4},
    {"all of it remains", CreditGetRemainingTime("Offer"), 4},
    -- 1050 + 4 × (3 × 1050 / 100, cut to 31)
    {"its total", CreditGetTotal("Offer"), 1174},
    {"no credit -1", DynastyTakeCredit("Bank", "Sim", -1), false},
    {"no payback -1", DynastyPaybackCredit("Dynasty", -1), false},
    -- favour: a dynasty's sim speaks for its dynasty
    {"the dynasty's favour set", SetFavorToDynasty("Dynasty", "OtherDynasty", 42), 42},
    {"the sim gives the dynasty's", GetFavor("Sim", "Other"), 42},
    {"to a dynasty alike", GetFavorToDynasty("Sim", "OtherDynasty"), 42},
    {"the dynasty's towards a sim of none", GetFavor("Sim", "Loner"), 50},
    {"a sim of no dynasty its own", SetFavorToSim("Loner", "Loner2", 20) and GetFavorToSim("Loner", "Loner2"), 20},
    {"a sim and a building", GetFavor("Loner", "Building"), 50},
    {"nobody to favour", ModifyFavorToSim("Building", "Sim", 5), -1},
    -- diplomacy between sims of no dynasty: from the favour
    {"favour 35", StateAt(35), 0},
    {"favour 36", StateAt(36), 1},
    {"favour 60", StateAt(60), 1},
    {"favour 61", StateAt(61), 2},
    {"favour 70", StateAt(70), 2},
    {"favour 71", StateAt(71), 3},
    {"no state 4", DynastySetDiplomacyState("Sim", "Other", 4), false},
    {"no state -1", DynastySetDiplomacyState("Sim", "Other", -1), false},
    {"no dynasty, no state", DynastySetDiplomacyState("Loner", "Other", 1), false},
    {"a state between sim and building", DynastyGetDiplomacyState("Loner", "Building"), -1},
    {"no limit 5", DynastySetMinDiplomacyState("Sim", "Other", 5), false},
    {"force neutral", DynastySetDiplomacyState("Sim", "Other", 1), true},
    {"the state", DynastyGetDiplomacyState("Sim", "Other"), 1},
    {"the offer", DynastyGetDiplomacyOffer("Sim", "Other"), 1},
    {"recalculated", DynastyForceCalcDiplomacy("Sim"), true},
  })
end

-- The limits, set by source 77 and lifted again.
function Limits()
  limitSetMin = DynastySetMinDiplomacyState("Sim", "Other", 1, 77, -1)
  limitSetMax = DynastySetMaxDiplomacyState("Sim", "Other", 2, 77, 1.5)
  limitMin = DynastyGetMinDiplomacyState("Sim", "Other")
  limitMax = DynastyGetMaxDiplomacyState("Other", "Sim")
  limitMaxMine = DynastyGetMaxDiplomacyState("Sim", "Other")
end

function Lift()
  lifted = DynastyRemoveDiplomacyStateImpact("Sim", "Other", 77, false)
  liftedMax = DynastyRemoveDiplomacyStateImpact("Sim", "Other", 77, true)
end

-- A lowest state above the foes' they are in lifts them to it at once.
function Raise()
  DynastySetDiplomacyState("Sim", "Other", 0)
  raisedFrom = DynastyGetDiplomacyState("Sim", "Other")
  DynastySetMinDiplomacyState("Sim", "Other", 2, 78)
  raised = DynastyGetDiplomacyState("Sim", "Other") .. "/" .. DynastyGetDiplomacyState("Other", "Sim")
end
