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
-- Names by language for the sims: first names by gender and surnames, in the case the
-- writers typed them; the sims show each with a capital first letter and the rest lower case.
INSERT INTO Text VALUES (5500, '_NAMES_english_FEMALE_+0', 'aNNa', 'aNNa');
INSERT INTO Text VALUES (5501, '_NAMES_english_FEMALE_+1', 'MARGARETHE', 'MARGARETHE');
INSERT INTO Text VALUES (5502, '_NAMES_english_FEMALE_+2', 'elisabeth', 'elisabeth');
INSERT INTO Text VALUES (5503, '_NAMES_english_FEMALE_+3', 'Katharina', 'Katharina');
INSERT INTO Text VALUES (5504, '_NAMES_english_FEMALE_+4', 'agnes', 'agnes');
INSERT INTO Text VALUES (5505, '_NAMES_english_FEMALE_+5', 'BARBARA', 'BARBARA');
INSERT INTO Text VALUES (5506, '_NAMES_english_MALE_+0', 'HEINRICH', 'HEINRICH');
INSERT INTO Text VALUES (5507, '_NAMES_english_MALE_+1', 'johann', 'johann');
INSERT INTO Text VALUES (5508, '_NAMES_english_MALE_+2', 'Konrad', 'Konrad');
INSERT INTO Text VALUES (5509, '_NAMES_english_MALE_+3', 'ulrich', 'ulrich');
INSERT INTO Text VALUES (5510, '_NAMES_english_MALE_+4', 'FRIEDRICH', 'FRIEDRICH');
INSERT INTO Text VALUES (5511, '_NAMES_english_MALE_+5', 'jakob', 'jakob');
INSERT INTO Text VALUES (5512, '_NAMES_english_MALE_+6', 'Matthias', 'Matthias');
INSERT INTO Text VALUES (5513, '_NAMES_english_SURNAMES_+0', 'FUGGER', 'FUGGER');
INSERT INTO Text VALUES (5514, '_NAMES_english_SURNAMES_+1', 'welser', 'welser');
INSERT INTO Text VALUES (5515, '_NAMES_english_SURNAMES_+2', 'Tucher', 'Tucher');
INSERT INTO Text VALUES (5516, '_NAMES_english_SURNAMES_+3', 'imhoff', 'imhoff');
INSERT INTO Text VALUES (5517, '_NAMES_english_SURNAMES_+4', 'BEHAIM', 'BEHAIM');
INSERT INTO Text VALUES (5518, '_NAMES_english_SURNAMES_+5', 'Paumgartner', 'Paumgartner');
-- The game parser's own labels: speech quotes, the thousands separator, a sim's name, times,
-- dates and seasons, the quotes around a building's name and a sim's full description.
INSERT INTO Text VALUES (3600, 'BeginSpeak_+0', '“', '„');
INSERT INTO Text VALUES (3601, 'EndSpeak_+0', '”', '“');
INSERT INTO Text VALUES (3602, 'NumberPoint_+0', ',', '.');
INSERT INTO Text VALUES (3603, 'SimName: %1s %2s_+0', '%1s %2s', '%1s %2s');
INSERT INTO Text VALUES (3604, 'Time: %1s Uhr %2s_+0', '%1s:%2s', '%1s Uhr %2s');
INSERT INTO Text VALUES (3605, 'Date: %1l %2n_+0', '%1l %2n', '%1l %2n');
INSERT INTO Text VALUES (3606, 'TimeValue:%1s:%2s_+0', '%1s:%2s h', '%1s:%2s Std.');
INSERT INTO Text VALUES (3607, 'Spring_+0', 'Spring', 'Frühling');
INSERT INTO Text VALUES (3608, 'Summer_+0', 'Summer', 'Sommer');
INSERT INTO Text VALUES (3609, 'Autumn_+0', 'Autumn', 'Herbst');
INSERT INTO Text VALUES (3610, 'Winter_+0', 'Winter', 'Winter');
INSERT INTO Text VALUES (3611, '>_+0', '“', '„');
INSERT INTO Text VALUES (3612, '<_+0', '”', '“');
INSERT INTO Text VALUES (3613, 'SubstSimFullDescOffice_+0', '%1ST %1SV %1SD, %1SA in %2NAME', '%1ST %1SV %1SD, %1SA in %2NAME');
INSERT INTO Text VALUES (3614, 'SubstSimFullDescNoOffice_+0', '%1ST %1SV %1SD', '%1ST %1SV %1SD');
-- The title a doctor carries in front of the rank of the dynasty, blank included.
INSERT INTO Text VALUES (3900, '_CHARACTERS_3_TITLES_SPECIAL_+0', 'Dr. ', 'Dr. ');
-- The death of a town's highest office holder, told to every player (%1 the dead, %2 the killer);
-- the header's variant follows the dead ruler's gender, the body's the killer's.
INSERT INTO Text VALUES (3910, '_MESSAGES_KING_DEAD_HEADER_+0', 'The king is dead', 'Der König ist tot');
INSERT INTO Text VALUES (3911, '_MESSAGES_KING_DEAD_HEADER_+1', 'The queen is dead', 'Die Königin ist tot');
INSERT INTO Text VALUES (3912, '_MESSAGES_KING_DEAD_BODY_+0', '%1SN was killed. %2SN rules in his stead.', '%1SN wurde getötet. %2SN herrscht an seiner Statt.');
INSERT INTO Text VALUES (3913, '_MESSAGES_KING_DEAD_BODY_+1', '%1SN was killed. %2SN rules in her stead.', '%1SN wurde getötet. %2SN herrscht an ihrer Statt.');
-- Experience won or lost, above the sim (%1 the amount).
INSERT INTO Text VALUES (3914, 'OverheadSymbolXPInc_+0', '+%1 XP', '+%1 EP');
INSERT INTO Text VALUES (3915, 'OverheadSymbolXPDec_+0', '%1 XP', '%1 EP');
-- The sample campaign's quest and mission (%1 the townsman who lost the ring).
INSERT INTO Text VALUES (3960, '_QUEST_FINDTHERING_TITLE_+0', 'The lost ring', 'Der verlorene Ring');
INSERT INTO Text VALUES (3961, '_QUEST_FINDTHERING_TEXT_+0', '%1 lost his ring. Find it for him.', '%1 hat seinen Ring verloren. Finde ihn für ihn.');
INSERT INTO Text VALUES (3962, '_QUEST_FINDTHERING_TEXT_+1', ' You found the ring: bring it back.', ' Du hast den Ring gefunden: bring ihn zurück.');
INSERT INTO Text VALUES (3963, '_MISSION_SAMPLE_1_TITLE_+0', 'A full purse', 'Ein voller Beutel');
INSERT INTO Text VALUES (3964, '_MISSION_SAMPLE_1_TEXT_+0', 'Gather money for your dynasty.', 'Sammle Geld für deine Dynastie.');
INSERT INTO Text VALUES (3965, '_MISSION_SAMPLE_TITLE_+0', 'The sample campaign', 'Die Beispielkampagne');
INSERT INTO Text VALUES (3966, '_MISSION_SAMPLE_TEXT_+0', 'Make your dynasty rich.', 'Mache deine Dynastie reich.');
-- The greeting of the measure Talk (%1 the talker).
INSERT INTO Text VALUES (3967, '_MEASURE_Talk_LINE_+0', 'Good day, %1SN here.', 'Guten Tag, hier ist %1SN.');
-- The speech bubble above a sim who talks.
INSERT INTO Text VALUES (3968, '_MEASURE_Talk_SYMBOL_+0', '...', '...');
-- The game speed's message and its variants (speed × 100: 25 → 1 … 800 → 6; slow motion 0),
-- the quick savegame's name and notice, and the refusal of a client's speed (3980-3989).
INSERT INTO Text VALUES (3980, '_GAMESPEED_SUB_+0', 'slow motion', 'Zeitlupe');
INSERT INTO Text VALUES (3981, '_GAMESPEED_SUB_+1', 'a quarter', 'ein Viertel');
INSERT INTO Text VALUES (3982, '_GAMESPEED_SUB_+2', 'half', 'halb');
INSERT INTO Text VALUES (3983, '_GAMESPEED_SUB_+3', 'normal', 'normal');
INSERT INTO Text VALUES (3984, '_GAMESPEED_SUB_+4', 'double', 'doppelt');
INSERT INTO Text VALUES (3985, '_GAMESPEED_SUB_+5', 'four times', 'vierfach');
INSERT INTO Text VALUES (3986, '_GAMESPEED_SUB_+6', 'eight times', 'achtfach');
INSERT INTO Text VALUES (3987, '_INTERFACE_GENERAL_SAVEGAME_+7', 'Quicksave', 'Schnellspeicherung');
INSERT INTO Text VALUES (3988, '_INTERFACE_GENERAL_SAVEGAME_+9', 'Quick save...', 'Schnellspeichern...');
INSERT INTO Text VALUES (3989, 'NETWORK_ERROR_HOSTTIME_+0', 'Only the host can change the flow of time.', 'Nur der Host kann den Ablauf der Zeit beeinflussen.');
