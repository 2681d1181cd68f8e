-- The states a game object can be in, one bit of its state mask each: "id" (0 to 63) is the
-- bit, "name" the state's name (scripts see it as the constant STATE_<NAME> holding the ID),
-- "script" the file under "scripts/" that runs while an object is in the state.
CREATE TABLE State (
  id INTEGER PRIMARY KEY,
  name TEXT,
  script TEXT
);
INSERT INTO State VALUES (0, 'idle', NULL);
INSERT INTO State VALUES (1, 'building', NULL);
INSERT INTO State VALUES (2, 'repairing', NULL);
INSERT INTO State VALUES (3, 'levelingup', 'States/LevelingUp.lua');
INSERT INTO State VALUES (4, 'dead', NULL);
INSERT INTO State VALUES (5, 'dying', NULL);
INSERT INTO State VALUES (6, 'unconscious', NULL);
INSERT INTO State VALUES (7, 'fighting', NULL);
INSERT INTO State VALUES (8, 'cutscene', NULL);
INSERT INTO State VALUES (9, 'monitordamage', NULL);
INSERT INTO State VALUES (10, 'pregnant', NULL);
INSERT INTO State VALUES (11, 'working', NULL);
INSERT INTO State VALUES (12, 'hijacked', NULL);
INSERT INTO State VALUES (13, 'captured', NULL);
INSERT INTO State VALUES (14, 'imprisoned', NULL);
INSERT INTO State VALUES (15, 'child', NULL);
INSERT INTO State VALUES (16, 'robberguard', NULL);
INSERT INTO State VALUES (17, 'driverattacked', NULL);
INSERT INTO State VALUES (18, 'hidden', NULL);
INSERT INTO State VALUES (19, 'npcfighter', NULL);
INSERT INTO State VALUES (20, 'expel', NULL);
INSERT INTO State VALUES (21, 'burning', NULL);
INSERT INTO State VALUES (22, 'active_escort', NULL);
INSERT INTO State VALUES (23, 'scanning', NULL);
INSERT INTO State VALUES (24, 'townnpc', NULL);
INSERT INTO State VALUES (25, 'sick', 'States/Sick.lua');
INSERT INTO State VALUES (26, 'lockedalt', NULL);
