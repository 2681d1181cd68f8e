-- Facial expressions: a name and the poses of the facial bones it moves, in groups of ten list
-- entries: the bone's name, its rotation about x, y and z (degrees), its translation x, y, z and
-- its scale x, y, z. Character models blend them by weight over the bones' rest poses; channel 0
-- carries the mood ("smile", "sad"), channel 1 the emotes and the idle eye movements.
CREATE TABLE FacialExpressions (
  id INTEGER PRIMARY KEY,
  name TEXT,
  bones LIST
);
INSERT INTO FacialExpressions VALUES (2350, 'smile', '["Game_Mouth_l", 0, 0, 12, -2.5, 1.5, 0, 1, 1, 1, "Game_Mouth_r", 0, 0, -12, 2.5, 1.5, 0, 1, 1, 1, "Game_Cheek_l", 0, 0, 0, -3, 1, 0.5, 1.1, 1.1, 1.1, "Game_Cheek_r", 0, 0, 0, 3, 1, 0.5, 1.1, 1.1, 1.1]');
INSERT INTO FacialExpressions VALUES (2351, 'sad', '["Game_Mouth_l", 0, 0, -10, -2.5, -1.5, 0, 1, 1, 1, "Game_Mouth_r", 0, 0, 10, 2.5, -1.5, 0, 1, 1, 1, "Game_Brow_l", 0, 0, -15, -3, 7, 1, 1, 1, 1, "Game_Brow_r", 0, 0, 15, 3, 7, 1, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2352, 'eyelids_down', '["Game_Eyelid_l", 40, 0, 0, -3, 5, 1, 1, 1, 1, "Game_Eyelid_r", 40, 0, 0, 3, 5, 1, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2353, 'eyes_down', '["Game_Eye_l", 15, 0, 0, -3, 5, 0, 1, 1, 1, "Game_Eye_r", 15, 0, 0, 3, 5, 0, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2354, 'eyes_left', '["Game_Eye_l", 0, 20, 0, -3, 5, 0, 1, 1, 1, "Game_Eye_r", 0, 20, 0, 3, 5, 0, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2355, 'eyes_right', '["Game_Eye_l", 0, -20, 0, -3, 5, 0, 1, 1, 1, "Game_Eye_r", 0, -20, 0, 3, 5, 0, 1, 1, 1]');
INSERT INTO FacialExpressions VALUES (2356, 'surprised', '["Game_Brow_l", 0, 0, 0, -3, 8.5, 1, 1, 1, 1, "Game_Brow_r", 0, 0, 0, 3, 8.5, 1, 1, 1, 1, "Game_Jaw", 12, 0, 0, 0, -4, 0, 1, 1, 1]');
