-- Adds the table in which a program records who holds a workstation number since when, so a
-- program refused the number can name the computer and the moment. Without it the programs
-- work as before and the message names the holder's network address only. Can run at any
-- time, also while programs run, and again:
--   mariadb --default-character-set=utf8mb4 trivon < sql/migrate-workstations.sql

CREATE TABLE IF NOT EXISTS vazlabpracoviste (
    zamek        VARCHAR(64) NOT NULL,              -- lock name: vahaPLX:database:number
    spojeni      BIGINT UNSIGNED NOT NULL,          -- the holder's session (CONNECTION_ID())
    pocitac      VARCHAR(100) NULL,                 -- the holder's computer name
    od           DATETIME NULL,                     -- the moment it took the number
    PRIMARY KEY (zamek)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;
