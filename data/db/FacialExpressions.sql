-- Facial expressions: a name and the poses of the facial bones it moves, in groups of ten list
-- entries: the bone's name, its rotation about x, y and z (degrees), its translation x, y, z and
-- its scale x, y, z. Character models blend them by weight over the bones' rest poses (the
-- translations of the bones in the character models); channel 0 carries the mood ("smile",
-- "sad"), channel 1 the emotes and the idle eye movements.
CREATE TABLE FacialExpressions (
  id INTEGER PRIMARY KEY,
  name TEXT,
  bones LIST
);
INSERT INTO FacialExpressions VALUES (2350, 'smile', '["Game_Mouth_L", 0, 0, 12, -2.5, -1, 9, 1, 1, 1, "Game_Mouth_R", 0, 0, -12, 2.5, -1, 9, 1, 1, 1, "Game_Cheek_Scale", 0, 0, 0, 0, 5, 6, 1.1, 1.1, 1.1]');
INSERT INTO FacialExpressions VALUES (2351, 'sad', '["Game_Mouth_L", 0, 0, -10, -2, -3, 9, 1, 1, 1, "Game_Mouth_R", 0, 0, 10, 2, -3, 9, 1, 1, 1, "Game_Lid_L", 15, 0, 0, -3, 8, 8, 1, 1, 1, "Game_Lid_R", 15, 0, 0, 3, 8, 8, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2352, 'eyelids_down', '["Game_Lid_L", 40, 0, 0, -3, 8, 8, 1, 1, 1, "Game_Lid_R", 40, 0, 0, 3, 8, 8, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2353, 'eyes_down', '["Game_Eye_L", 15, 0, 0, -3, 7, 8, 1, 1, 1, "Game_Eye_R", 15, 0, 0, 3, 7, 8, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2354, 'eyes_left', '["Game_Eye_L", 0, 20, 0, -3, 7, 8, 1, 1, 1, "Game_Eye_R", 0, 20, 0, 3, 7, 8, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2355, 'eyes_right', '["Game_Eye_L", 0, -20, 0, -3, 7, 8, 1, 1, 1, "Game_Eye_R", 0, -20, 0, 3, 7, 8, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2356, 'surprised', '["Game_Lid_L", -10, 0, 0, -3, 8.5, 8, 1, 1, 1, "Game_Lid_R", -10, 0, 0, 3, 8.5, 8, 1, 1, 1, "Game_Jaw", 12, 0, 0, 0, -6, 5, 1, 1, 1]');
