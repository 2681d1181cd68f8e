-- Named tuning values of the game. A row is a text constant when "String" holds text, else a
-- number constant of "value"; each also becomes a script global of its name.
CREATE TABLE GameConstants (
  id INTEGER PRIMARY KEY,
  name TEXT,
  String TEXT,
  value REAL
);
INSERT INTO GameConstants VALUES (0, 'GL_COST_FOR_ESCORTGUY', NULL, 50);
INSERT INTO GameConstants VALUES (1, 'GL_TAX_FACTOR', '', 2.5);
INSERT INTO GameConstants VALUES (2, 'GL_START_TOWN', 'Orvelstadt', NULL);
INSERT INTO GameConstants VALUES (3, 'GL_MAX_SIMS_PER_DYNASTY', NULL, 12);
INSERT INTO GameConstants VALUES (5, 'GL_DAY_LENGTH_MINUTES', NULL, 4.5);
