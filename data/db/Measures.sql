-- Measures (the actions objects run) and which object types may run them on which targets.

-- One row per measure; "name" is its script and text-label key, "type" 12 marks an item
-- measure, "guiorder" sorts the offers in the interface.
CREATE TABLE Measures (
  id INTEGER PRIMARY KEY,
  name TEXT,
  type INTEGER,
  runtype INTEGER,
  interruptvalue INTEGER,
  icon_path TEXT,
  panel TEXT,
  panelparam TEXT,
  guiorder INTEGER
);
INSERT INTO Measures VALUES (0, 'IDLE', 0, 0, 0, NULL, NULL, NULL, 100);
INSERT INTO Measures VALUES (1, 'MoveTo', 1, 0, 10, 'Hud/Measures/MoveTo.tga', NULL, NULL, 1);
INSERT INTO Measures VALUES (2, 'Talk', 2, 0, 20, 'Hud/Measures/Talk.tga', 'TalkPanel', 'friendly', 5);
INSERT INTO Measures VALUES (3, 'Trade', 2, 1, 20, 'Hud/Measures/Trade.tga', 'TradeSheet', NULL, 3);
INSERT INTO Measures VALUES (4, 'It_Bread', 12, 0, 5, 'Hud/Items/Bread.tga', NULL, NULL, 10);

-- Measure-object types, numbered densely from 0: an object's type is its row here. Offers
-- registered for the highest number reach every type but 0.
CREATE TABLE MeasureObjects (
  id INTEGER PRIMARY KEY,
  name TEXT
);
INSERT INTO MeasureObjects VALUES (0, 'Dynasty');
INSERT INTO MeasureObjects VALUES (1, 'Sim');
INSERT INTO MeasureObjects VALUES (2, 'Building');
INSERT INTO MeasureObjects VALUES (3, 'Cart');
INSERT INTO MeasureObjects VALUES (4, 'AnyObject');

-- Offers: the measure "measureid" for objects of type "object", on the target types listed in
-- "targets" (99: every type but 0), with the filters the actor and the target must pass
-- (0: none). "useinstantmeasure" 0 normal use only, 1 instant only, else both.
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
  targets LIST
);
INSERT INTO MeasureToObjects VALUES (0, 1, 0, 0, 0, 0, NULL, NULL, 0, 0, '[]');
INSERT INTO MeasureToObjects VALUES (1, 1, 1, 1, 0, 0, 'Cursor/MoveTo.tga', NULL, 0, 1, '[]');
INSERT INTO MeasureToObjects VALUES (2, 1, 2, 1, 2, 0, 'Cursor/Talk.tga', 'Sim', 0, 1, '[1]');
INSERT INTO MeasureToObjects VALUES (3, 3, 3, 0, 0, 0, 'Cursor/Trade.tga', 'Building', 0, 1, '[2]');
INSERT INTO MeasureToObjects VALUES (4, 4, 4, 0, 0, 0, NULL, NULL, 2, 0, '[99]');

-- Names of the measure types ("type" of Measures).
CREATE TABLE MeasureType (
  id INTEGER PRIMARY KEY,
  name TEXT
);
INSERT INTO MeasureType VALUES (0, 'Idle');
INSERT INTO MeasureType VALUES (1, 'Movement');
INSERT INTO MeasureType VALUES (2, 'Social');
INSERT INTO MeasureType VALUES (12, 'Item');
