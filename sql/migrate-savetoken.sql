-- Adds the table of save tokens to a database that does not have it yet. Every "Uložit" writes
-- one row here, with a token of its own, in the same transaction as the ticket; when the
-- answer to the save's commit is lost (a server crash, a broken network), the program asks
-- for that token to learn whether the ticket was saved. Without the table the program refuses
-- to save and names this script. Run it once, for example:
--   mariadb --default-character-set=utf8mb4 trivon < sql/migrate-savetoken.sql
-- Running it again, also after it stopped half-way, changes nothing. The programs may keep
-- running while it runs.

CREATE TABLE IF NOT EXISTS vazlabulozeni (
    token        CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    idlistku     INT NOT NULL,
    ulozeno      DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (token),
    KEY vazlabulozeni_ulozeno (ulozeno)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;
