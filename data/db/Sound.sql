-- Sample lengths by sample name (column 1: the file name without folder and extension), in
-- seconds; and the speaker type (1 to 21) of every spoken text label, which picks the voice of its
-- speech sample.
CREATE TABLE Sound (
  id INTEGER PRIMARY KEY,
  name TEXT,
  length REAL,
  label TEXT,
  speaker INTEGER
);
INSERT INTO Sound VALUES (0, 'Door_Open', 0.75, NULL, NULL);
INSERT INTO Sound VALUES (1, 'Market_Crowd', 12.5, NULL, NULL);
INSERT INTO Sound VALUES (2, 'Bell_Church', 3.2, NULL, NULL);
-- The stroke the season blend rings before each midnight.
INSERT INTO Sound VALUES (7, 'bell_stroke_church_loop+0', 3.2, NULL, NULL);
-- Speech: the lines the townsfolk speak in dialogs; a dialog stays as long as its line lasts.
INSERT INTO Sound VALUES (3, 'Dialog_Greeting_M1', 3.0, NULL, NULL);
INSERT INTO Sound VALUES (4, 'Dialog_Greeting_F1', 2.5, NULL, NULL);
INSERT INTO Sound VALUES (5, 'Dialog_Farewell_M1', 1.75, NULL, NULL);
INSERT INTO Sound VALUES (6, 'Dialog_Bargain_F1', 4.25, NULL, NULL);

-- Spoken labels (with the variant that was spoken), one per speaker type: the narrator, a man,
-- a woman, either by the speaker's gender, boys and girls, a child by gender, anybody by age, and
-- the fixed voices 9 to 21.
INSERT INTO Sound VALUES (3600, NULL, NULL, '_SPEECH_SPEAKER_01_+0', 1);
INSERT INTO Sound VALUES (3601, NULL, NULL, '_SPEECH_SPEAKER_02_+0', 2);
INSERT INTO Sound VALUES (3602, NULL, NULL, '_SPEECH_SPEAKER_03_+0', 3);
INSERT INTO Sound VALUES (3603, NULL, NULL, '_SPEECH_SPEAKER_04_+0', 4);
INSERT INTO Sound VALUES (3604, NULL, NULL, '_SPEECH_SPEAKER_05_+0', 5);
INSERT INTO Sound VALUES (3605, NULL, NULL, '_SPEECH_SPEAKER_06_+0', 6);
INSERT INTO Sound VALUES (3606, NULL, NULL, '_SPEECH_SPEAKER_07_+0', 7);
INSERT INTO Sound VALUES (3607, NULL, NULL, '_SPEECH_SPEAKER_08_+0', 8);
INSERT INTO Sound VALUES (3608, NULL, NULL, '_SPEECH_SPEAKER_09_+0', 9);
INSERT INTO Sound VALUES (3609, NULL, NULL, '_SPEECH_SPEAKER_10_+0', 10);
INSERT INTO Sound VALUES (3610, NULL, NULL, '_SPEECH_SPEAKER_11_+0', 11);
INSERT INTO Sound VALUES (3611, NULL, NULL, '_SPEECH_SPEAKER_12_+0', 12);
INSERT INTO Sound VALUES (3612, NULL, NULL, '_SPEECH_SPEAKER_13_+0', 13);
INSERT INTO Sound VALUES (3613, NULL, NULL, '_SPEECH_SPEAKER_14_+0', 14);
INSERT INTO Sound VALUES (3614, NULL, NULL, '_SPEECH_SPEAKER_15_+0', 15);
INSERT INTO Sound VALUES (3615, NULL, NULL, '_SPEECH_SPEAKER_16_+0', 16);
INSERT INTO Sound VALUES (3616, NULL, NULL, '_SPEECH_SPEAKER_17_+0', 17);
INSERT INTO Sound VALUES (3617, NULL, NULL, '_SPEECH_SPEAKER_18_+0', 18);
INSERT INTO Sound VALUES (3618, NULL, NULL, '_SPEECH_SPEAKER_19_+0', 19);
INSERT INTO Sound VALUES (3619, NULL, NULL, '_SPEECH_SPEAKER_20_+0', 20);
INSERT INTO Sound VALUES (3620, NULL, NULL, '_SPEECH_SPEAKER_21_+0', 21);
-- Music for special events: six alternative pieces per event (streams of "msx/"), "none" for an
-- empty slot.
CREATE TABLE songspecialevents (
  id INTEGER PRIMARY KEY,
  var1 TEXT,
  var2 TEXT,
  var3 TEXT,
  var4 TEXT,
  var5 TEXT,
  var6 TEXT
);
-- A record without pieces: choosing it fades the music out.
INSERT INTO songspecialevents VALUES (0, 'none', 'none', 'none', 'none', 'none', 'none');
-- Outdoors by the town under the camera: trading posts and other levels, villages, small towns, towns, capitals.
INSERT INTO songspecialevents VALUES (1, 'music/country.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (2, 'music/country.ogg', 'music/town.ogg', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (3, 'music/town.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (4, 'music/town.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (5, 'music/town.ogg', 'none', 'none', 'none', 'none', 'none');
-- The seasons: winter, spring, summer, autumn, none.
INSERT INTO songspecialevents VALUES (6, 'music/season.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (7, 'music/season.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (8, 'music/season.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (9, 'music/season.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (10, 'music/season.ogg', 'none', 'none', 'none', 'none', 'none');
-- The night, for the season and for the place.
INSERT INTO songspecialevents VALUES (11, 'music/night.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (12, 'music/night.ogg', 'none', 'none', 'none', 'none', 'none');
-- The event music the scripts ask for by their MUSIC_ constants.
INSERT INTO songspecialevents VALUES (13, 'music/wedding_a.ogg', 'music/wedding_b.ogg', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (14, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (15, 'music/death.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (16, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (17, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (18, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (19, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (20, 'music/battle_a.ogg', 'music/battle_b.ogg', 'music/battle_c.ogg', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (21, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (22, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (26, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
-- Over the water.
INSERT INTO songspecialevents VALUES (28, 'music/water.ogg', 'none', 'none', 'none', 'none', 'none');
-- The ships' events.
INSERT INTO songspecialevents VALUES (30, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (31, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (32, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (33, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (34, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (35, 'music/event.ogg', 'none', 'none', 'none', 'none', 'none');
-- The player's churches.
INSERT INTO songspecialevents VALUES (36, 'music/church.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songspecialevents VALUES (37, 'music/church.ogg', 'none', 'none', 'none', 'none', 'none');
-- Indoor music by building: the "locationmusic" of a building's record in "Buildings" names a
-- record here.
CREATE TABLE songvariation (
  id INTEGER PRIMARY KEY,
  var1 TEXT,
  var2 TEXT,
  var3 TEXT,
  var4 TEXT,
  var5 TEXT,
  var6 TEXT
);
INSERT INTO songvariation VALUES (1, 'music/tavern.ogg', 'none', 'none', 'none', 'none', 'none');
INSERT INTO songvariation VALUES (2, 'music/church.ogg', 'none', 'none', 'none', 'none', 'none');
