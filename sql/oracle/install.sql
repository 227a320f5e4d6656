-- Stands up a test schema of the ERP for the report module on an Oracle
-- database (11.2 or later): the schemas VORNA, VORNA_PCP, VORNA_PEC,
-- VORNA_VEN, VORNA_FIS and VORNA_MAT, the server-side objects the module
-- calls, the ERP tables its statements read, a test user with the role
-- VORNA_USER, and the test data the driver suite expects.
--
-- Run as a DBA in SQL*Plus or SQLcl from this folder:
--
--   sqlplus system@//host:1521/SERVICE @install.sql
--
-- The passwords are asked for and not echoed; no script stores them. The
-- role password must be capital letters and digits, beginning with a
-- letter (the module sends it unquoted, and reads it from its
-- configuration: RolePassword in rastreabilidade.ini or the environment
-- variable RASTREABILIDADE_ROLE_PASSWORD).
--
-- uninstall.sql removes everything again.
WHENEVER SQLERROR EXIT FAILURE ROLLBACK
SET VERIFY OFF
SET DEFINE ON
ACCEPT test_user CHAR DEFAULT 'RASTREIO' PROMPT 'Test user name [RASTREIO]: '
ACCEPT test_password CHAR PROMPT 'Password of the test user: ' HIDE
ACCEPT role_password CHAR PROMPT 'Password of the role VORNA_USER (A-Z, 0-9): ' HIDE

@@01_schemas_and_role.sql
@@02_server_objects.sql
@@03_erp_tables.sql
@@04_grants.sql
@@05_test_data.sql

UNDEFINE test_password
UNDEFINE role_password
PROMPT Test schema ready: connect as &test_user; the module enables VORNA_USER itself.
