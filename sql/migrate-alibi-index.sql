-- Adds the indexes over the scale's alibi texts to a database that does not have them yet.
-- Before a gross or tare reading is taken, the program looks for its alibi text among the
-- stored weights (a repeated answer is refused); without these indexes that look reads the
-- whole ticket table at every reading. Run it once, for example:
--   mariadb --default-character-set=utf8mb4 trivon < sql/migrate-alibi-index.sql
-- Running it again, also after it stopped half-way, changes nothing. No ticket is changed; the
-- programs may keep running while it runs (the server builds the indexes in place).

ALTER TABLE vazlab ADD INDEX IF NOT EXISTS vazlab_alibibrutt (alibibrutt);
ALTER TABLE vazlab ADD INDEX IF NOT EXISTS vazlab_alibitara (alibitara);
