-- The character model database: one base model per class, profession, age type ("type": 1
-- child, 2 adult, 3 old; 512 more for the low-detail variant), gender and armour, with the hairs,
-- beards, hats, cloth and skin textures that fit it. "hairs" and "hats" alternate a name and its
-- hat bits; "-" is nothing. The last class-0 row of a gender before a row (here the adult one)
-- lends its lists where the row has none; "armortype" 1 makes leather, chain and plate variants
-- beside the cloth one.
CREATE TABLE CharModels (
  id INTEGER PRIMARY KEY,
  name TEXT,
  male INTEGER,
  class INTEGER,
  type INTEGER,
  profession INTEGER,
  hairs LIST,
  skins LIST,
  beards LIST,
  cloth LIST,
  hats LIST,
  armortype INTEGER
);
INSERT INTO CharModels VALUES (0, 'sim', 0, 0, 1, 0, '["hair_bun", 0, "hair_braid", 0]', '["skin_fair", "skin_tan"]', '["-"]', '["cloth_child"]', '["-", 0]', 0);
INSERT INTO CharModels VALUES (1, 'sim', 1, 0, 1, 0, '["hair_short", 0, "hair_curly", 0]', '["skin_fair", "skin_tan"]', '["-"]', '["cloth_child"]', '["-", 0]', 0);
INSERT INTO CharModels VALUES (2, 'sim', 0, 0, 3, 0, '["hair_grey_bun", 1, "hair_grey_long", 0]', '["skin_fair", "skin_tan", "skin_dark"]', '["-"]', '["cloth_plain", "cloth_shawl"]', '["-", 0, "hat_bonnet", 1]', 0);
INSERT INTO CharModels VALUES (3, 'sim', 1, 0, 3, 0, '["hair_grey", 0, "hair_bald", 0]', '["skin_fair", "skin_tan", "skin_dark"]', '["-", "beard_grey"]', '["cloth_plain", "cloth_coat"]', '["-", 0, "hat_felt", 1]', 0);
INSERT INTO CharModels VALUES (4, 'sim', 0, 0, 2, 0, '["hair_long", 0, "hair_bun", 1, "hair_braid", 0, "hair_short", 1]', '["skin_fair", "skin_tan", "skin_dark"]', '["-"]', '["cloth_plain", "cloth_apron", "cloth_dress"]', '["-", 0, "hat_scarf", 1, "hat_bonnet", 1]', 0);
INSERT INTO CharModels VALUES (5, 'sim', 1, 0, 2, 0, '["hair_short", 0, "hair_long", 1, "hair_bald", 0, "hair_curly", 0, "hair_tail", 1, "hair_crop", 0]', '["skin_fair", "skin_tan", "skin_dark"]', '["-", "beard_full", "beard_goatee", "beard_stubble"]', '["cloth_plain", "cloth_tunic", "cloth_coat"]', '["-", 0, "hat_cap", 1, "hat_felt", 1]', 0);
-- Patrons (class 1); chiselers (class 4), who wear armour; the town crier (class 6 follows the
-- profession, 10).
INSERT INTO CharModels VALUES (6, 'sim', 1, 1, 2, 0, NULL, NULL, NULL, '["cloth_fur", "cloth_velvet"]', NULL, 0);
INSERT INTO CharModels VALUES (7, 'sim', 1, 4, 2, 0, NULL, NULL, '["-", "beard_full"]', '["cloth_hooded"]', '["-", 0, "hat_helmet", 1]', 1);
INSERT INTO CharModels VALUES (8, 'sim', 1, 6, 2, 10, NULL, NULL, NULL, '["cloth_crier"]', '["hat_crier", 1]', 0);
-- The elite guard (class 6 follows the profession, 25) wears armour: cloth, leather, chain and
-- plate models of "guard". Then the low-detail models ("type" 512 above the age type) of either
-- gender, which every class falls back to when the detail level asks for them.
INSERT INTO CharModels VALUES (2300, 'guard', 1, 6, 2, 25, NULL, '["skin_fair", "skin_tan"]', '["-", "beard_full", "beard_stubble"]', '["cloth_guard"]', '["hat_helmet", 1, "hat_kettle", 3]', 1);
INSERT INTO CharModels VALUES (2301, 'sim_low', 0, 0, 514, 0, '["hair_long", 0, "hair_bun", 1]', '["skin_fair"]', '["-"]', '["cloth_plain"]', '["-", 0]', 0);
INSERT INTO CharModels VALUES (2302, 'sim_low', 1, 0, 514, 0, '["hair_short", 0, "hair_bald", 0]', '["skin_fair"]', '["-"]', '["cloth_plain"]', '["-", 0]', 0);
