-- The properties that character templates set, by where they land ("type"): 8 a skill of the
-- character (by its skill name), 1 a value of the character ("Religion", "Faith", "Zodiac"...),
-- 9 the look of the character's model, 6 the profession; any other type an integer property of
-- the sim itself.
CREATE TABLE Properties (
  id INTEGER PRIMARY KEY,
  name TEXT,
  type INTEGER
);
INSERT INTO Properties VALUES (1, 'constitution', 8);
INSERT INTO Properties VALUES (2, 'dexterity', 8);
INSERT INTO Properties VALUES (3, 'charisma', 8);
INSERT INTO Properties VALUES (4, 'fighting', 8);
INSERT INTO Properties VALUES (5, 'craftsmanship', 8);
INSERT INTO Properties VALUES (6, 'shadow_arts', 8);
INSERT INTO Properties VALUES (7, 'rhetoric', 8);
INSERT INTO Properties VALUES (8, 'empathy', 8);
INSERT INTO Properties VALUES (9, 'bargaining', 8);
INSERT INTO Properties VALUES (10, 'secret_knowledge', 8);
INSERT INTO Properties VALUES (20, 'Religion', 1);
INSERT INTO Properties VALUES (21, 'Faith', 1);
INSERT INTO Properties VALUES (22, 'Zodiac', 1);
INSERT INTO Properties VALUES (30, 'Thickness', 9);
INSERT INTO Properties VALUES (31, 'Hair', 9);
INSERT INTO Properties VALUES (32, 'HairColor', 9);
INSERT INTO Properties VALUES (40, 'Profession', 6);
INSERT INTO Properties VALUES (50, 'Wealth', 0);
