-- The database role the library takes on a connection it opens itself: KELBA_USER, a real role that
-- cannot log in and holds the rights on the host's tables. A desktop's login role is a member of it
-- (created NOINHERIT, so the rights come only with the role) and takes it with
-- "SET ROLE KELBA_USER IDENTIFIED BY pw", sent as kelba.set_role(role, pw). The password is an
-- installation setting kept only as a bcrypt hash in kelba.role_password.

create extension if not exists pgcrypto with schema public;

do $$
begin
    create role kelba_user nologin;
exception when duplicate_object then
    null;
end
$$;

grant usage on schema kelba, kelba_fis, kelba_mat, kelba_ven, kelba_fin to kelba_user;
grant select, insert, update, delete on all tables in schema kelba_fis, kelba_mat, kelba_ven, kelba_fin to kelba_user;
grant usage, select, update on all sequences in schema kelba_fis, kelba_mat, kelba_ven, kelba_fin to kelba_user;
alter default privileges in schema kelba_fis, kelba_mat, kelba_ven, kelba_fin
    grant select, insert, update, delete on tables to kelba_user;
alter default privileges in schema kelba_fis, kelba_mat, kelba_ven, kelba_fin
    grant usage, select, update on sequences to kelba_user;
-- In kelba the role writes only its session rows; the hashes stay out of its reach.
grant select, insert, update, delete on kelba.kelba_session to kelba_user;
grant select on kelba.config_kelba, kelba.permissao, kelba.schema_version to kelba_user;

-- True when the password matches the role's hash, false when it does not or no password is set,
-- null when the role has no row. Runs with its owner's rights, so that no login role needs to read
-- the hashes.
create function kelba.role_password_confere(p_role text, p_password text) returns boolean
    language sql stable security definer set search_path = pg_catalog, pg_temp as $$
    select coalesce(r.hash is not null and public.crypt(coalesce(p_password, ''), r.hash) = r.hash, false)
      from kelba.role_password r
     where r.role = p_role
     union all
    select null
     where not exists (select 1 from kelba.role_password r where r.role = p_role)
$$;

create function kelba.set_role(p_role text, p_password text) returns void language plpgsql as $$
declare
    v_role text := upper(trim(coalesce(p_role, '')));
    v_confere boolean := kelba.role_password_confere(v_role, p_password);
begin
    if v_confere is null then
        raise exception 'ORA-01919: role ''%'' does not exist', v_role;
    end if;
    if not v_confere then
        raise exception 'ORA-01979: missing or invalid password for role ''%''', v_role;
    end if;
    -- Server role names are the unquoted, lower-case form of the name.
    execute format('set role %I', lower(v_role));
    perform set_config('kelba.role', v_role, false);
end
$$;

-- Stores the password of a role that has a row, with a new salt each time. Refuses a password the
-- library could not send: empty, or holding a double quote or a line break.
create function kelba.set_role_password(p_role text, p_password text) returns void language plpgsql as $$
declare
    v_role text := upper(trim(coalesce(p_role, '')));
begin
    if coalesce(p_password, '') = '' then
        raise exception 'ORA-00988: missing or invalid password(s)';
    end if;
    if p_password ~ E'["\r\n]' then
        raise exception 'ORA-00988: missing or invalid password(s): a role password cannot hold a double quote or a line break';
    end if;
    update kelba.role_password
       set salt = null, hash = public.crypt(p_password, public.gen_salt('bf', 12))
     where role = v_role;
    if not found then
        raise exception 'ORA-01919: role ''%'' does not exist', v_role;
    end if;
end
$$;

insert into kelba.schema_version (version, applied_at) values (3, localtimestamp);
