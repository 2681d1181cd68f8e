-- Action: the deeds others may witness, by name (the name a measure script commits). "memoryevent"
-- the row of "MemoryEvent" the deed leaves in memories (0 none); "event_receivers" 1 or 3: the
-- bystanders remember it and react, and the deed runs on for a day; "favormod_receivers" 1: the
-- victim's favour towards the actor changes and the deed runs on, 2: the favour changes only, 3:
-- it runs on only; "observerskill" the skill a bystander must pass, against "observerskillmod", to
-- notice the deed (0: everyone near notices, objects too); "observerrange" how far; "observerscript"
-- the script below "Measures/Behaviour/" whose "Run" names the bystander's measure;
-- "one_time_event" 1: each bystander reacts once to a running deed.
CREATE TABLE Action (
  id INTEGER PRIMARY KEY,
  name TEXT,
  memoryevent INTEGER,
  event_receivers INTEGER,
  favormod_receivers INTEGER,
  observerskill INTEGER,
  observerskillmod INTEGER,
  observerrange INTEGER,
  observerscript TEXT,
  one_time_event INTEGER
);
-- A crime noticed by those who read people (empathy against 3), who watch it.
INSERT INTO Action VALUES (1050, 'theft', 1, 1, 1, 8, 3, 1500, 'Witness.lua', 1);
-- A favour: the receiver likes the giver better; nobody else cares.
INSERT INTO Action VALUES (1051, 'gift', 3, 0, 2, 0, -1, 0, NULL, 1);
-- Fights: everyone near sees them and two at most run away.
INSERT INTO Action VALUES (1052, 'attack', 2, 1, 3, 0, -1, 1000, 'Bystander.lua', 1);
INSERT INTO Action VALUES (1053, 'attackcivilian', 2, 1, 3, 0, -1, 1000, 'Bystander.lua', 1);
INSERT INTO Action VALUES (1054, 'attackcart', 2, 1, 3, 0, -1, 1000, 'Bystander.lua', 1);
INSERT INTO Action VALUES (1055, 'attackbuilding', 2, 1, 3, 0, -1, 1000, 'Bystander.lua', 1);
INSERT INTO Action VALUES (1056, 'attackship', 2, 1, 3, 0, -1, 3000, 'Bystander.lua', 1);
-- A murder: witnessed by the attentive (empathy against 5), who look again each minute.
INSERT INTO Action VALUES (1057, 'murder', 4, 1, 1, 8, 5, 2000, 'Witness.lua', 0);
