-- Display texts by label ("_+<n>" numbers a variant) with one column per language; the column
-- named by the current language is read.
CREATE TABLE Text (
  id INTEGER PRIMARY KEY,
  label TEXT,
  english TEXT,
  german TEXT
);
INSERT INTO Text VALUES (0, '_GAMESPEED_MSSG_+0', 'Game speed: %1', 'Spielgeschwindigkeit: %1');
INSERT INTO Text VALUES (1, '_INTERFACE_GENERAL_SAVEGAME_+0', 'Game saved', 'Spiel gespeichert');
INSERT INTO Text VALUES (2, '_INTERFACE_GENERAL_SAVEGAME_+1', 'Saved.', 'Gespeichert.');
INSERT INTO Text VALUES (3, '_MEASURE_MoveTo_NAME_+0', 'Go to', 'Gehe zu');
INSERT INTO Text VALUES (4, '_MEASURE_MoveTo_TOOLTIP', 'Walk to a place', 'Zu einem Ort gehen');
INSERT INTO Text VALUES (5, '_MEASURE_Talk_NAME_+0', 'Talk', 'Reden');
INSERT INTO Text VALUES (6, '_ITEM_Bread_NAME_+0', 'Bread', 'Brot');
INSERT INTO Text VALUES (7, '_MEASURE_Talk_TARGET', 'Whom?', 'Mit wem?');
INSERT INTO Text VALUES (8, '_TOWN_GREETING_+0', 'Grüße aus Orvelstadt', 'Grüße aus Orvelstadt');
