-- Measures (the actions objects run) and which object types may run them on which targets.

-- One row per measure; "name" is its text-label key, "script" and "classscript" its Lua files
-- under "Measures/" (functions a file lacks come from "Measures/ms_Default.lua"), "type" 12
-- marks an item measure (its label key is the name less its first three characters),
-- "guiorder" sorts the offers in the interface, "notargetattach" 1 takes targets without
-- asking them to accept the measure. IDs have gaps.
CREATE TABLE Measures (
  id INTEGER PRIMARY KEY,
  name TEXT,
  script TEXT,
  classscript TEXT,
  type INTEGER,
  runtype INTEGER,
  interruptvalue INTEGER,
  icon_path TEXT,
  panel TEXT,
  panelparam TEXT,
  guiorder INTEGER,
  basexp INTEGER,
  notargetattach INTEGER
);
-- The behaviours (type 13) a sim runs when it has nothing else to do: "Idle" is every sim's
-- standard behaviour, "DoNothing" that of a party member.
INSERT INTO Measures VALUES (0, 'IDLE', 'ms_Idle.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
INSERT INTO Measures VALUES (5, 'DoNothing', 'ms_DoNothing.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
INSERT INTO Measures VALUES (1, 'MoveTo', 'ms_MoveTo.lua', NULL, 1, 0, 10, 'Hud/Measures/MoveTo.tga', NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (2, 'Talk', 'ms_Talk.lua', NULL, 2, 0, 20, 'Hud/Measures/Talk.tga', 'TalkPanel', 'friendly', 5, 2, 0);
INSERT INTO Measures VALUES (3, 'Trade', 'ms_Trade.lua', NULL, 2, 1, 20, 'Hud/Measures/Trade.tga', 'TradeSheet', NULL, 3, 5, 0);
INSERT INTO Measures VALUES (4, 'It_Bread', 'ms_UseItem.lua', NULL, 12, 0, 5, 'Hud/Items/Bread.tga', NULL, NULL, 10, 0, 0);
INSERT INTO Measures VALUES (6, 'It', 'ms_UseItem.lua', NULL, 12, 0, 5, 'Hud/Items/Unknown.tga', NULL, NULL, 10, 0, 0);
INSERT INTO Measures VALUES (7, 'Rest', 'ms_Rest.lua', NULL, 0, 0, 0, NULL, NULL, NULL, 20, 0, 0);
INSERT INTO Measures VALUES (8, 'Watch', 'ms_Watch.lua', NULL, 2, 0, 10, 'Hud/Measures/Watch.tga', NULL, NULL, 5, 0, 1);
INSERT INTO Measures VALUES (10, 'Attack', 'ms_Attack.lua', NULL, 3, 0, 30, 'Hud/Measures/Attack.tga', NULL, NULL, 2, 10, 0);
INSERT INTO Measures VALUES (12, 'Pray', 'ms_Pray.lua', NULL, 4, 0, 15, 'Hud/Measures/Pray.tga', NULL, NULL, 7, 1, 0);
-- The moves of a move order ("Run" when the order says so), then measures whose interrupt value
-- lets them through a state that forbids starting (85 or more) or attaching (70 or more) them.
INSERT INTO Measures VALUES (13, 'Walk', 'ms_Walk.lua', NULL, 1, 0, 10, 'Hud/Measures/Walk.tga', NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (14, 'Run', 'ms_Run.lua', NULL, 1, 0, 10, 'Hud/Measures/Run.tga', NULL, NULL, 1, 0, 0);
INSERT INTO Measures VALUES (15, 'Flee', 'ms_Flee.lua', NULL, 1, 0, 85, 'Hud/Measures/Flee.tga', NULL, NULL, 2, 0, 0);
INSERT INTO Measures VALUES (16, 'CallForHelp', 'ms_CallForHelp.lua', NULL, 2, 0, 84, 'Hud/Measures/CallForHelp.tga', NULL, NULL, 6, 0, 0);
INSERT INTO Measures VALUES (17, 'Treat', 'ms_Treat.lua', NULL, 2, 0, 70, 'Hud/Measures/Treat.tga', NULL, NULL, 8, 3, 1);
-- The standard behaviours a town gives its own: the town guard's, and a citizen's child's. Both
-- linger where they are, as an idle sim does, until work or an order takes their place.
INSERT INTO Measures VALUES (1250, 'EliteGuard', 'ms_Idle.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
INSERT INTO Measures VALUES (1251, 'CitizenChild', 'ms_Idle.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
-- A cart escort's behaviour (its "Destination" the cart): it keeps near the cart.
INSERT INTO Measures VALUES (2750, 'EscortCharacterOrTransport', 'ms_EscortCharacterOrTransport.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
-- The standard behaviours of the buildings' own people (clerks, criers, priests, wardens): they
-- keep to their building. A standard behaviour must be one that needs no target.
INSERT INTO Measures VALUES (1951, 'FunctionNPCWatch', 'ms_Idle.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
INSERT INTO Measures VALUES (1952, 'FunctionNPCPray', 'ms_Idle.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
-- The eight courting actions a courter performs on its court lover, in the order of their
-- action IDs 0..7; the courtship weighs each one and the script adds its bonus.
INSERT INTO Measures VALUES (950, 'Flirt', 'ms_Flirt.lua', NULL, 2, 0, 25, 'Hud/Measures/Flirt.tga', NULL, NULL, 30, 2, 0);
INSERT INTO Measures VALUES (951, 'MakeACompliment', 'ms_MakeACompliment.lua', NULL, 2, 0, 25, 'Hud/Measures/MakeACompliment.tga', NULL, NULL, 31, 2, 0);
INSERT INTO Measures VALUES (952, 'InviteToDance', 'ms_InviteToDance.lua', NULL, 2, 0, 30, 'Hud/Measures/InviteToDance.tga', NULL, NULL, 32, 3, 0);
INSERT INTO Measures VALUES (953, 'MakeAPresent', 'ms_MakeAPresent.lua', NULL, 2, 0, 30, 'Hud/Measures/MakeAPresent.tga', 'ItemSheet', 'present', 33, 3, 0);
INSERT INTO Measures VALUES (954, 'HugCharacter', 'ms_HugCharacter.lua', NULL, 2, 0, 35, 'Hud/Measures/HugCharacter.tga', NULL, NULL, 34, 3, 0);
INSERT INTO Measures VALUES (955, 'BewitchCharacter', 'ms_BewitchCharacter.lua', NULL, 2, 0, 35, 'Hud/Measures/BewitchCharacter.tga', NULL, NULL, 35, 4, 0);
INSERT INTO Measures VALUES (956, 'KissCharacter', 'ms_KissCharacter.lua', NULL, 2, 0, 40, 'Hud/Measures/KissCharacter.tga', NULL, NULL, 36, 4, 0);
INSERT INTO Measures VALUES (957, 'TakeABath', 'ms_TakeABath.lua', NULL, 2, 0, 40, 'Hud/Measures/TakeABath.tga', NULL, NULL, 37, 5, 0);

-- Measure-object types, numbered densely from 0: an object's type is its row here, and the
-- lookup counts rows up to the first gap, so an object whose type has no row gets no offers.
-- The highest number is no kind of object: offers registered for it reach every type but 0.
-- 4 is the type under which targets that run no measures (places) are looked up; the rows
-- marked 'Reserved' keep the numbering dense for kinds no object takes yet.
CREATE TABLE MeasureObjects (
  id INTEGER PRIMARY KEY,
  name TEXT
);
INSERT INTO MeasureObjects VALUES (0, 'Dynasty');
INSERT INTO MeasureObjects VALUES (1, 'Sim');
INSERT INTO MeasureObjects VALUES (2, 'Building');
INSERT INTO MeasureObjects VALUES (3, 'Cart');
INSERT INTO MeasureObjects VALUES (4, 'Position');
INSERT INTO MeasureObjects VALUES (5, 'Reserved');
INSERT INTO MeasureObjects VALUES (6, 'DynastySim');
INSERT INTO MeasureObjects VALUES (7, 'Reserved');
INSERT INTO MeasureObjects VALUES (8, 'Resource');
INSERT INTO MeasureObjects VALUES (9, 'Office');
INSERT INTO MeasureObjects VALUES (10, 'AISquad');
INSERT INTO MeasureObjects VALUES (11, 'AnyObject');

-- Offers: the measure "measureid" for objects of type "object", on the target types listed in
-- "targets" (99: every type but 0; 4: places and other objects that run no measures; a sim as
-- target is listed with 6, the dynasty sims), with the filters of the "Filter" table the actor
-- and the target must pass (0: none).
-- "useinstantmeasure" 0 normal use only, 1 instant use only, else both.
-- "status" and "professionid" name who may run the measure on its own: "IDLE" with 2 are the
-- measures an idle sim of any trade may take up.
CREATE TABLE MeasureToObjects (
  id INTEGER PRIMARY KEY,
  object INTEGER,
  measureid INTEGER,
  objectfilter INTEGER,
  targetfilter INTEGER,
  instantmeasurefilter INTEGER,
  mouseicon TEXT,
  targetflag TEXT,
  useinstantmeasure INTEGER,
  selectionmode INTEGER,
  targets LIST,
  status TEXT,
  professionid INTEGER
);
INSERT INTO MeasureToObjects VALUES (0, 1, 0, 0, 0, 0, NULL, NULL, 0, 0, '[]', 'IDLE', 2);
INSERT INTO MeasureToObjects VALUES (1, 1, 1, 1, 0, 0, 'Cursor/MoveTo.tga', NULL, 0, 1, '[4]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (2, 1, 2, 1, 2, 0, 'Cursor/Talk.tga', 'Sim', 0, 1, '[1, 6]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (3, 1, 3, 0, 0, 0, 'Cursor/Trade.tga', 'Building', 0, 1, '[2]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (4, 11, 4, 0, 0, 1, NULL, NULL, 2, 0, '[99]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (5, 11, 6, 0, 0, 0, NULL, NULL, 1, 0, '[1, 6]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (6, 1, 7, 0, 0, 0, NULL, NULL, 0, 1, '[]', 'IDLE', 2);
INSERT INTO MeasureToObjects VALUES (7, 1, 8, 0, 1, 0, 'Cursor/Watch.tga', 'Sim', 0, 1, '[1, 6]', 'IDLE', 61);
INSERT INTO MeasureToObjects VALUES (8, 1, 10, 1, 1, 2, 'Cursor/Attack.tga', 'Sim', 2, 1, '[99]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (9, 0, 12, 0, 0, 0, NULL, NULL, 0, 0, '[]', NULL, NULL);
-- A dynasty sim is a sim with a type of its own: it takes every offer an ordinary sim takes.
-- "status" and "professionid" stay empty here: a measure idle sims take up has exactly one
-- row that says so.
INSERT INTO MeasureToObjects VALUES (1300, 6, 0, 0, 0, 0, NULL, NULL, 0, 0, '[]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (1301, 6, 1, 1, 0, 0, 'Cursor/MoveTo.tga', NULL, 0, 1, '[4]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (1302, 6, 2, 1, 2, 0, 'Cursor/Talk.tga', 'Sim', 0, 1, '[1, 6]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (1303, 6, 3, 0, 0, 0, 'Cursor/Trade.tga', 'Building', 0, 1, '[2]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (1304, 6, 7, 0, 0, 0, NULL, NULL, 0, 1, '[]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (1305, 6, 8, 0, 1, 0, 'Cursor/Watch.tga', 'Sim', 0, 1, '[1, 6]', NULL, NULL);
INSERT INTO MeasureToObjects VALUES (1306, 6, 10, 1, 1, 2, 'Cursor/Attack.tga', 'Sim', 2, 1, '[99]', NULL, NULL);

-- Names of the measure types ("type" of Measures).
CREATE TABLE MeasureType (
  id INTEGER PRIMARY KEY,
  name TEXT
);
INSERT INTO MeasureType VALUES (0, 'Idle');
INSERT INTO MeasureType VALUES (1, 'Movement');
INSERT INTO MeasureType VALUES (2, 'Social');
INSERT INTO MeasureType VALUES (3, 'Fight');
INSERT INTO MeasureType VALUES (4, 'Faith');
INSERT INTO MeasureType VALUES (12, 'Item');
INSERT INTO MeasureType VALUES (13, 'Behavior');
INSERT INTO MeasureType VALUES (14, 'Work');
-- Work: a worker's production at its workplace, the workers called to their building (started
-- on each worker with the building as target), and a damaged public building repairing itself.
INSERT INTO Measures VALUES (290, 'BaseProduce', 'ms_BaseProduce.lua', NULL, 14, 0, 10, NULL, NULL, NULL, 40, 1, 0);
INSERT INTO Measures VALUES (291, 'RallyWorkers', 'ms_RallyWorkers.lua', NULL, 14, 0, 60, NULL, NULL, NULL, 41, 0, 1);
INSERT INTO Measures VALUES (740, 'RepairBuilding', 'ms_RepairBuilding.lua', NULL, 14, 0, 50, NULL, NULL, NULL, 42, 0, 0);
-- What the computer players' labour planner starts on a managed building: a renovation when it
-- is worn down, and a level-up to the prototype in its data value "Proto".
INSERT INTO Measures VALUES (3550, 'RenovateBuilding', 'ms_RenovateBuilding.lua', NULL, 14, 0, 50, NULL, NULL, NULL, 43, 0, 0);
INSERT INTO Measures VALUES (3551, 'LevelUpBuilding', 'ms_LevelUpBuilding.lua', NULL, 14, 0, 50, NULL, NULL, NULL, 44, 0, 0);
-- Buying a nobility title: "basexp" is the experience the applicant gains per rank.
INSERT INTO Measures VALUES (2821, 'BuyNobilityTitle', 'ms_BuyNobilityTitle.lua', NULL, 0, 0, 0, 'Hud/Measures/BuyNobilityTitle.tga', NULL, NULL, 30, 50, 0);
-- Bystanders of deeds (started by the action registry as behaviours): a witness watching a crime
-- gives way only to measures above interrupt value 5.
INSERT INTO Measures VALUES (1050, 'WatchCrime', 'ms_WatchCrime.lua', NULL, 13, 0, 5, NULL, NULL, NULL, 100, 0, 0);
-- A computer dynasty's hiring for one of its workshops (the target): the town's best candidate,
-- taken on with the hiring fee paid.
INSERT INTO Measures VALUES (3552, 'HireWorker', 'ms_HireWorker.lua', NULL, 14, 0, 50, NULL, NULL, NULL, 45, 0, 0);
-- Squads: the squad's own measure gathers its members, who wait under the two behaviours until
-- the squad acts.
INSERT INTO Measures VALUES (3800, 'SquadGather', 'ms_SquadGather.lua', NULL, 0, 0, 0, NULL, NULL, NULL, 100, 0, 0);
INSERT INTO Measures VALUES (3801, 'SquadWaitLeader', 'ms_SquadWait.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
INSERT INTO Measures VALUES (3802, 'SquadWaitMember', 'ms_SquadWait.lua', NULL, 13, 0, 0, NULL, NULL, NULL, 100, 0, 0);
