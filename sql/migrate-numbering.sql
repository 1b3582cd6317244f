-- Adds the numbering backstop to the ticket table of a site that already has data: a year
-- column computed by the server and a unique key over (year, number), so that two tickets of
-- one year can never carry the same number. Run it once, with the programs of all workstations
-- closed (the table is rebuilt), for example:
--   mariadb --default-character-set=utf8mb4 trivon < sql/migrate-numbering.sql
--
-- It first lists every number that several tickets of one year already share. Nothing is ever
-- deleted or renumbered: such tickets keep their numbers, and all but the oldest of each group
-- (lowest id) get a marker in the extra column cislodup (1, 2, ...) that the unique key then
-- includes, so the key can be added and holds for every ticket saved afterwards. Rows without
-- a number (0) are left out of the key. Running the script again changes nothing. Needs
-- MariaDB 10.3 or newer.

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
BEGIN NOT ATOMIC
    DECLARE has_year INT DEFAULT 0;
    DECLARE duplicates INT DEFAULT 0;
    SELECT COUNT(*) INTO has_year FROM information_schema.columns
        WHERE table_schema = DATABASE() AND table_name = 'vazlab'
          AND column_name = 'rokdokladu';
    IF has_year = 0 THEN
        SELECT COUNT(*) INTO duplicates FROM (
            SELECT 1 FROM vazlab WHERE cislodokla <> 0
            GROUP BY IFNULL(YEAR(datum), 1899), cislodokla HAVING COUNT(*) > 1) d;
        IF duplicates = 0 THEN
            ALTER TABLE vazlab
                ADD COLUMN rokdokladu SMALLINT
                    AS (IF(cislodokla = 0, NULL, IFNULL(YEAR(datum), 1899))) STORED,
                ADD UNIQUE KEY vazlab_cislo (rokdokladu, cislodokla);
        ELSE
            ALTER TABLE vazlab ADD COLUMN cislodup SMALLINT NOT NULL DEFAULT 0;
            UPDATE vazlab v
              JOIN (SELECT id, ROW_NUMBER() OVER (
                        PARTITION BY IFNULL(YEAR(datum), 1899), cislodokla ORDER BY id) - 1 AS n
                    FROM vazlab WHERE cislodokla <> 0) r ON r.id = v.id
               SET v.cislodup = r.n
             WHERE r.n > 0;
            ALTER TABLE vazlab
                ADD COLUMN rokdokladu SMALLINT
                    AS (IF(cislodokla = 0, NULL, IFNULL(YEAR(datum), 1899))) STORED,
                ADD UNIQUE KEY vazlab_cislo (rokdokladu, cislodokla, cislodup);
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
