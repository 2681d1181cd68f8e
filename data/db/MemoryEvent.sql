-- MemoryEvent: the kinds of deed a character remembers. "impact_type" the impact the deed
-- touches, "favormodifier" how the victim's favour towards the actor changes, "alignmentmodifier"
-- how the actor's alignment changes, "alignment" how grave the deed is (50 neutral; a court takes
-- it minus 50 as severity), "max_steps" how often it may be passed on, "weight" its value as
-- evidence, "baselifetime" how many rounds it is remembered, "isevidence" whether it can serve as
-- evidence.
CREATE TABLE MemoryEvent (
  id INTEGER PRIMARY KEY,
  name TEXT,
  impact_type INTEGER,
  favormodifier INTEGER,
  alignmentmodifier INTEGER,
  alignment INTEGER,
  max_steps INTEGER,
  weight INTEGER,
  baselifetime REAL,
  isevidence INTEGER
);
INSERT INTO MemoryEvent VALUES (1, 'Theft', 0, -10, -5, 70, 3, 1, 3.0, 1);
INSERT INTO MemoryEvent VALUES (2, 'Assault', 0, -20, -10, 80, 3, 2, 5.0, 1);
INSERT INTO MemoryEvent VALUES (3, 'Gift', 0, 10, 2, 30, 2, 0, 2.0, 0);
INSERT INTO MemoryEvent VALUES (4, 'Murder', 0, -50, -25, 100, 4, 3, 10.0, 1);
INSERT INTO MemoryEvent VALUES (5, 'Slander', 0, -5, -2, 60, 5, 1, 2.0, 0);
