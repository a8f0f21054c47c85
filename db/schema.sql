-- Tavolin database schema (Firebird 3, dialect 3).
-- The database is created with DEFAULT CHARACTER SET WIN1252; the program talks UTF-8 on the
-- connection and the server converts. One statement per ";"-terminated block; "--" comments.

CREATE SEQUENCE GEN_RASTRO_ID;

-- The users who may log in. SENHA holds an Argon2id hash text (libsodium, at most 127 characters);
-- an older database may still hold a plain password there, which the login rewrites as a hash.
CREATE TABLE USUARIOS (
  ID     INTEGER NOT NULL,
  NOME   VARCHAR(30),
  LOGIN  VARCHAR(10),
  SENHA  VARCHAR(128),
  CONSTRAINT PK_USUARIOS PRIMARY KEY (ID)
);

-- One row per act that received a seal. DATA_HORA is the moment the row was written.
CREATE TABLE RASTRO (
  ID         INTEGER NOT NULL,
  SELO       VARCHAR(9),
  ALEATORIO  VARCHAR(3),
  USUARIO    VARCHAR(30),
  ATO        INTEGER,
  TP_CUSTAS  VARCHAR(2),
  LIVRO      VARCHAR(10),
  FOLHA      VARCHAR(4),
  TERMO      BIGINT,
  DATA_HORA  TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  CONSTRAINT PK_RASTRO PRIMARY KEY (ID)
);

-- The seal history's searches: by seal, by book and page, by user and by moment, newest first.
-- The descending ones hold the rows in the order the window shows them, so a search stops
-- reading at its limit. The upgrade command adds them to an older database.
CREATE INDEX IX_RASTRO_SELO ON RASTRO (SELO);
CREATE INDEX IX_RASTRO_LIVRO_FOLHA ON RASTRO (LIVRO, FOLHA);
CREATE DESCENDING INDEX IX_RASTRO_DATA_HORA ON RASTRO (DATA_HORA, ID);
CREATE DESCENDING INDEX IX_RASTRO_USUARIO ON RASTRO (USUARIO, DATA_HORA, ID);

-- The act descriptions offered to the clerk.
CREATE TABLE ATOS (
  ID         INTEGER NOT NULL,
  DESCRICAO  VARCHAR(60) NOT NULL,
  CONSTRAINT PK_ATOS PRIMARY KEY (ID)
);

-- Any account that reaches the database works with it (the embedded engine connects as the
-- operating-system user).
GRANT ALL ON USUARIOS TO PUBLIC;
GRANT ALL ON RASTRO TO PUBLIC;
GRANT SELECT ON ATOS TO PUBLIC;
GRANT USAGE ON SEQUENCE GEN_RASTRO_ID TO PUBLIC;
