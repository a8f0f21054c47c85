-- Tavolin seed data. UTF-8 text: run it over a UTF-8 connection (isql-fb -ch UTF8); the server
-- stores it in the database's WIN1252. The first user is added by the creation command, with
-- its password hashed.

INSERT INTO ATOS (ID, DESCRICAO) VALUES (1, 'Escritura');
INSERT INTO ATOS (ID, DESCRICAO) VALUES (2, 'Procuração');
INSERT INTO ATOS (ID, DESCRICAO) VALUES (3, 'Testamento');
