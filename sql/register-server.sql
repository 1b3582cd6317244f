-- The weighing register's part on the database server, made by the program from its
-- ticket vocabulary (tools/register-sql writes this file anew; a test holds the two
-- equal). vahaplx-setup-database runs it on every run; it can run again at any time.
-- Every version of a ticket is appended by the server itself: a row that vazlab takes
-- (the program saves by a delete and an insert) is hashed here, with the server's time
-- and the session's @vaha_pracoviste, @vaha_uzivatel, @vaha_pocitac and @vaha_duvod.
-- See docs/register.md.
DELIMITER //
DROP TRIGGER IF EXISTS vazlab_registr_vlozeni //
CREATE TRIGGER vazlab_registr_vlozeni AFTER INSERT ON vazlab FOR EACH ROW
BEGIN
    DECLARE n BIGINT DEFAULT NULL;
    DECLARE h CHAR(64) CHARACTER SET ascii DEFAULT NULL;
    DECLARE posledni DATETIME DEFAULT NULL;
    DECLARE v INT DEFAULT NULL;
    DECLARE minule MEDIUMTEXT CHARACTER SET cp1250 DEFAULT NULL;
    DECLARE t DATETIME;
    DECLARE rok SMALLINT DEFAULT NULL;
    DECLARE kde VARCHAR(60) CHARACTER SET cp1250;
    DECLARE kdo VARCHAR(100) CHARACTER SET cp1250;
    DECLARE stroj VARCHAR(100) CHARACTER SET cp1250;
    DECLARE proc VARCHAR(250) CHARACTER SET cp1250;
    DECLARE novy_obsah MEDIUMTEXT CHARACTER SET cp1250;
    DECLARE novy_otisk CHAR(64) CHARACTER SET ascii;
    DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
    DECLARE EXIT HANDLER FOR 1062
        SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213,
            MESSAGE_TEXT = 'vazlabregistr: hlavu registru prave obsadilo jine ulozeni';
    SELECT poradi, otisk, zapsano INTO n, h, posledni FROM vazlabregistr
        ORDER BY poradi DESC LIMIT 1 FOR UPDATE;
    IF n IS NULL THEN
        SET n = 0, h = REPEAT('0', 64);
    END IF;
    IF n >= 9223372036854775807 THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'vazlabregistr: registr je plny, dalsi poradi neexistuje';
    END IF;
    SELECT IFNULL(MAX(verze), 0) INTO v FROM vazlabregistr WHERE idlistku = NEW.`id`;
    IF v > 0 THEN
        SELECT obsah INTO minule FROM vazlabregistr WHERE idlistku = NEW.`id` AND verze = v;
    END IF;
    SET t = GREATEST(SYSDATE(), IFNULL(posledni, SYSDATE()));
    SET rok = IF(NEW.`cislodokla` = 0, NULL, IFNULL(YEAR(NEW.`datum`), 1899));
    SET kde = LEFT(CONVERT(IFNULL(@vaha_pracoviste, '') USING cp1250), 60),
        kdo = LEFT(CONVERT(IFNULL(@vaha_uzivatel, '') USING cp1250), 100),
        stroj = LEFT(CONVERT(IFNULL(@vaha_pocitac, '') USING cp1250), 100),
        proc = LEFT(CONVERT(IFNULL(@vaha_duvod, '') USING cp1250), 250);
    SET novy_obsah = CONCAT(
        'id=', IFNULL(NEW.`id`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'cislodokla=', IFNULL(NEW.`cislodokla`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'datum=', IFNULL(NEW.`datum`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'typdokladu=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`typdokladu`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'sklad=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`sklad`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'dealer=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`dealer`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'kodpar=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`kodpar`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'ico=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`ico`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'dic=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`dic`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'nazevpodni=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`nazevpodni`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'sidlo=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`sidlo`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'ulice=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`ulice`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'psc=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`psc`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'posta=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`posta`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'spz=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`spz`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'vlek=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`vlek`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'ridic=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`ridic`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'komodita=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`komodita`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'nomenkla=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`nomenkla`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'nazevosiva=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`nazevosiva`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'brutto=', IFNULL(NEW.`brutto`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'tara=', IFNULL(NEW.`tara`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'netto=', IFNULL(NEW.`netto`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'mj=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`mj`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'vlhkost=', IFNULL(NEW.`vlhkost`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'srazka_vlh=', IFNULL(NEW.`srazka_vlh`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'objem_hmot=', IFNULL(NEW.`objem_hmot`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'podil_sito=', IFNULL(NEW.`podil_sito`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'obsah_n=', IFNULL(NEW.`obsah_n`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'necistoty=', IFNULL(NEW.`necistoty`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'srazka_neci=', IFNULL(NEW.`srazka_neci`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'vykup=', IFNULL(NEW.`vykup`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'suseni=', IFNULL(NEW.`suseni`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'cisteni=', IFNULL(NEW.`cisteni`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'certifikat=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`certifikat`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'datcasvst=', IFNULL(NEW.`datcasvst`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'dat_dodavky=', IFNULL(NEW.`dat_dodavky`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'dodanonetto=', IFNULL(NEW.`dodanonetto`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'dodavhlkost=', IFNULL(NEW.`dodavhlkost`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'srazky1=', IFNULL(NEW.`srazky1`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'srazky2=', IFNULL(NEW.`srazky2`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'dokladodbe=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`dokladodbe`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'kontrakt=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`kontrakt`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'datbrutto=', IFNULL(NEW.`datbrutto`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'dattara=', IFNULL(NEW.`dattara`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'datnetto=', IFNULL(NEW.`datnetto`, CONCAT(CHAR(92), 'N')), CHAR(10),
        'PLXDL=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`PLXDL`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'certifikat3=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`certifikat3`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'dispozice=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`dispozice`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'dodacilist=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`dodacilist`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'poznamka=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`poznamka`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'podpis=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`podpis`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'alibibrutt=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`alibibrutt`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'alibitara=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`alibitara`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'zdrojbrutto=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`zdrojbrutto`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'zdrojtara=', IFNULL(REPLACE(REPLACE(REPLACE(NEW.`zdrojtara`, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CONCAT(CHAR(92), 'N')), CHAR(10),
        'rokdokladu=', IFNULL(NEW.`rokdokladu`, CONCAT(CHAR(92), 'N')), CHAR(10),
        '');
    IF minule IS NOT NULL AND BINARY novy_obsah <> BINARY minule AND proc = ''
       AND IF(LOCATE(CONCAT(CHAR(10), 'brutto='), minule) = 0 OR SUBSTRING_INDEX(SUBSTRING_INDEX(minule, CONCAT(CHAR(10), 'brutto='), -1), CHAR(10), 1) = CONCAT(CHAR(92), 'N'), 0, CAST(SUBSTRING_INDEX(SUBSTRING_INDEX(minule, CONCAT(CHAR(10), 'brutto='), -1), CHAR(10), 1) AS DECIMAL(30,6))) <> 0 AND IF(LOCATE(CONCAT(CHAR(10), 'tara='), minule) = 0 OR SUBSTRING_INDEX(SUBSTRING_INDEX(minule, CONCAT(CHAR(10), 'tara='), -1), CHAR(10), 1) = CONCAT(CHAR(92), 'N'), 0, CAST(SUBSTRING_INDEX(SUBSTRING_INDEX(minule, CONCAT(CHAR(10), 'tara='), -1), CHAR(10), 1) AS DECIMAL(30,6))) <> 0 THEN
        SIGNAL SQLSTATE '45000'
            SET MESSAGE_TEXT = 'vazlabregistr: zmena uzavreneho listku bez duvodu';
    END IF;
    SET novy_otisk = SHA2(CONVERT(CONCAT(
        'poradi=', n + 1, CHAR(10),
        'idlistku=', NEW.`id`, CHAR(10),
        'verze=', v + 1, CHAR(10),
        'cislodokla=', NEW.`cislodokla`, CHAR(10),
        'rokdokladu=', IFNULL(rok, CONCAT(CHAR(92), 'N')), CHAR(10),
        'zapsano=', DATE_FORMAT(t, '%Y-%m-%d %H:%i:%s'), CHAR(10),
        'pracoviste=', REPLACE(REPLACE(REPLACE(kde, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CHAR(10),
        'uzivatel=', REPLACE(REPLACE(REPLACE(kdo, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CHAR(10),
        'pocitac=', REPLACE(REPLACE(REPLACE(stroj, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CHAR(10),
        'duvod=', REPLACE(REPLACE(REPLACE(proc, CHAR(92), CONCAT(CHAR(92), CHAR(92))), CHAR(10), CONCAT(CHAR(92), 'n')), CHAR(13), CONCAT(CHAR(92), 'r')), CHAR(10),
        'prevzato=0', CHAR(10),
        'predchozi=', h, CHAR(10),
        novy_obsah) USING cp1250), 256);
    INSERT INTO vazlabregistr (poradi, idlistku, verze, cislodokla, rokdokladu, zapsano,
                               pracoviste, uzivatel, pocitac, duvod, prevzato, predchozi,
                               obsah, otisk)
        VALUES (n + 1, NEW.`id`, v + 1, NEW.`cislodokla`, rok, t, kde, kdo, stroj, proc, 0,
                h, novy_obsah, novy_otisk);
    SET @vaha_poradi = n + 1, @vaha_otisk = novy_otisk;
END //
DROP TRIGGER IF EXISTS vazlabregistr_poradi //
CREATE TRIGGER vazlabregistr_poradi BEFORE INSERT ON vazlabregistr FOR EACH ROW
IF NEW.poradi IS NULL OR NEW.predchozi IS NULL OR NEW.poradi >= 9223372036854775807
   OR NEW.poradi <> IFNULL((SELECT MAX(poradi) FROM vazlabregistr), 0) + 1
   OR NEW.predchozi <> IFNULL((SELECT otisk FROM vazlabregistr ORDER BY poradi DESC
                               LIMIT 1), REPEAT('0', 64)) THEN
    SIGNAL SQLSTATE '45000'
        SET MESSAGE_TEXT = 'vazlabregistr: radek nenavazuje na hlavu registru';
END IF //
DROP TRIGGER IF EXISTS vazlabregistr_bez_zmen //
CREATE TRIGGER vazlabregistr_bez_zmen BEFORE UPDATE ON vazlabregistr FOR EACH ROW
SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register rows are never changed' //
DROP TRIGGER IF EXISTS vazlabregistr_bez_mazani //
CREATE TRIGGER vazlabregistr_bez_mazani BEFORE DELETE ON vazlabregistr FOR EACH ROW
SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register rows are never deleted' //
DELIMITER ;
-- Any account that may read the database sees the triggers through this view.
CREATE OR REPLACE SQL SECURITY DEFINER VIEW vazlabregistr_spouste AS
    SELECT trigger_name, event_object_table, action_timing, event_manipulation, action_statement FROM information_schema.triggers WHERE trigger_schema = DATABASE();
