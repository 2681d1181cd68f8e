-- The quest functions on the sample world, run for the player's character inside the simulation
-- step, with the quests of "Test/Game/Quests/": "Errand" may be taken up by anybody but its
-- source ("Other" here). Besides the sample's aliases: "Gone", a sim that is leaving the world.
Include("Test/Binding/Cases.lua")

function Run()
  failures = CheckRows({
    {"started for the player", StartQuest("Errand", "Sim", "Other", false), true},
    {"running for the player, whatever the case", HasRunningQuest("erRAND", "Sim"), true},
    {"started again: the running one", StartQuest("ERRAND", "Sim", "Other", false), true},
    {"not the other's", HasRunningQuest("Errand", "Other"), false},
    {"the townsman himself, not queued", StartQuest("Errand", "Other", "Other", false), false},
    {"so nothing waits", HasRunningQuest("Errand", "Other"), false},
    {"the townsman himself, queued", StartQuest("Errand", "Other", "Other", true), false},
    {"a waiting quest counts", HasRunningQuest("Errand", "Other"), true},
    {"bound at the building", BindQuest("Errand", "Building"), true},
    {"the player's description", SetQuestDescriptionByQuestname("Errand", "Sim", "Found."), true},
    {"no such quest's description", SetQuestDescriptionByQuestname("LostHat", "Sim", "x"), false},
    {"no nameless quest's description", SetQuestDescriptionByQuestname("", "Sim", "x"), false},
    {"no quest talk with nobody", QuestTalk("Sim", "Nobody"), false},
    -- names stay plain names of their folders
    {"no name", StartQuest("", "Sim", nil, true), false},
    {"a quest outside its folder", StartQuest("../Sample/Errand", "Sim", nil, true), false},
    {"a bound quest outside its folder", BindQuest("Sample/Errand"), false},
    {"a mission outside its folder", StartMission("../Sample/Errand", "Dynasty"), false},
    -- bad calls
    {"start without an actor", StartQuest("Errand"), false},
    {"start for a building", StartQuest("Errand", "Building", nil, true), false},
    {"start for a sim leaving the world", StartQuest("Errand", "Gone", nil, true), false},
    {"start without Queue", StartQuest("Errand", "Sim", "Other"), false},
    {"bind without a name", BindQuest(), false},
    {"a mission without a dynasty", StartMission("Sample_1", "Sim"), false},
    {"no running quest of nobody", HasRunningQuest("Errand", "Nobody"), false},
    -- a quest's own functions do nothing in another script
    {"no title outside a quest", SetQuestTitle("x"), nil},
    {"no reset of the current quest outside one", ResetQuest(), nil},
  })
end
