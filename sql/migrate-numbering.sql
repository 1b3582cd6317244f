-- Adds the numbering backstop to the ticket table of a site that already has data: a year
-- column computed by the server and a unique key over (year, number), so that two tickets of
-- one year can never carry the same number. Run it with the programs of all workstations
-- closed (the table is rebuilt), for example:
--   mariadb --default-character-set=utf8mb4 trivon < sql/migrate-numbering.sql
-- (vahaplx-setup-database runs it where it is missing.)
--
-- It first lists every number that several tickets of one year already share. Nothing is ever
-- deleted or renumbered: such tickets keep their numbers, and all but the oldest of each group
-- (lowest id) get a marker in the extra column cislodup (1, 2, ...) that the unique key then
-- includes, so the key can be added and holds for every ticket saved afterwards. Rows without
-- a number (0) are left out of the key. Needs MariaDB 10.3 or newer.
--
-- Every statement checks what is already there and does only what is missing, so the script
-- can be run again after it was stopped at any statement, and a run on a migrated table
-- changes nothing.

SELECT 'Čísla lístků, která v jednom roce nese více lístků (nic se nemaže ani nepřečísluje):'
    AS `Kontrola`;
SELECT IFNULL(YEAR(datum), 1899) AS rok, cislodokla, COUNT(*) AS listku,
       GROUP_CONCAT(id ORDER BY id) AS id_listku
FROM vazlab
WHERE cislodokla <> 0
GROUP BY IFNULL(YEAR(datum), 1899), cislodokla
HAVING COUNT(*) > 1
ORDER BY 1, 2;

DELIMITER //
-- 1. The marker column, where shared numbers need it and the key is not there yet.
BEGIN NOT ATOMIC
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = DATABASE() AND table_name = 'vazlab'
                     AND column_name IN ('rokdokladu', 'cislodup'))
       AND EXISTS (SELECT 1 FROM vazlab WHERE cislodokla <> 0
                   GROUP BY IFNULL(YEAR(datum), 1899), cislodokla HAVING COUNT(*) > 1) THEN
        ALTER TABLE vazlab ADD COLUMN cislodup SMALLINT NOT NULL DEFAULT 0;
    END IF;
END//

-- 2. The markers, until the key holds them (one transaction: all or nothing).
BEGIN NOT ATOMIC
    IF EXISTS (SELECT 1 FROM information_schema.columns
               WHERE table_schema = DATABASE() AND table_name = 'vazlab'
                 AND column_name = 'cislodup')
       AND NOT EXISTS (SELECT 1 FROM information_schema.columns
                       WHERE table_schema = DATABASE() AND table_name = 'vazlab'
                         AND column_name = 'rokdokladu') THEN
        UPDATE vazlab v
          JOIN (SELECT id, ROW_NUMBER() OVER (
                    PARTITION BY IFNULL(YEAR(datum), 1899), cislodokla ORDER BY id) - 1 AS n
                FROM vazlab WHERE cislodokla <> 0) r ON r.id = v.id
           SET v.cislodup = r.n
         WHERE v.cislodup <> r.n;
    END IF;
END//

-- 3. The year column and the key, in one change of the table.
BEGIN NOT ATOMIC
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = DATABASE() AND table_name = 'vazlab'
                     AND column_name = 'rokdokladu') THEN
        IF EXISTS (SELECT 1 FROM information_schema.columns
                   WHERE table_schema = DATABASE() AND table_name = 'vazlab'
                     AND column_name = 'cislodup') THEN
            ALTER TABLE vazlab
                ADD COLUMN rokdokladu SMALLINT
                    AS (IF(cislodokla = 0, NULL, IFNULL(YEAR(datum), 1899))) STORED,
                ADD UNIQUE KEY vazlab_cislo (rokdokladu, cislodokla, cislodup);
        ELSE
            ALTER TABLE vazlab
                ADD COLUMN rokdokladu SMALLINT
                    AS (IF(cislodokla = 0, NULL, IFNULL(YEAR(datum), 1899))) STORED,
                ADD UNIQUE KEY vazlab_cislo (rokdokladu, cislodokla);
        END IF;
    END IF;
END//
DELIMITER ;

SELECT CASE
    WHEN EXISTS (SELECT 1 FROM information_schema.statistics
                 WHERE table_schema = DATABASE() AND table_name = 'vazlab'
                   AND index_name = 'vazlab_cislo')
    THEN 'Pojistka číslování je na místě (unikátní klíč vazlab_cislo).'
    ELSE 'Pojistka číslování chybí.' END AS `Výsledek`;
