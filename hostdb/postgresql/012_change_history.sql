-- The change history of the classifications: one row per changed column of a classification and of
-- its dependent rows (IPI by CFOP, IPI suspension customers, PIS/COFINS by CFOP on both sides, per
-- customer, FCP), whatever path changed them, written by statement triggers from the statement's
-- transition tables. Nobody changes or deletes a history row: kelba_user may only read them (the
-- triggers write with their owner's rights), and a trigger refuses an update or delete from anyone
-- but kelba_fis.pkg_historico__expurga, the administrator's purge.

create table kelba_fis.classificacao_fiscal_hist (
    id_historico bigint generated always as identity primary key,
    tabela varchar(40) not null,
    chave numeric,
    id_classificacao_fiscal numeric,
    codigo_classificacao numeric,
    coluna varchar(40),
    valor_antigo text,
    valor_novo text,
    acao varchar(1) not null constraint ck_classificacao_hist_acao check (acao in ('I', 'U', 'D')),
    usuario varchar(100),
    programa varchar(100),
    data_hora timestamp(0) not null,
    maquina varchar(200)
);
-- The screen reads one classification's changes, or all, newest first.
create index ix_classificacao_hist_classificacao
    on kelba_fis.classificacao_fiscal_hist (id_classificacao_fiscal, data_hora, id_historico);
create index ix_classificacao_hist_data on kelba_fis.classificacao_fiscal_hist (data_hora, id_historico);

revoke all on kelba_fis.classificacao_fiscal_hist from kelba_user;
grant select on kelba_fis.classificacao_fiscal_hist to kelba_user;

-- Who and where: the session's user and screen as the desktop set them; the desktop is its login and
-- the address it connects from ("local" through the server's own socket).
create function kelba_fis.pkg_historico__maquina() returns text language sql stable as $$
    select session_user || '@' || coalesce(host(inet_client_addr()), 'local')
$$;

-- A column's value as text, dates as the embedded file writes them ("2025-01-31 00:00:00").
create function kelba_fis.pkg_historico__texto(p_valor jsonb) returns text language sql immutable as $$
    select regexp_replace(p_valor #>> '{}', '^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)$', '\1 \2')
$$;

-- tg_argv[0]: the column that names the table's row. The transition tables are "novas" and "antigas".
create function kelba_fis.pkg_historico__registra() returns trigger language plpgsql security definer
    set search_path = pg_catalog, pg_temp as $$
declare
    v_chave text := tg_argv[0];
    v_tabela text := upper(tg_table_name);
    -- Cut to the columns' width: a long name must not make a save fail.
    v_usuario text := left(kelba.valor_sessao('kelba.usuario'), 100);
    v_programa text := left(kelba.valor_sessao('kelba.tela'), 100);
    v_agora timestamp(0) := localtimestamp(0);
    v_maquina text := kelba_fis.pkg_historico__maquina();
begin
    if tg_op = 'INSERT' then
        insert into kelba_fis.classificacao_fiscal_hist (tabela, chave, id_classificacao_fiscal, codigo_classificacao,
                                                         coluna, valor_antigo, valor_novo, acao, usuario, programa, data_hora, maquina)
        select v_tabela, (r.j ->> v_chave)::numeric, (r.j ->> 'id_classificacao_fiscal')::numeric,
               coalesce((r.j ->> 'codigo_classificacao')::numeric, c.codigo_classificacao),
               upper(e.key), null, kelba_fis.pkg_historico__texto(e.value), 'I', v_usuario, v_programa, v_agora, v_maquina
          from (select to_jsonb(n) j from novas n) r
          cross join lateral jsonb_each(r.j) e
          left join kelba_fis.classificacao_fiscal c on c.id_classificacao_fiscal = (r.j ->> 'id_classificacao_fiscal')::numeric
         where jsonb_typeof(e.value) <> 'null';
    elsif tg_op = 'DELETE' then
        insert into kelba_fis.classificacao_fiscal_hist (tabela, chave, id_classificacao_fiscal, codigo_classificacao,
                                                         coluna, valor_antigo, valor_novo, acao, usuario, programa, data_hora, maquina)
        select v_tabela, (r.j ->> v_chave)::numeric, (r.j ->> 'id_classificacao_fiscal')::numeric,
               coalesce((r.j ->> 'codigo_classificacao')::numeric, c.codigo_classificacao),
               upper(e.key), kelba_fis.pkg_historico__texto(e.value), null, 'D', v_usuario, v_programa, v_agora, v_maquina
          from (select to_jsonb(o) j from antigas o) r
          cross join lateral jsonb_each(r.j) e
          left join kelba_fis.classificacao_fiscal c on c.id_classificacao_fiscal = (r.j ->> 'id_classificacao_fiscal')::numeric
         where jsonb_typeof(e.value) <> 'null';
    else
        -- Compared as JSON values: a number written 1.50 is the same as 1.5.
        insert into kelba_fis.classificacao_fiscal_hist (tabela, chave, id_classificacao_fiscal, codigo_classificacao,
                                                         coluna, valor_antigo, valor_novo, acao, usuario, programa, data_hora, maquina)
        select v_tabela, (r.j ->> v_chave)::numeric, (r.j ->> 'id_classificacao_fiscal')::numeric,
               coalesce((r.j ->> 'codigo_classificacao')::numeric, c.codigo_classificacao),
               upper(e.key), kelba_fis.pkg_historico__texto(r.antes -> e.key), kelba_fis.pkg_historico__texto(e.value), 'U',
               v_usuario, v_programa, v_agora, v_maquina
          from (select to_jsonb(n) j, to_jsonb(o) antes
                  from novas n
                  join antigas o on to_jsonb(o) -> v_chave = to_jsonb(n) -> v_chave) r
          cross join lateral jsonb_each(r.j) e
          left join kelba_fis.classificacao_fiscal c on c.id_classificacao_fiscal = (r.j ->> 'id_classificacao_fiscal')::numeric
         where e.value is distinct from r.antes -> e.key;
    end if;
    return null;
end
$$;

do $$
declare
    v_tabela record;
begin
    for v_tabela in
        select * from (values ('classificacao_fiscal', 'id_classificacao_fiscal'),
                              ('classificacao_fiscal_cfop', 'id_classificacao_fiscal_cfop'),
                              ('classificacao_fis_sem_ipi', 'id_classificacao_fis_sem_ipi'),
                              ('classificacao_fiscal_pc', 'id_classificacao_pc'),
                              ('classificacao_fiscal_pc_fisica', 'id_classificacao_pc_fisica'),
                              ('classificacao_fiscal_cliente', 'id_cf_cliente'),
                              ('classificacao_fiscal_fcp', 'id_classificacao_fiscal_fcp')) t (nome, chave)
    loop
        execute format('create trigger %I after insert on kelba_fis.%I referencing new table as novas '
                       'for each statement execute function kelba_fis.pkg_historico__registra(%L)',
                       'tg_hist_' || v_tabela.nome || '_ins', v_tabela.nome, v_tabela.chave);
        execute format('create trigger %I after update on kelba_fis.%I referencing old table as antigas new table as novas '
                       'for each statement execute function kelba_fis.pkg_historico__registra(%L)',
                       'tg_hist_' || v_tabela.nome || '_upd', v_tabela.nome, v_tabela.chave);
        execute format('create trigger %I after delete on kelba_fis.%I referencing old table as antigas '
                       'for each statement execute function kelba_fis.pkg_historico__registra(%L)',
                       'tg_hist_' || v_tabela.nome || '_del', v_tabela.nome, v_tabela.chave);
    end loop;
end
$$;

-- Only the purge below deletes history rows; nothing changes one.
create function kelba_fis.pkg_historico__recusa() returns trigger language plpgsql as $$
begin
    if tg_op = 'DELETE' and current_setting('kelba_hist.expurgo', true) = '1' then
        return null;
    end if;
    raise exception 'ORA-20030: O histórico de alterações da Classificação Fiscal não pode ser alterado nem excluído.';
end
$$;
create trigger tg_classificacao_hist_recusa before update or delete or truncate on kelba_fis.classificacao_fiscal_hist
    for each statement execute function kelba_fis.pkg_historico__recusa();

-- The administrator's purge: deletes the rows written before p_antes and leaves one row saying how
-- many went and up to when. Returns how many went. Only its owner may run it.
create function kelba_fis.pkg_historico__expurga(p_antes timestamp) returns numeric language plpgsql security definer
    set search_path = pg_catalog, pg_temp as $$
declare
    v_linhas numeric;
begin
    perform set_config('kelba_hist.expurgo', '1', true);
    delete from kelba_fis.classificacao_fiscal_hist where data_hora < p_antes;
    get diagnostics v_linhas = row_count;
    perform set_config('kelba_hist.expurgo', '', true);
    insert into kelba_fis.classificacao_fiscal_hist (tabela, coluna, valor_antigo, acao, usuario, programa, data_hora, maquina)
    values ('CLASSIFICACAO_FISCAL_HIST', 'DATA_HORA',
            format('%s alterações anteriores a %s expurgadas', v_linhas, to_char(p_antes, 'YYYY-MM-DD')), 'D',
            left(kelba.valor_sessao('kelba.usuario'), 100), left(kelba.valor_sessao('kelba.tela'), 100), localtimestamp(0),
            kelba_fis.pkg_historico__maquina());
    return v_linhas;
end
$$;
revoke all on function kelba_fis.pkg_historico__expurga(timestamp) from public;

insert into kelba.schema_version (version, applied_at) values (12, localtimestamp);
