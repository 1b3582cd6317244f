-- Reference schema of the shared weighbridge database (MySQL / MariaDB).
-- The program never creates these tables; a site creates them once, for example with
--   mariadb trivon < sql/schema.sql
-- Texts are Windows-1250 (cp1250), the character set of every workstation's session.
-- Written for MariaDB 10.3 or newer (Debian 12 has 10.11). On MySQL, which refuses any value
-- copied into a generated column, leave out the column rokdokladu and its key vazlab_cislo:
-- the program works without them, only without the numbering backstop.

CREATE TABLE IF NOT EXISTS vazlab (
    id           INT NOT NULL AUTO_INCREMENT,
    cislodokla   INT NOT NULL DEFAULT 0,            -- ticket number within the year of datum
    datum        DATE NULL,                         -- ticket date
    typdokladu   VARCHAR(30) NOT NULL DEFAULT '',   -- "01 VÁŽENl PRI PRIJEZDU / EINGA" ...
    sklad        VARCHAR(60) NULL,                  -- warehouse: code, blank, name
    dealer       VARCHAR(30) NULL,
    kodpar       VARCHAR(10) NULL,                  -- partner code
    ico          VARCHAR(12) NULL,                  -- partner company number (IČO)
    dic          VARCHAR(14) NULL,                  -- partner tax number (DIČ)
    nazevpodni   VARCHAR(60) NULL,                  -- partner name
    sidlo        VARCHAR(40) NULL,                  -- partner town
    ulice        VARCHAR(50) NULL,                  -- street and number
    psc          VARCHAR(6) NULL,                   -- postal code
    posta        VARCHAR(40) NULL,                  -- post office
    spz          VARCHAR(15) NULL,                  -- lorry plate
    vlek         VARCHAR(15) NULL,                  -- trailer plate
    ridic        VARCHAR(40) NULL,                  -- driver
    komodita     VARCHAR(10) NULL,                  -- commodity code
    nomenkla     VARCHAR(20) NULL,                  -- goods code
    nazevosiva   VARCHAR(60) NULL,                  -- goods name
    brutto       DECIMAL(14,4) NULL DEFAULT 0,      -- gross weight
    tara         DECIMAL(14,4) NULL DEFAULT 0,      -- tare weight
    netto        DECIMAL(14,4) NULL DEFAULT 0,      -- net weight
    mj           VARCHAR(5) NULL,                   -- unit of measure
    vlhkost      DECIMAL(6,2) NULL,                 -- moisture %
    srazka_vlh   DECIMAL(12,3) NULL,                -- moisture deduction
    objem_hmot   DECIMAL(8,2) NULL,                 -- volume weight
    podil_sito   DECIMAL(6,2) NULL,                 -- sieve share
    obsah_n      DECIMAL(6,2) NULL,                 -- nitrogen content
    necistoty    DECIMAL(6,2) NULL,                 -- impurities
    srazka_neci  DECIMAL(12,3) NULL,                -- impurity deduction
    vykup        DECIMAL(12,2) NULL,                -- purchase
    suseni       DECIMAL(12,2) NULL,                -- drying
    cisteni      DECIMAL(12,2) NULL,                -- cleaning
    certifikat   VARCHAR(40) NULL,                  -- sustainability certificate number
    datcasvst    DATETIME NULL,                     -- moment of the last change
    dat_dodavky  DATE NULL,                         -- delivery date
    dodanonetto  DECIMAL(14,4) NULL,                -- delivered net weight
    dodavhlkost  DECIMAL(6,2) NULL,                 -- delivered moisture
    srazky1      DECIMAL(12,3) NULL,
    srazky2      DECIMAL(12,3) NULL,
    dokladodbe   VARCHAR(20) NULL,                  -- buyer's document number
    kontrakt     VARCHAR(20) NULL,
    datbrutto    DATETIME NULL,                     -- moment of the gross weight
    dattara      DATETIME NULL,                     -- moment of the tare weight
    datnetto     DATETIME NULL,                     -- moment of the net weight
    PLXDL        VARCHAR(20) NULL,
    certifikat3  VARCHAR(30) NULL,                  -- contract number ("Smlouva")
    dispozice    VARCHAR(30) NULL,
    dodacilist   VARCHAR(20) NULL,                  -- delivery note number brought with the load
    poznamka     VARCHAR(100) NULL,                 -- note
    podpis       VARCHAR(40) NULL,                  -- signature
    alibibrutt   VARCHAR(60) NULL,                  -- scale's weight field of the gross reading
    alibitara    VARCHAR(60) NULL,                  -- scale's weight field of the tare reading
    -- Where each weight came from: 'V' the scale (its alibi text above), 'R' typed by hand;
    -- NULL unknown (saved before the program recorded it, or by an older program).
    zdrojbrutto  VARCHAR(1) NULL,
    zdrojtara    VARCHAR(1) NULL,
    -- The year a ticket's number counts in, computed by the server (a ticket without a date
    -- counts in 1899, the year of the zero date; a row without a number, 0, in none). With the
    -- unique key below, two tickets of one year can never carry the same number, whatever the
    -- server, cluster or isolation level; the program also reads the year's last number
    -- through this key. The working tables copy the column as a plain one; the server ignores
    -- the copied value when a ticket comes back (a warning under the empty SQL mode of the
    -- program's sessions).
    rokdokladu   SMALLINT AS (IF(cislodokla = 0, NULL, IFNULL(YEAR(datum), 1899))) STORED,
    PRIMARY KEY (id),
    UNIQUE KEY vazlab_cislo (rokdokladu, cislodokla),
    KEY vazlab_datum (datum, cislodokla),
    -- A reading's alibi text is looked up among the stored weights (a repeated answer is
    -- refused): sql/migrate-alibi-index.sql adds these to an existing database.
    KEY vazlab_alibibrutt (alibibrutt),
    KEY vazlab_alibitara (alibitara)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

-- One row per save of a ticket, written in the save's own transaction: a token that the
-- program makes up for the save, the ticket's id and the moment. When the answer to the
-- commit is lost, the program asks for its token to learn whether the ticket was saved. The
-- program needs a row only for the seconds after its save; the administrator may delete old
-- rows at any time (sql/migrate-savetoken.sql adds the table to an existing database).
CREATE TABLE IF NOT EXISTS vazlabulozeni (
    token        CHAR(32) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    idlistku     INT NOT NULL,                      -- id of the ticket in vazlab
    ulozeno      DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (token),
    KEY vazlabulozeni_ulozeno (ulozeno)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

CREATE TABLE IF NOT EXISTS adresar (
    id           INT NOT NULL AUTO_INCREMENT,
    ico          VARCHAR(12) NOT NULL DEFAULT '',   -- company number (IČO)
    kod_platce   VARCHAR(14) NULL,                  -- tax number (DIČ)
    kodpar       VARCHAR(10) NULL,                  -- partner code
    nazevpodni   VARCHAR(60) NULL,                  -- company name
    sidlo        VARCHAR(40) NULL,                  -- town
    ulicecislo   VARCHAR(50) NULL,                  -- street and number
    psc          VARCHAR(6) NULL,                   -- postal code
    posta        VARCHAR(40) NULL,                  -- post office
    telefon      VARCHAR(20) NULL,
    PRIMARY KEY (id),
    KEY adresar_ico (ico)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

CREATE TABLE IF NOT EXISTS vazlabcenik (
    id           INT NOT NULL AUTO_INCREMENT,
    komodita     VARCHAR(10) NOT NULL DEFAULT '',   -- commodity code
    nomenkla     VARCHAR(20) NULL,                  -- goods code
    nazev        VARCHAR(60) NULL,                  -- goods name
    mj           VARCHAR(5) NULL,                   -- unit of measure
    cena         DECIMAL(12,2) NULL,                -- price per unit
    platnostod   DATE NULL,                         -- price valid from
    PRIMARY KEY (id),
    KEY vazlabcenik_komodita (komodita)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

CREATE TABLE IF NOT EXISTS historiem (
    id           INT NOT NULL AUTO_INCREMENT,
    modul        VARCHAR(30) NULL,                  -- program module: "Váha PLX"
    pc           VARCHAR(60) NULL,                  -- workstation number
    stredisko    VARCHAR(20) NULL,
    datumcas     DATETIME NULL,                     -- moment of the start
    ipadr        VARCHAR(15) NULL,
    computeruser VARCHAR(100) NULL,
    computername VARCHAR(100) NULL,
    mdatumcas    DATETIME NULL,                     -- program file's modification moment
    mverze       VARCHAR(30) NULL,                  -- program file version
    PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

-- Who holds a workstation number (the named lock "zamek") since when: written by the holding
-- program when it takes the number, read by a program refused it for its message. A row whose
-- session no longer holds the lock means nothing and is replaced at the next claim.
CREATE TABLE IF NOT EXISTS vazlabpracoviste (
    zamek        VARCHAR(64) NOT NULL,              -- lock name: vahaPLX:database:number
    spojeni      BIGINT UNSIGNED NOT NULL,          -- the holder's session (CONNECTION_ID())
    pocitac      VARCHAR(100) NULL,                 -- the holder's computer name
    od           DATETIME NULL,                     -- the moment it took the number
    PRIMARY KEY (zamek)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

-- The weighing register: every version of every ticket, one row per save, appended in the
-- save's own transaction and never changed. The rows form one chain over the whole site: each
-- row's SHA-256 (otisk) covers its own columns and the previous row's hash (predchozi), so a
-- ticket or register row changed, deleted, inserted or moved by hand breaks the chain or no
-- longer matches its ticket ("vahaPLX --verify"; docs/register.md defines the hashed text).
-- The unique keys keep the chain one order: two saves can never link to the same head.
-- sql/migrate-register.sql adds the table to an existing database and takes its tickets in.
CREATE TABLE IF NOT EXISTS vazlabregistr (
    poradi       BIGINT NOT NULL,                   -- position in the site's chain: 1, 2, 3 ...
    idlistku     INT NOT NULL,                      -- id of the ticket in vazlab
    verze        INT NOT NULL,                      -- the ticket's version: 1, 2, ...
    cislodokla   INT NOT NULL,                      -- the ticket's number ...
    rokdokladu   SMALLINT NULL,                     -- ... and the year it counts in
    zapsano      DATETIME NOT NULL,                 -- server time of the save
    pracoviste   VARCHAR(60) NOT NULL DEFAULT '',   -- workstation number
    uzivatel     VARCHAR(100) NOT NULL DEFAULT '',  -- operating-system user
    pocitac      VARCHAR(100) NOT NULL DEFAULT '',  -- computer
    duvod        VARCHAR(250) NOT NULL DEFAULT '',  -- the operator's reason for changing a closed ticket
    prevzato     TINYINT NOT NULL DEFAULT 0,        -- 1: a ticket the register found when it began
    predchozi    CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL, -- previous row's hash
    obsah        MEDIUMTEXT NOT NULL,               -- the ticket as stored: column=value lines
    otisk        CHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL, -- this row's SHA-256
    PRIMARY KEY (poradi),
    UNIQUE KEY vazlabregistr_predchozi (predchozi),
    UNIQUE KEY vazlabregistr_verze (idlistku, verze),
    KEY vazlabregistr_cislo (rokdokladu, cislodokla)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

-- Nobody changes or deletes a register row, whatever their privileges on the table: only a
-- user allowed to drop these triggers could (the program's user is not; docs/install.md).
CREATE TRIGGER IF NOT EXISTS vazlabregistr_bez_zmen BEFORE UPDATE ON vazlabregistr FOR EACH ROW
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register rows are never changed';
CREATE TRIGGER IF NOT EXISTS vazlabregistr_bez_mazani BEFORE DELETE ON vazlabregistr FOR EACH ROW
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'vazlabregistr: register rows are never deleted';
