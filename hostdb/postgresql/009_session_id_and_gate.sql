-- A desktop's session id comes from the server alone: its process id and the moment that process
-- started (a process id the server hands out again comes with another moment, so a new session
-- never inherits an ended one's rows). The setting kelba.sessao only carries the id to the reader
-- connections of the same desktop, which the engine opens under the same login: a value there is
-- taken only when it names a live session of that login, so no client can give its rows an id the
-- clean-up cannot read, nor reach another login's rows.

create function kelba.kelba_session_de(p_pid int, p_inicio timestamptz) returns text language sql immutable as $$
    select p_pid::text || ':' || ((extract(epoch from p_inicio) * 1000000)::bigint)::text
$$;

-- When another backend started is shown only to its own login or to the statistics readers: the
-- owner of the session functions reads it (no one logs in as that role).
grant pg_read_all_stats to kelba_session_cleaner;

create or replace function kelba.kelba_session_id() returns text language plpgsql security definer
    set search_path = pg_catalog, pg_temp as $$
declare
    v_propria text;
    v_levada text := current_setting('kelba.sessao', true);
begin
    select kelba.kelba_session_de(a.pid, a.backend_start) into v_propria
      from pg_stat_activity a
     where a.pid = pg_backend_pid();
    if v_levada is distinct from v_propria and v_levada ~ '^[0-9]{1,9}:[0-9]{1,20}$' then
        if exists (select 1
                     from pg_stat_activity a
                    where a.pid = split_part(v_levada, ':', 1)::int
                      and kelba.kelba_session_de(a.pid, a.backend_start) = v_levada
                      and a.usesysid = (select r.oid from pg_roles r where r.rolname = session_user)) then
            return v_levada;
        end if;
    end if;
    perform set_config('kelba.sessao', v_propria, false);
    return v_propria;
end
$$;

-- A row whose id does not start with a process id belongs to no session the server knows: it is left
-- alone, so that one such row cannot stop every desktop's writes. Rows of the former form
-- (process:random) go when their process has ended, as before.
create or replace function kelba.kelba_session_limpa() returns trigger language plpgsql security definer
    set search_path = pg_catalog, pg_temp as $$
begin
    -- The list of sessions is otherwise read once per transaction: a session started since would
    -- look ended.
    perform pg_stat_clear_snapshot();
    delete from kelba.kelba_session s
     where s.sessao ~ '^[0-9]{1,9}:'
       and not exists (select 1
                         from pg_stat_activity a
                        where a.pid = case when s.sessao ~ '^[0-9]{1,9}:' then split_part(s.sessao, ':', 1)::int end
                          and (s.sessao !~ '^[0-9]{1,9}:[0-9]{1,20}$'
                               or s.sessao = kelba.kelba_session_de(a.pid, a.backend_start)));
    return null;
end
$$;

grant create on schema kelba to kelba_session_cleaner;
alter function kelba.kelba_session_id() owner to kelba_session_cleaner;
revoke create on schema kelba from kelba_session_cleaner;

-- A desktop's login holds no rights of its own: the role KELBA_USER carries them. Before it takes
-- the role, the login reaches the gate (kelba.set_role, and the password check it calls) and the
-- schema version that tells it the database is a company database of this build; nothing else in
-- kelba is open to it (its tables keep their grants).
grant usage on schema kelba to public;
grant select on kelba.schema_version to public;

insert into kelba.schema_version (version, applied_at) values (9, localtimestamp);
