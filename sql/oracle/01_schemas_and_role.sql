-- The schema owners, the password-protected role and the test user.
--
-- The owners hold objects only: each gets a random password nobody knows
-- and a locked account. They may use the database's default tablespace.
DECLARE
  tablespace VARCHAR2(128);
BEGIN
  SELECT PROPERTY_VALUE INTO tablespace FROM DATABASE_PROPERTIES
   WHERE PROPERTY_NAME = 'DEFAULT_PERMANENT_TABLESPACE';
  FOR owner IN (SELECT COLUMN_VALUE AS NAME
                  FROM TABLE(SYS.ODCIVARCHAR2LIST('VORNA', 'VORNA_PCP', 'VORNA_PEC', 'VORNA_VEN', 'VORNA_FIS',
                                                  'VORNA_MAT'))) LOOP
    EXECUTE IMMEDIATE 'CREATE USER ' || owner.NAME || ' IDENTIFIED BY "'
                      || DBMS_RANDOM.STRING('A', 20) || DBMS_RANDOM.STRING('X', 10) || '" ACCOUNT LOCK';
    EXECUTE IMMEDIATE 'ALTER USER ' || owner.NAME || ' QUOTA UNLIMITED ON ' || tablespace;
  END LOOP;
END;
/

-- What the module does it may do through this role only, enabled by
-- "SET ROLE VORNA_USER IDENTIFIED BY <password>" right after each connect.
CREATE ROLE VORNA_USER IDENTIFIED BY &role_password;

CREATE USER &test_user IDENTIFIED BY "&test_password";
GRANT CREATE SESSION TO &test_user;
GRANT VORNA_USER TO &test_user;
-- Not enabled at logon: without the password the session sees nothing.
ALTER USER &test_user DEFAULT ROLE ALL EXCEPT VORNA_USER;
