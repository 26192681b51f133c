-- The online accounting check and kelba_fis.pkg_inconsistencia_contabil.
--
-- In the demo database the chart of accounts has no IPI account for the rate 99%: saving a
-- classification with that rate fails with "ORA-20999: CTB_ONLINE ...". grava_inconsistencia then
-- writes what the check found into kelba_fis.inconsistencia_contabilizacao; zera_inconsistencia
-- forgets it. The failed save rolls back everything written in its transaction, so the check keeps
-- what it found where a rollback does not reach: one prepared statement of this session per finding,
-- named kelba_ctb_pendente_<n>, that returns the row to record.

-- 10 as "10", 10.5 as "10.50".
create function kelba_fis.pkg_inconsistencia_contabil__numero(p_valor numeric) returns text
    language sql immutable as $$
    select round(p_valor, case when p_valor % 1 = 0 then 0 else 2 end)::text
$$;

create function kelba_fis.pkg_inconsistencia_contabil__ctb_online() returns trigger language plpgsql as $$
declare
    v_empresa numeric := kelba.pkg_kelba__get_empresa();
    v_documento text := kelba_fis.pkg_inconsistencia_contabil__numero(new.codigo_classificacao);
    v_descricao text;
    v_numero int;
begin
    v_descricao := format('Não existe conta contábil de IPI para a alíquota de %s%% no plano de contas%s. '
                          'A Classificação Fiscal %s (código %s) não pode ser contabilizada: cadastre a conta '
                          'no plano de contas ou corrija a alíquota de IPI.',
                          kelba_fis.pkg_inconsistencia_contabil__numero(new.aliquota_ipi),
                          case when v_empresa is not null then ' da empresa ' || v_empresa end,
                          v_documento, kelba_fis.pkg_inconsistencia_contabil__numero(new.id_classificacao_fiscal));
    select coalesce(max(substring(name from 20)::int), 0) + 1 into v_numero
      from pg_prepared_statements where name like 'kelba\_ctb\_pendente\_%';
    execute format('prepare %I as select %L::numeric as chave, %L::text as documento, %L::text as descricao',
                   'kelba_ctb_pendente_' || v_numero, new.id_classificacao_fiscal, v_documento, v_descricao);
    raise exception 'ORA-20999: CTB_ONLINE - Inconsistência na contabilização on-line da Classificação Fiscal %.',
        v_documento;
end
$$;

create trigger tg_ctb_online_ins before insert on kelba_fis.classificacao_fiscal
    for each row when (new.aliquota_ipi = 99)
    execute function kelba_fis.pkg_inconsistencia_contabil__ctb_online();
create trigger tg_ctb_online_upd before update of aliquota_ipi on kelba_fis.classificacao_fiscal
    for each row when (new.aliquota_ipi = 99)
    execute function kelba_fis.pkg_inconsistencia_contabil__ctb_online();

-- Writes the session's findings, oldest first, for the company of the session, then forgets them.
create function kelba_fis.pkg_inconsistencia_contabil__grava_inconsistencia() returns void language plpgsql as $$
declare
    v_pendente record;
    v_linha record;
begin
    for v_pendente in
        select name from pg_prepared_statements where name like 'kelba\_ctb\_pendente\_%'
         order by substring(name from 20)::int
    loop
        execute format('execute %I', v_pendente.name) into v_linha;
        insert into kelba_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
        values (kelba.pkg_kelba__get_empresa(), localtimestamp(0), v_linha.chave, 'CF', v_linha.documento, v_linha.descricao);
    end loop;
    perform kelba_fis.pkg_inconsistencia_contabil__zera_inconsistencia();
end
$$;

create function kelba_fis.pkg_inconsistencia_contabil__zera_inconsistencia() returns void language plpgsql as $$
declare
    v_pendente record;
begin
    for v_pendente in select name from pg_prepared_statements where name like 'kelba\_ctb\_pendente\_%' loop
        execute format('deallocate %I', v_pendente.name);
    end loop;
end
$$;

insert into kelba.schema_version (version, applied_at) values (6, localtimestamp);
