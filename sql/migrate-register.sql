-- Adds the weighing register to a database that does not have it yet and takes every ticket
-- that has no version in it as its first version, marked as taken over (prevzato = 1); no
-- ticket's value is changed (the two weight source columns it adds to vazlab stay empty). Run it with the mariadb client (it defines a procedure), for example
--   mariadb --default-character-set=utf8mb4 trivon < sql/migrate-register.sql
-- vahaplx-setup-database runs it once per database. Running it again, also after it stopped
-- half-way, takes nothing in twice: tickets are taken over only while the register holds no
-- taken-over row, in one transaction. Programs that save while it runs wait for it at the
-- register's head. The hashed text is described in docs/register.md; after the migration
-- "vahaPLX --verify" recomputes every hash.

-- Where each weight came from: 'V' the scale, 'R' typed by hand, NULL unknown (every ticket
-- saved before; an older program that copies whole rows leaves them as they are).
ALTER TABLE vazlab ADD COLUMN IF NOT EXISTS zdrojbrutto VARCHAR(1) NULL AFTER alibitara,
                   ADD COLUMN IF NOT EXISTS zdrojtara VARCHAR(1) NULL AFTER zdrojbrutto;

CREATE TABLE IF NOT EXISTS vazlabregistr (
    poradi       BIGINT NOT NULL,
    idlistku     INT NOT NULL,
    verze        INT NOT NULL,
    cislodokla   INT NOT NULL,
    rokdokladu   SMALLINT NULL,
    zapsano      DATETIME NOT NULL,
    pracoviste   VARCHAR(60) NOT NULL DEFAULT '',
    uzivatel     VARCHAR(100) NOT NULL DEFAULT '',
    pocitac      VARCHAR(100) NOT NULL DEFAULT '',
    duvod        VARCHAR(250) NOT NULL DEFAULT '',
    prevzato     TINYINT NOT NULL DEFAULT 0,
    predchozi    CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    obsah        MEDIUMTEXT NOT NULL,
    otisk        CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    PRIMARY KEY (poradi),
    UNIQUE KEY vazlabregistr_predchozi (predchozi),
    UNIQUE KEY vazlabregistr_verze (idlistku, verze),
    KEY vazlabregistr_cislo (rokdokladu, cislodokla)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

CREATE TRIGGER IF NOT EXISTS vazlabregistr_bez_zmen BEFORE UPDATE ON vazlabregistr FOR EACH ROW
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register rows are never changed';
CREATE TRIGGER IF NOT EXISTS vazlabregistr_bez_mazani BEFORE DELETE ON vazlabregistr FOR EACH ROW
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register rows are never deleted';

DROP PROCEDURE IF EXISTS vazlabregistr_prevzeti;
DELIMITER //
CREATE PROCEDURE vazlabregistr_prevzeti()
BEGIN
    DECLARE done INT DEFAULT 0;
    DECLARE n BIGINT;
    DECLARE h CHAR(64) CHARACTER SET cp1250;
    DECLARE hv CHAR(64) CHARACTER SET cp1250;
    DECLARE t CHAR(19) CHARACTER SET cp1250;
    DECLARE who VARCHAR(100) CHARACTER SET cp1250;
    DECLARE host VARCHAR(100) CHARACTER SET cp1250;
    DECLARE vid INT;
    DECLARE vcislo INT;
    DECLARE vrok SMALLINT;
    DECLARE vobsah MEDIUMTEXT CHARACTER SET cp1250;
    DECLARE tickets CURSOR FOR
        SELECT id, cislodokla, rok, obsah FROM vazlabregistr_prevzeti_obsah ORDER BY id;
    DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        DROP TEMPORARY TABLE IF EXISTS vazlabregistr_prevzeti_obsah;
        RESIGNAL;
    END;

    START TRANSACTION;
    -- The head under FOR UPDATE: a program saving meanwhile waits here until the commit.
    SELECT poradi, otisk INTO n, h FROM vazlabregistr ORDER BY poradi DESC LIMIT 1 FOR UPDATE;
    IF done = 1 THEN
        SET n = 0, h = REPEAT('0', 64), done = 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM vazlabregistr WHERE prevzato = 1) THEN
        -- Every column of vazlab in the table's order, as "column=value\n" with \\, \n, \r
        -- and \N (NULL) as in docs/register.md.
        SELECT GROUP_CONCAT(CONCAT('''', column_name, '='', IFNULL(REPLACE(REPLACE(REPLACE(`',
                   column_name, '`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), ',
                   'CONCAT(CHAR(92), ''n'')), CHAR(13), CONCAT(CHAR(92), ''r'')), ',
                   'CONCAT(CHAR(92), ''N'')), CHAR(10)')
                   ORDER BY ordinal_position SEPARATOR ', ')
          INTO @vazlabregistr_sloupce
          FROM information_schema.columns
         WHERE table_schema = DATABASE() AND table_name = 'vazlab';
        DROP TEMPORARY TABLE IF EXISTS vazlabregistr_prevzeti_obsah;
        SET @vazlabregistr_prikaz = CONCAT(
            'CREATE TEMPORARY TABLE vazlabregistr_prevzeti_obsah ENGINE=InnoDB ',
            'SELECT v.id, v.cislodokla, IF(v.cislodokla = 0, NULL, IFNULL(YEAR(v.datum), 1899)) AS rok, ',
            'CONVERT(CONCAT(', @vazlabregistr_sloupce, ') USING cp1250) AS obsah ',
            'FROM vazlab v WHERE NOT EXISTS (SELECT 1 FROM vazlabregistr r WHERE r.idlistku = v.id)');
        PREPARE prevzeti FROM @vazlabregistr_prikaz;
        EXECUTE prevzeti;
        DEALLOCATE PREPARE prevzeti;
        SET t = DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i:%s');
        SET who = CONVERT(USER() USING cp1250);
        SET host = CONVERT(@@hostname USING cp1250);
        OPEN tickets;
        take: LOOP
            FETCH tickets INTO vid, vcislo, vrok, vobsah;
            IF done = 1 THEN
                LEAVE take;
            END IF;
            SET n = n + 1;
            SET hv = SHA2(CONVERT(CONCAT(
                'poradi=', n, CHAR(10),
                'idlistku=', vid, CHAR(10),
                'verze=1', CHAR(10),
                'cislodokla=', vcislo, CHAR(10),
                'rokdokladu=', IFNULL(vrok, CONCAT(CHAR(92), 'N')), CHAR(10),
                'zapsano=', t, CHAR(10),
                'pracoviste=', CHAR(10),
                'uzivatel=', REPLACE(REPLACE(REPLACE(who, CHAR(92), CONCAT(CHAR(92), CHAR(92))),
                    CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CHAR(10),
                'pocitac=', REPLACE(REPLACE(REPLACE(host, CHAR(92), CONCAT(CHAR(92), CHAR(92))),
                    CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CHAR(10),
                'duvod=', CHAR(10),
                'prevzato=1', CHAR(10),
                'predchozi=', h, CHAR(10),
                vobsah) USING cp1250), 256);
            INSERT INTO vazlabregistr (poradi, idlistku, verze, cislodokla, rokdokladu, zapsano,
                                       pracoviste, uzivatel, pocitac, duvod, prevzato, predchozi,
                                       obsah, otisk)
                VALUES (n, vid, 1, vcislo, vrok, t, '', who, host, '', 1, h, vobsah, hv);
            SET h = hv;
        END LOOP;
        CLOSE tickets;
        DROP TEMPORARY TABLE vazlabregistr_prevzeti_obsah;
    END IF;
    COMMIT;
END //
DELIMITER ;

CALL vazlabregistr_prevzeti();
DROP PROCEDURE vazlabregistr_prevzeti;
