-- The tables of zorvantdb.fdb. Rows are tied together by the program, not by
-- the database: there are no foreign keys.
-- Statements end with a semicolon at the end of a line.

CREATE TABLE CLIENT (
    CL_PK            VARCHAR(38) NOT NULL PRIMARY KEY,
    CL_NAME          VARCHAR(100),
    CL_CONTACT       VARCHAR(100),
    CL_ADDRESSLINE1  VARCHAR(100),
    CL_ADDRESSLINE2  VARCHAR(100),
    CL_SUBURB        VARCHAR(60),
    CL_STATE         VARCHAR(40),
    CL_POSTCODE      VARCHAR(20),
    CL_PHONE         VARCHAR(40),
    CL_FAX           VARCHAR(40),
    CL_MOBILE        VARCHAR(40),
    CL_EMAIL         VARCHAR(100),
    CL_DEFAULTRATE   DOUBLE PRECISION,
    CL_NOTES         BLOB SUB_TYPE TEXT,
    CL_CREATEDATE    TIMESTAMP,
    CL_UPDATEDATE    TIMESTAMP
);

CREATE TABLE PROJECT (
    PR_PK            VARCHAR(38) NOT NULL PRIMARY KEY,
    PR_CL            VARCHAR(38),
    PR_PR            VARCHAR(38),
    PR_NAME          VARCHAR(100),
    PR_CODE          VARCHAR(40),
    PR_CATEGORY      VARCHAR(60),
    PR_DESCRIPTION   BLOB SUB_TYPE TEXT,
    PR_STARTDATE     DATE,
    PR_ENDDATE       DATE,
    PR_STATUS        VARCHAR(60),
    PR_PCTCOMPLETE   DOUBLE PRECISION,
    PR_RATE          DOUBLE PRECISION,
    PR_NOTES         BLOB SUB_TYPE TEXT,
    PR_CREATEDATE    TIMESTAMP,
    PR_UPDATEDATE    TIMESTAMP
);

CREATE TABLE TIMESHEET (
    TS_PK            VARCHAR(38) NOT NULL PRIMARY KEY,
    TS_CL            VARCHAR(38),
    TS_PR            VARCHAR(38),
    TS_CA            VARCHAR(38),
    TS_USER          VARCHAR(60),
    TS_STARTDATE     DATE,
    TS_STARTTIME     TIME,
    TS_ENDDATE       DATE,
    TS_ENDTIME       TIME,
    TS_DURATION      TIME,
    TS_PAUSE         TIME,
    TS_RATE          DOUBLE PRECISION,
    TS_BILLABLE      INTEGER,
    TS_AMOUNT        DOUBLE PRECISION,
    TS_NOTES         BLOB SUB_TYPE TEXT,
    TS_CREATEDATE    TIMESTAMP,
    TS_UPDATEDATE    TIMESTAMP,
    TS_INVOICE       VARCHAR(40),
    TS_INVOICEDATE   DATE,
    -- The time billed: the worked duration rounded to the billing increment
    -- when the record was stored; none in a record stored before billing
    -- increments, which bills its worked duration.
    TS_BILLED        TIME
);

CREATE TABLE CATEGORIES (
    CA_PK            VARCHAR(38) NOT NULL PRIMARY KEY,
    CA_NAME          VARCHAR(100),
    CA_ACTIVE        VARCHAR(1),
    CA_DESCRIPTION   BLOB SUB_TYPE TEXT,
    CA_CREATEDATE    TIMESTAMP,
    CA_UPDATEDATE    TIMESTAMP
);

-- The lists and reports sort and join by these columns; deletions and the
-- cascading updates select on them.
-- Every marking of records as invoiced and every unmarking, kept for the
-- user to look back on.
CREATE TABLE INVOICELOG (
    IL_PK            VARCHAR(38) NOT NULL PRIMARY KEY,
    IL_WHEN          TIMESTAMP,
    IL_ACTION        VARCHAR(20),
    IL_INVOICE       VARCHAR(40),
    IL_INVOICEDATE   DATE,
    IL_RECORDS       INTEGER,
    IL_HOURS         DOUBLE PRECISION,
    IL_AMOUNT        DOUBLE PRECISION,
    IL_REASON        VARCHAR(200),
    IL_COMPUTER      VARCHAR(100),
    IL_USER          VARCHAR(60)
);

CREATE INDEX IDX_TS_START ON TIMESHEET (TS_STARTDATE, TS_STARTTIME);
CREATE INDEX IDX_TS_CL ON TIMESHEET (TS_CL);
CREATE INDEX IDX_TS_PR ON TIMESHEET (TS_PR);
CREATE INDEX IDX_TS_CA ON TIMESHEET (TS_CA);
CREATE INDEX IDX_PR_CL ON PROJECT (PR_CL);
CREATE INDEX IDX_PR_PR ON PROJECT (PR_PR);
CREATE INDEX IDX_PR_NAME ON PROJECT (PR_NAME);
CREATE INDEX IDX_CL_NAME ON CLIENT (CL_NAME);
CREATE INDEX IDX_CA_NAME ON CATEGORIES (CA_NAME);
CREATE INDEX IDX_TS_INVOICE ON TIMESHEET (TS_INVOICE);
CREATE INDEX IDX_IL_WHEN ON INVOICELOG (IL_WHEN);

-- An invoiced record keeps its values: only taking its invoice away again
-- (which leaves every other column) is allowed, whatever program or machine
-- tries. The body stays on one line: statements here end at a line's end.
CREATE EXCEPTION E_INVOICED 'This record was invoiced and cannot be changed.';
CREATE TRIGGER TS_INVOICED FOR TIMESHEET BEFORE UPDATE OR DELETE AS
BEGIN IF (OLD.TS_INVOICE IS NOT NULL AND (DELETING OR NEW.TS_INVOICE IS NOT NULL)) THEN EXCEPTION E_INVOICED; END;

-- The version of these tables (see TSchemaUpgrade): a database without
-- this view was made before versions were kept and is version 1.
CREATE VIEW SCHEMAVERSION (SV_VERSION) AS
SELECT 3 FROM RDB$DATABASE;
