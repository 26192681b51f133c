-- Session services: company, user and current screen, permissions, language settings, replication
-- mode and the digits-only helper. What a desktop sets lives in its own database session, as custom
-- settings under the same names the embedded file's services use ("kelba.empresa", ...).

-- A session value; null when never set or set to null.
create function kelba.valor_sessao(p_nome text) returns text language sql stable as $$
    select nullif(current_setting(p_nome, true), '')
$$;

create function kelba.pkg_kelba__set_empresa(p_empresa numeric) returns void language sql as $$
    select set_config('kelba.empresa', coalesce(pg_catalog.trunc(p_empresa)::text, ''), false)
$$;
create function kelba.pkg_kelba__get_empresa() returns numeric language sql stable as $$
    select kelba.valor_sessao('kelba.empresa')::numeric
$$;

-- A blank name is no name.
create function kelba.pkg_kelba__set_usuario(p_usuario text) returns void language sql as $$
    select set_config('kelba.usuario', coalesce(trim(p_usuario), ''), false)
$$;
create function kelba.pkg_kelba__get_usuario() returns text language sql stable as $$
    select kelba.valor_sessao('kelba.usuario')
$$;
create function kelba.pkg_kelba__set_tela(p_tela text) returns void language sql as $$
    select set_config('kelba.tela', coalesce(trim(p_tela), ''), false)
$$;

-- 1 when the current user may not do the action on the current screen; null when no row says so
-- (no user or no screen set, no row for them, or a column never set). Names compare without case.
create function kelba.pkg_kelba__get_no_insert() returns numeric language sql stable as $$
    select p.no_insert from kelba.permissao p
     where upper(p.usuario) = upper(kelba.valor_sessao('kelba.usuario'))
       and upper(p.tela) = upper(kelba.valor_sessao('kelba.tela'))
$$;
create function kelba.pkg_kelba__get_no_update() returns numeric language sql stable as $$
    select p.no_update from kelba.permissao p
     where upper(p.usuario) = upper(kelba.valor_sessao('kelba.usuario'))
       and upper(p.tela) = upper(kelba.valor_sessao('kelba.tela'))
$$;
create function kelba.pkg_kelba__get_no_delete() returns numeric language sql stable as $$
    select p.no_delete from kelba.permissao p
     where upper(p.usuario) = upper(kelba.valor_sessao('kelba.usuario'))
       and upper(p.tela) = upper(kelba.valor_sessao('kelba.tela'))
$$;

-- Brazilian conventions, kept for whoever asks: the engine formats dates and numbers itself, so the
-- server's own DateStyle and lc_numeric stay as the engine expects them.
create function kelba.set_nls_parameters() returns void language sql as $$
    select set_config('nls.date_format', 'DD/MM/YYYY', false),
           set_config('nls.numeric_characters', ',.', false),
           set_config('nls.language', 'BRAZILIAN PORTUGUESE', false)
$$;

create function kelba.pkg_rpl__enable_replication_mode() returns void language sql as $$
    select set_config('kelba.replicacao', '1', false)
$$;
create function kelba.pkg_rpl__disable_replication_mode() returns void language sql as $$
    select set_config('kelba.replicacao', '0', false)
$$;

create function kelba.so_numero(p_texto text) returns text language sql immutable strict as $$
    select nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

-- kelba.kelba_session: each desktop session sees and writes only its own rows. A session is known
-- by its server process and a random part drawn at its first use, so a later session that gets the
-- same process id does not inherit the rows. The id is a session setting: set in a transaction that
-- rolls back, it goes with the rows written under it.
create function kelba.kelba_session_id() returns text language plpgsql as $$
declare
    v_id text := current_setting('kelba.sessao', true);
begin
    if v_id is null or v_id = '' then
        v_id := pg_backend_pid() || ':' || gen_random_uuid();
        perform set_config('kelba.sessao', v_id, false);
    end if;
    return v_id;
end
$$;

alter table kelba.kelba_session add column sessao text not null default kelba.kelba_session_id();
alter table kelba.kelba_session enable row level security;
alter table kelba.kelba_session force row level security;
create policy kelba_session_propria on kelba.kelba_session
    using (sessao = (select kelba.kelba_session_id()));

-- Rows of sessions that have ended are removed when a session writes, by a role of their own: the
-- only one the policy lets see other sessions' rows. No one logs in as it.
do $$
begin
    create role kelba_session_cleaner nologin;
exception when duplicate_object then
    null;
end
$$;
grant usage on schema kelba to kelba_session_cleaner;
grant select, delete on kelba.kelba_session to kelba_session_cleaner;
create policy kelba_session_limpeza on kelba.kelba_session
    using (current_user = 'kelba_session_cleaner');

create function kelba.kelba_session_limpa() returns trigger language plpgsql security definer
    set search_path = pg_catalog, pg_temp as $$
begin
    -- The list of sessions is otherwise read once per transaction: a session started since would
    -- look ended.
    perform pg_stat_clear_snapshot();
    delete from kelba.kelba_session s
     where not exists (select 1 from pg_stat_activity a where a.pid = split_part(s.sessao, ':', 1)::int);
    return null;
end
$$;
-- Handing the function over takes membership of the role and its right to create in the schema,
-- which the role needs no longer afterwards.
do $$
begin
    if not pg_has_role(current_user, 'kelba_session_cleaner', 'member') then
        execute format('grant kelba_session_cleaner to %I', current_user);
    end if;
end
$$;
grant create on schema kelba to kelba_session_cleaner;
alter function kelba.kelba_session_limpa() owner to kelba_session_cleaner;
revoke create on schema kelba from kelba_session_cleaner;
create trigger tg_kelba_session_limpa before insert on kelba.kelba_session
    for each statement execute function kelba.kelba_session_limpa();

insert into kelba.schema_version (version, applied_at) values (2, localtimestamp);
