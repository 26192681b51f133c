-- The host database's services on PostgreSQL keep the contracts the embedded file's services keep
-- (tests/hostdb/*_test.cpp). Run by run.sh on a new database with every migration applied, with
-- psql variables uri (this database, for second desktop sessions through dblink) and migrations (how
-- many migration files there are). Every block raises on the first mismatch.
\set ON_ERROR_STOP 1
\o /dev/null
set client_min_messages = warning;
-- As the engine's connections run.
set search_path = erp_oracle, pg_catalog, public;
create extension dblink with schema public;
select set_config('contracts.uri', :'uri', false), set_config('contracts.migrations', :'migrations', false);

create function pg_temp.confere(p_o_que text, p_obtido text, p_esperado text) returns void language plpgsql as $$
begin
    if p_obtido is distinct from p_esperado then
        raise exception E'%:\n  got      %\n  expected %', p_o_que, coalesce(p_obtido, '<null>'), coalesce(p_esperado, '<null>');
    end if;
end
$$;

-- The error a statement raises as "SQLSTATE message", null when it succeeds. It runs in a
-- subtransaction: what it wrote goes when it fails.
create function pg_temp.erro(p_sql text) returns text language plpgsql as $$
begin
    execute p_sql;
    return null;
exception when others then
    return sqlstate || ' ' || sqlerrm;
end
$$;

-- The error a statement raises in the form the engine hands to kelba.pkg_erro.mensagem_erro.
create function pg_temp.erro_oracle(p_sql text) returns text language plpgsql as $$
declare
    v_estado text;
    v_schema text;
    v_tabela text;
    v_coluna text;
    v_constraint text;
    v_mensagem text;
begin
    execute p_sql;
    return null;
exception when others then
    get stacked diagnostics v_estado = returned_sqlstate, v_schema = schema_name, v_tabela = table_name,
        v_coluna = column_name, v_constraint = constraint_name, v_mensagem = message_text;
    return case
        when v_estado = '23505' then format('ORA-00001: unique constraint (%s.%s) violated', v_schema, v_constraint)
        when v_estado = '23503' and p_sql ilike 'delete%' then
            format('ORA-02292: integrity constraint (%s.%s) violated - child record found', v_schema, v_constraint)
        when v_estado = '23503' then
            format('ORA-02291: integrity constraint (%s.%s) violated - parent key not found', v_schema, v_constraint)
        when v_estado = '23502' then format('ORA-01400: cannot insert NULL into (%s.%s.%s)', v_schema, v_tabela, v_coluna)
        when v_estado = '23514' then format('ORA-02290: check constraint (%s.%s) violated', v_schema, v_constraint)
        else v_mensagem
    end;
end
$$;

-- A second desktop: a connection of its own, as the library opens it.
create function pg_temp.abre_sessao(p_nome text) returns void language plpgsql as $$
begin
    perform public.dblink_connect(p_nome, current_setting('contracts.uri'));
    perform public.dblink_exec(p_nome, 'set search_path = erp_oracle, pg_catalog, public');
end
$$;

create function pg_temp.valor_em(p_sessao text, p_sql text) returns text language sql as $$
    select v from public.dblink(p_sessao, p_sql) as t(v text)
$$;

-- --- migrations ------------------------------------------------------------------------------------
select pg_temp.confere('every migration recorded once, in order',
                       (select string_agg(version::text, ',' order by version) from kelba.schema_version),
                       (select string_agg(n::text, ',') from generate_series(1, current_setting('contracts.migrations')::int) n));

-- Every reference is a foreign key named fk$<child table>$<column>; only the rows that belong to a
-- classification (and a CEST's permitted NCMs) go with their parent.
do $$
declare
    v record;
    v_quantas int := 0;
begin
    for v in
        select c.conname, t.relname as tabela, a.attname as coluna, c.confdeltype
          from pg_constraint c
          join pg_class t on t.oid = c.conrelid
          join pg_namespace n on n.oid = t.relnamespace
          join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
         where c.contype = 'f' and n.nspname like 'kelba%'
    loop
        v_quantas := v_quantas + 1;
        perform pg_temp.confere('name of the reference ' || v.tabela || '.' || v.coluna, v.conname,
                                left('fk$' || v.tabela || '$' || v.coluna, 63));
        perform pg_temp.confere('on delete of ' || v.conname, v.confdeltype::text,
            case when (v.coluna = 'id_classificacao_fiscal' and v.tabela like 'classificacao_fis%')
                      or v.conname = 'fk$cest_ncm_permitido$id_cest' then 'c' else 'a' end);
    end loop;
    perform pg_temp.confere('references', v_quantas::text, '36');
end
$$;

-- --- the smallest set of code rows a classification needs ------------------------------------------
insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo'), ('RJ', 'Rio de Janeiro');
insert into kelba_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao) values (5101, 'Venda', 'S');
insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao)
values ('50', 'Saída tributada', 1);
insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, operacao)
values ('01', 'Tributável', 1, 'S');
insert into kelba_fin.cliente (codigo_cliente, razao_social, uf) values (1, 'Cliente Um', 'SP');
create function pg_temp.classificacao(p_id int, p_ncm text, p_cest text default null) returns void language sql as $$
    insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, descricao, codigo_ncm,
                                                codigo_cest, aliquota_ipi)
    values (p_id, p_id * 10, 'Item ' || p_id, p_ncm, p_cest, 0)
$$;

-- --- keys, references and the messages the user reads ---------------------------------------------
-- A new FCP rate's empty key is filled by the database; a classification's own rows go with it.
do $$
begin
    perform pg_temp.classificacao(1, '2203.00.00');
    insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal_fcp, id_classificacao_fiscal, uf, aliquota_fcp)
    values (null, 1, 'SP', 2);
    insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (1, 'RJ', 4);
    perform pg_temp.confere('FCP keys given',
        (select count(distinct id_classificacao_fiscal_fcp)::text from kelba_fis.classificacao_fiscal_fcp), '2');
    insert into kelba_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente,
                                                        codigo_situacao_pis_cofins)
    values (nextval('kelba_fis.sq_cf_cliente'), 1, 1, '01');
    delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 1;
    perform pg_temp.confere('dependent rows left behind',
        (select (select count(*) from kelba_fis.classificacao_fiscal_fcp)
              + (select count(*) from kelba_fis.classificacao_fiscal_cliente))::text, '0');
end
$$;

-- Errors provoked for real, handed over in Oracle's form, read as the error window shows them.
do $$
declare
    v record;
    v_bruto text;
begin
    perform pg_temp.classificacao(1, '0101.21.00');
    insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao)
    values (50, 1, 5101);
    insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('1', 'Parafuso', 1);
    for v in select * from (values
        ('unique key of two columns',
         'insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, '
         'codigo_natureza_operacao) values (51, 1, 5101)',
         'Já existe um registro de IPI por CFOP com os mesmos valores de Classificação Fiscal, CFOP. Verifique os dados informados.'),
        ('unique key of one column',
         'insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm) values (2, 10, ''1'')',
         'Já existe um registro de Classificação Fiscal com o mesmo valor de Classificação. Verifique os dados informados.'),
        ('missing parent',
         'insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (1, ''XX'', 2)',
         'Um código informado não existe no cadastro relacionado. Verifique os códigos informados.'),
        ('row in use',
         'delete from kelba_mat.natureza_operacao where codigo_natureza_operacao = 5101',
         'Este registro não pode ser excluído porque está sendo usado no cadastro de IPI por CFOP.'),
        ('classification in use by a material',
         'delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 1',
         'Este registro não pode ser excluído porque está sendo usado no cadastro de Material.'),
        ('not null',
         'insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao) values (7, 7)',
         'O campo NCM de Classificação Fiscal é obrigatório. Por favor, informe-o.'),
        ('check',
         'insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (1, ''SP'', 0)',
         'A alíquota de FCP não pode ser zero.')
    ) as c(o_que, comando, mostrado)
    loop
        v_bruto := pg_temp.erro_oracle(v.comando);
        perform pg_temp.confere(v.o_que || ' (' || coalesce(v_bruto, 'no error') || ')',
                                kelba.pkg_erro__mensagem_erro(v_bruto), v.mostrado);
    end loop;
    delete from kelba_mat.material;
    delete from kelba_fis.classificacao_fiscal;
end
$$;

-- The host's rules, the forms no statement here provokes, and the rest.
do $$
declare
    v record;
begin
    for v in select * from (values
        (E'ORA-20001: Classificação bloqueada para alteração.\nORA-06512: at line 1', 'Classificação bloqueada para alteração.'),
        ('ORA-00001: unique constraint (KELBA_FIS.UK_SEM_INDICE) violated', 'Já existe um registro com os dados informados.'),
        ('ORA-02292: integrity constraint (KELBA_FIS.OUTRA) violated - child record found',
         'Este registro não pode ser excluído porque está sendo usado em outro cadastro.'),
        ('ORA-02290: check constraint (KELBA_FIS.CK_NOVA_REGRA) violated',
         'Um valor informado não é aceito pela regra "KELBA_FIS.CK_NOVA_REGRA" do banco de dados. Verifique os dados informados.'),
        ('ORA-00054: resource busy and acquire with NOWAIT specified',
         'Os dados estão sendo gravados por outro usuário. Aguarde alguns instantes e tente novamente.'),
        ('ORA-00060: deadlock detected while waiting for resource',
         'Outro usuário gravava os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.'),
        ('ORA-03113: end-of-file on communication channel',
         'A conexão com o banco de dados foi perdida. Verifique a rede e entre novamente no sistema.'),
        (E'relation "kelba_fis.tabela_nova" does not exist\nmore detail',
         'Não foi possível concluir a operação. Erro do banco de dados: relation "kelba_fis.tabela_nova" does not exist'),
        ('', 'Ocorreu um erro inesperado no banco de dados.'),
        (null, 'Ocorreu um erro inesperado no banco de dados.')
    ) as c(bruto, mostrado)
    loop
        perform pg_temp.confere('message for ' || coalesce(v.bruto, '<null>'), kelba.pkg_erro__mensagem_erro(v.bruto), v.mostrado);
    end loop;
end
$$;

-- --- session services ------------------------------------------------------------------------------
do $$
begin
    perform pg_temp.confere('company before any', kelba.pkg_kelba__get_empresa()::text, null);
    perform kelba.pkg_kelba__set_empresa(2.7);
    perform pg_temp.confere('company', kelba.pkg_kelba__get_empresa()::text, '2');
    -- Another desktop keeps its own company.
    perform pg_temp.abre_sessao('outra');
    perform pg_temp.valor_em('outra', 'select kelba.pkg_kelba__set_empresa(1)');
    perform pg_temp.confere('company of the other desktop',
                            pg_temp.valor_em('outra', 'select kelba.pkg_kelba__get_empresa()::text'), '1');
    perform pg_temp.confere('company after the other desktop set its own', kelba.pkg_kelba__get_empresa()::text, '2');
    perform public.dblink_disconnect('outra');
    perform kelba.pkg_kelba__set_empresa(null);
    perform pg_temp.confere('company cleared', kelba.pkg_kelba__get_empresa()::text, null);

    perform kelba.pkg_kelba__set_usuario('   ');
    perform pg_temp.confere('blank user', kelba.pkg_kelba__get_usuario(), null);
    perform kelba.pkg_kelba__set_usuario(' consulta ');
    perform pg_temp.confere('user', kelba.pkg_kelba__get_usuario(), 'consulta');

    perform kelba.set_nls_parameters();
    perform pg_temp.confere('date format', current_setting('nls.date_format'), 'DD/MM/YYYY');
    perform kelba.pkg_rpl__enable_replication_mode();
    perform pg_temp.confere('replication on', current_setting('kelba.replicacao'), '1');
    perform kelba.pkg_rpl__disable_replication_mode();
    perform pg_temp.confere('replication off', current_setting('kelba.replicacao'), '0');
end
$$;

-- Permissions follow user and screen, compare without case, and default to allowed.
do $$
declare
    v record;
    c_flags constant text := 'select coalesce(kelba.pkg_kelba__get_no_insert(), 0)::text '
                             '|| coalesce(kelba.pkg_kelba__get_no_update(), 0) || coalesce(kelba.pkg_kelba__get_no_delete(), 0)';
    v_flags text;
begin
    insert into kelba.permissao (usuario, tela, no_update, no_delete) values ('CONSULTA', 'F_CLASSIFICACAO_FISCAL', 1, 0);
    perform kelba.pkg_kelba__set_usuario(null);
    perform kelba.pkg_kelba__set_tela(null);
    perform pg_temp.confere('no user, no screen', kelba.pkg_kelba__get_no_update()::text, null);
    for v in select * from (values
        ('consulta', 'f_classificacao_fiscal', '010'),
        ('consulta', 'F_OUTRA_TELA', '000'),
        ('GERENTE', 'F_CLASSIFICACAO_FISCAL', '000')
    ) as c(usuario, tela, esperado)
    loop
        perform kelba.pkg_kelba__set_usuario(v.usuario);
        perform kelba.pkg_kelba__set_tela(v.tela);
        execute c_flags into v_flags;
        perform pg_temp.confere(v.usuario || ' on ' || v.tela, v_flags, v.esperado);
    end loop;
    perform kelba.pkg_kelba__set_usuario('CONSULTA');
    perform kelba.pkg_kelba__set_tela('F_CLASSIFICACAO_FISCAL');
    perform pg_temp.confere('a column never set', kelba.pkg_kelba__get_no_insert()::text, null);
end
$$;

do $$
declare
    v record;
begin
    for v in select * from (values ('0101.21.00', '01012100'), (' 17.001.00 ', '1700100'), ('abc', null), (null, null))
        as c(texto, esperado)
    loop
        perform pg_temp.confere('so_numero(' || coalesce(v.texto, 'null') || ')', kelba.so_numero(v.texto), v.esperado);
    end loop;
end
$$;

-- --- the role KELBA_USER --------------------------------------------------------------------------
do $$
declare
    v_hash text;
    v_senha text;
begin
    perform pg_temp.confere('role without a password yet',
        pg_temp.erro('select kelba.set_role(''KELBA_USER'', ''QUALQUER1'')'),
        'P0001 ORA-01979: missing or invalid password for role ''KELBA_USER''');
    perform pg_temp.confere('unknown role', pg_temp.erro('select kelba.set_role(''outro_papel'', ''QUALQUER1'')'),
                            'P0001 ORA-01919: role ''OUTRO_PAPEL'' does not exist');
    perform pg_temp.confere('password of an unknown role',
        pg_temp.erro('select kelba.set_role_password(''outro_papel'', ''S3GRED0'')'),
        'P0001 ORA-01919: role ''OUTRO_PAPEL'' does not exist');
    perform pg_temp.confere('roles', (select count(*)::text from kelba.role_password), '1');

    foreach v_senha in array array['', 'aspas"no meio', E'duas\nlinhas', E'fim\r'] loop
        perform pg_temp.confere('refused password ' || v_senha,
            left(pg_temp.erro(format('select kelba.set_role_password(''KELBA_USER'', %L)', v_senha)), 15),
            'P0001 ORA-00988');
    end loop;

    perform kelba.set_role_password('kelba_user', ' com espaços ');
    select hash into v_hash from kelba.role_password where role = 'KELBA_USER';
    perform pg_temp.confere('a bcrypt hash alone is kept', left(v_hash, 7) || (strpos(v_hash, 'espa') > 0)::text, '$2a$12$false');
    perform pg_temp.confere('no separate salt', (select salt from kelba.role_password where role = 'KELBA_USER'), null);
    perform kelba.set_role_password('KELBA_USER', ' com espaços ');
    perform pg_temp.confere('a new salt each time',
        ((select hash from kelba.role_password where role = 'KELBA_USER') <> v_hash)::text, 'true');

    perform pg_temp.confere('password taken exactly as given',
        pg_temp.erro('select kelba.set_role(''KELBA_USER'', ''com espaços'')'),
        'P0001 ORA-01979: missing or invalid password for role ''KELBA_USER''');
    perform pg_temp.confere('no role taken by a wrong password', (current_user = session_user)::text, 'true');
end
$$;

select kelba.set_role(' kelba_user', ' com espaços ');
do $$
begin
    perform pg_temp.confere('role taken', current_user || '/' || current_setting('kelba.role'), 'kelba_user/KELBA_USER');
    perform pg_temp.confere('the hashes are out of the role''s reach',
                            left(pg_temp.erro('select hash from kelba.role_password'), 5), '42501');
    perform pg_temp.confere('the role may take itself again', pg_temp.erro('select kelba.set_role(''KELBA_USER'', '' com espaços '')'), null);
    perform pg_temp.confere('the role reads and writes the host''s tables',
        pg_temp.erro('select kelba_fis.pkg_classificacao_fiscal__incluir_ncm(''x'', 0, 900, ''22030000'', null, 0, '
                     'null, null, null, null, null)'), null);
    delete from kelba_fis.classificacao_fiscal;
end
$$;

-- --- kelba.kelba_session: each desktop sees only its own rows --------------------------------------
do $$
declare
    v_pid_encerrada int;
begin
    insert into kelba.kelba_session (name, c_value) values ('*BDE*USER NAME', 'PRIMEIRA');
    perform pg_temp.confere('own rows', (select string_agg(c_value, ',') from kelba.kelba_session), 'PRIMEIRA');
    perform pg_temp.confere('a row for another session is refused',
        left(pg_temp.erro('insert into kelba.kelba_session (name, sessao) values (''x'', ''1:outra'')'), 5), '42501');

    perform pg_temp.abre_sessao('viva');
    perform pg_temp.valor_em('viva', 'select kelba.set_role(''KELBA_USER'', '' com espaços '')');
    perform pg_temp.confere('rows another desktop sees',
                            pg_temp.valor_em('viva', 'select count(*)::text from kelba.kelba_session'), '0');
    perform public.dblink_exec('viva', 'insert into kelba.kelba_session (name, c_value) values (''*BDE*USER NAME'', ''VIVA'')');
    perform public.dblink_exec('viva', 'delete from kelba.kelba_session');
    perform public.dblink_exec('viva', 'insert into kelba.kelba_session (name, c_value) values (''*BDE*USER NAME'', ''VIVA'')');
    perform pg_temp.confere('own rows after another desktop wrote and deleted',
                            (select string_agg(c_value, ',') from kelba.kelba_session), 'PRIMEIRA');

    -- A desktop that ends leaves its rows; the next one to write removes them, not a live one's.
    perform pg_temp.abre_sessao('encerrada');
    perform pg_temp.valor_em('encerrada', 'select kelba.set_role(''KELBA_USER'', '' com espaços '')');
    perform public.dblink_exec('encerrada', 'insert into kelba.kelba_session (name, c_value) values (''x'', ''ENCERRADA'')');
    v_pid_encerrada := pg_temp.valor_em('encerrada', 'select pg_backend_pid()::text')::int;
    perform public.dblink_disconnect('encerrada');
    for i in 1 .. 100 loop
        perform pg_stat_clear_snapshot();
        exit when not exists (select 1 from pg_stat_activity where pid = v_pid_encerrada);
        perform pg_sleep(0.05);
    end loop;
    insert into kelba.kelba_session (name, c_value) values ('*BDE*PASSWORD', 'SEGUNDA');
    perform public.dblink_disconnect('viva');
end
$$;
reset role;
select pg_temp.confere('rows kept after a session ended',
                       (select string_agg(c_value, ',' order by c_value) from kelba.kelba_session), 'PRIMEIRA,SEGUNDA,VIVA');
delete from kelba.kelba_session;

-- --- kelba.kelba_session: the id is the server's, whatever a client sets ---------------------------
-- A row left by an older build with an id that names no process (only an administrator, or a
-- client of that build, could write one) must not stop the other desktops' writes.
insert into kelba.kelba_session (name, c_value, sessao) values ('x', 'ILEGIVEL', 'x:veneno'), ('y', 'ILEGIVEL', '99999999999:1');
select kelba.set_role('KELBA_USER', ' com espaços ');
do $$
declare
    v_id text;
    v_encerrada text;
    v_pid_encerrada int;
    v record;
begin
    -- Ids a client may try to give its rows: none is taken.
    for v in select * from (values ('x:veneno'), ('1:2'), (''), ('12:34:56'), ('99999999999:1')) as c(levada) loop
        perform set_config('kelba.sessao', v.levada, false);
        perform pg_temp.confere(format('a desktop''s write after it set the id %L', v.levada),
            pg_temp.erro('insert into kelba.kelba_session (name, c_value) values (''*BDE*LANGUAGE'', ''1'')'), null);
        select sessao into v_id from kelba.kelba_session;
        perform pg_temp.confere(format('id of a row written after %L was set', v.levada),
            (split_part(v_id, ':', 1) = pg_backend_pid()::text and v_id ~ '^[0-9]+:[0-9]+$')::text, 'true');
        delete from kelba.kelba_session;
    end loop;
    -- A reader of the same desktop (another connection of the same login) carries the desktop's id
    -- and sees its rows; an id it names of an ended session shows nothing.
    perform pg_temp.abre_sessao('desktop');
    perform pg_temp.valor_em('desktop', 'select kelba.set_role(''KELBA_USER'', '' com espaços '')');
    perform public.dblink_exec('desktop', 'insert into kelba.kelba_session (name, c_value) values (''*BDE*LANGUAGE'', ''3'')');
    v_id := pg_temp.valor_em('desktop', 'select current_setting(''kelba.sessao'')');
    perform pg_temp.abre_sessao('leitor');
    perform pg_temp.valor_em('leitor', 'select kelba.set_role(''KELBA_USER'', '' com espaços '')');
    perform pg_temp.confere('rows a reader sees with the desktop''s id',
        pg_temp.valor_em('leitor', format('select set_config(''kelba.sessao'', %L, false) || '' '' || '
                                          '(select string_agg(c_value, '','') from kelba.kelba_session)', v_id)),
        v_id || ' 3');

    perform pg_temp.abre_sessao('encerrada');
    v_encerrada := pg_temp.valor_em('encerrada', 'select kelba.kelba_session_id()');
    v_pid_encerrada := split_part(v_encerrada, ':', 1)::int;
    perform public.dblink_disconnect('encerrada');
    for i in 1 .. 100 loop
        perform pg_stat_clear_snapshot();
        exit when not exists (select 1 from pg_stat_activity where pid = v_pid_encerrada);
        perform pg_sleep(0.05);
    end loop;
    perform pg_temp.confere('rows a reader sees with an ended session''s id',
        pg_temp.valor_em('leitor', format('select set_config(''kelba.sessao'', %L, false) || '' '' || '
                                          '(select count(*) from kelba.kelba_session)', v_encerrada)),
        v_encerrada || ' 0');
    perform public.dblink_disconnect('leitor');
    perform public.dblink_disconnect('desktop');
end
$$;
reset role;
select pg_temp.confere('rows whose id names no process stay, the others'' writes go on',
                       (select string_agg(c_value, ',' order by c_value) from kelba.kelba_session), '3,ILEGIVEL,ILEGIVEL');
delete from kelba.kelba_session;

-- --- ppl_cest_divergente ---------------------------------------------------------------------------
-- CEST 1 for exactly 2203.00.00 (stored with dots); CEST 2 for every NCM starting 2202; CEST 3 for
-- every NCM starting 22 (a shorter prefix); CEST 4 for exactly 3917.10.00.
insert into kelba_fis.cest (id_cest, codigo_cest, descricao) values
    (1, '03.021.00', 'Cerveja'), (2, '03.007.00', 'Refrigerante'), (3, '03.999.00', 'Bebidas, outras'), (4, '01.002.00', 'Tubos');
insert into kelba_fis.cest_ncm_permitido (id_cest, codigo_ncm, ncm_iniciado_por) values
    (1, '2203.00.00', 0), (2, '2202', 1), (3, '22', 1), (4, '39171000', null);
select pg_temp.classificacao(1, '22030000', '0302100');     -- fits exactly, CEST typed without dots
select pg_temp.classificacao(2, '2202.10.00', '03.007.00'); -- fits by prefix, NCM with dots
select pg_temp.classificacao(3, '2203.00.00', '01.002.00'); -- wrong: exact suggestion
select pg_temp.classificacao(4, '22021000', '03.021.00');   -- wrong: longest prefix wins (2202 over 22)
select pg_temp.classificacao(5, '2204.10.00', '0100200');   -- wrong: only the short prefix fits
select pg_temp.classificacao(6, '0101.21.00', '03.021.00'); -- wrong, and nothing to suggest
select pg_temp.classificacao(7, '3917.10.00', '1234567');   -- a CEST the table does not have
select pg_temp.classificacao(8, '2202.99.00');              -- no CEST at all, one could be suggested
select pg_temp.classificacao(9, '3917.10.00', '01.002.00'); -- fits: an exact code whose flag is null
select pg_temp.classificacao(10, '0101.29.00');             -- no CEST, none to suggest

-- "id:current>suggested|atualiza" per row, in the function's order.
create function pg_temp.divergentes(p_ncm text, p_todos numeric) returns text language sql as $$
    select coalesce(string_agg(format('%s:%s>%s|%s', d.id_classificacao_fiscal, d.codigo_cest_atual,
                                      d.codigo_cest_sugerido, d.atualiza), ' '), '')
      from kelba_fis.pkg_cest_ncm_permitido__ppl_cest_divergente(p_ncm, p_todos) d
$$;
do $$
declare
    v record;
begin
    for v in select * from (values
        ('0', 0, '3:01.002.00>03.021.00|0 4:03.021.00>03.007.00|0 5:0100200>03.999.00|0 6:03.021.00>|0 7:1234567>01.002.00|0'),
        ('0', 1, '3:01.002.00>03.021.00|0 4:03.021.00>03.007.00|0 5:0100200>03.999.00|0 6:03.021.00>|0 7:1234567>01.002.00|0 '
                 '8:>03.007.00|0'),
        (null, 0, '3:01.002.00>03.021.00|0 4:03.021.00>03.007.00|0 5:0100200>03.999.00|0 6:03.021.00>|0 7:1234567>01.002.00|0'),
        ('2203.00.00', 0, '3:01.002.00>03.021.00|0'),
        ('22030000', 0, '3:01.002.00>03.021.00|0'),
        ('9999.99.99', 0, '')
    ) as c(ncm, todos, esperado)
    loop
        perform pg_temp.confere(format('divergent CESTs (%s, %s)', v.ncm, v.todos), pg_temp.divergentes(v.ncm, v.todos), v.esperado);
    end loop;
    update kelba_fis.classificacao_fiscal set codigo_cest = '03.021.00' where id_classificacao_fiscal = 3;
    perform pg_temp.confere('a corrected row drops out', pg_temp.divergentes('2203.00.00', 0), '');
    perform pg_temp.confere('result columns',
        (select string_agg(a, ',') from unnest((select proargnames from pg_proc
          where oid = 'kelba_fis.pkg_cest_ncm_permitido__ppl_cest_divergente'::regproc)) a),
        'p_codigo_ncm,p_listar_todos,id_classificacao_fiscal,codigo_classificacao,codigo_ncm,descricao,codigo_cest_atual,'
        'codigo_cest_sugerido,atualiza');
end
$$;
delete from kelba_fis.classificacao_fiscal;

-- --- incluir_ncm and atualiza_ncm ------------------------------------------------------------------
-- The classification's columns the procedures set, "|"-separated; "-" for a null date.
create function pg_temp.linha(p_codigo numeric) returns text language sql as $$
    select concat_ws('|', codigo_classificacao, codigo_ncm, descricao, coalesce(to_char(inicio_vigencia, 'DD/MM/YYYY'), '-'),
                     coalesce(to_char(fim_vigencia, 'DD/MM/YYYY'), '-'), codigo_situacao_pc_fisica, aliquota_pis_fisica,
                     aliquota_cofins_fisica, forma_calculo_difal, codigo_tipo_tributacao)
      from kelba_fis.classificacao_fiscal where codigo_classificacao = p_codigo
$$;
do $$
declare
    c_zero constant timestamp := '1899-12-30 00:00:00';
begin
    perform setval('kelba_fis.sq_classificacao_fiscal', 1, false);
    perform kelba_fis.pkg_classificacao_fiscal__incluir_ncm('Cerveja de malte', 0, 501, '22030000', '2203.00.00', 1,
                                                           '2022-04-01', c_zero, '01', 1.65, 7.6);
    perform kelba_fis.pkg_classificacao_fiscal__incluir_ncm('Cerveja de malte', 0, 502, '22021000', '2202.10.00', 0,
                                                           '2022-04-01', '2026-06-30', '1', 1.65, 7.6);
    perform pg_temp.confere('included formatted', pg_temp.linha(501), '501|2203.00.00|Cerveja de malte|01/04/2022|-|01|1.65|7.6|U|1');
    perform pg_temp.confere('included as digits, situation code given as a number',
                            pg_temp.linha(502), '502|22021000|Cerveja de malte|01/04/2022|30/06/2026|01|1.65|7.6|U|1');
    perform pg_temp.confere('keys from the classification sequence',
        (select string_agg(id_classificacao_fiscal::text, ',' order by id_classificacao_fiscal) from kelba_fis.classificacao_fiscal), '1,2');

    -- Where keys equal codes the key is the code; with no formatted code given it is made from the digits.
    perform kelba_fis.pkg_classificacao_fiscal__incluir_ncm('Cerveja de malte', 1, 999, '22030000', null, 1,
                                                           '2022-04-01', c_zero, '01', 1.65, 7.6);
    perform pg_temp.confere('same code', (select codigo_classificacao || '/' || codigo_ncm from kelba_fis.classificacao_fiscal
                                           where id_classificacao_fiscal = 3), '3/2203.00.00');
    -- No code proposed: the next after the highest.
    perform kelba_fis.pkg_classificacao_fiscal__incluir_ncm('Cerveja de malte', 0, null, '22', null, 0, null, null, null, null, null);
    perform pg_temp.confere('next free code', (select codigo_classificacao || '/' || codigo_ncm from kelba_fis.classificacao_fiscal
                                                where id_classificacao_fiscal = 4), '503/22');

    perform pg_temp.confere('an NCM neither eight nor two digits long',
        kelba.pkg_erro__mensagem_erro(pg_temp.erro('select kelba_fis.pkg_classificacao_fiscal__incluir_ncm(''x'', 0, 1, '
                                                   '''2203000'', null, 0, null, null, null, null, null)')),
        'Código NCM inválido para inclusão: "2203000".');

    perform kelba_fis.pkg_classificacao_fiscal__atualiza_ncm(1, '2023-01-01', '2025-12-31');
    perform pg_temp.confere('validity updated', split_part(pg_temp.linha(501), '|', 4) || '|' || split_part(pg_temp.linha(501), '|', 5),
                            '01/01/2023|31/12/2025');
    perform kelba_fis.pkg_classificacao_fiscal__atualiza_ncm(1, '2023-01-01', c_zero);
    perform pg_temp.confere('zero date cleared', split_part(pg_temp.linha(501), '|', 5), '-');
    perform pg_temp.confere('unknown classification',
        kelba.pkg_erro__mensagem_erro(pg_temp.erro('select kelba_fis.pkg_classificacao_fiscal__atualiza_ncm(8, null, null)')),
        'Classificação Fiscal 8 não encontrada.');
end
$$;
delete from kelba_fis.classificacao_fiscal;

-- --- the online accounting check -------------------------------------------------------------------
-- Along the path the error window takes, on a desktop of its own: the save fails with CTB_ONLINE and
-- its transaction rolls back, grava records, zera forgets.
select pg_temp.classificacao(1, '2203.00.00');
do $$
declare
    c_salva constant text := 'update kelba_fis.classificacao_fiscal set aliquota_ipi = %s where id_classificacao_fiscal = 1';
    v_erro text;
begin
    perform pg_temp.abre_sessao('desktop');
    perform pg_temp.valor_em('desktop', 'select kelba.pkg_kelba__set_empresa(3)');
    perform public.dblink_exec('desktop', format(c_salva, 10));
    begin
        perform public.dblink_exec('desktop', 'begin');
        perform public.dblink_exec('desktop', format(c_salva, 99));
    exception when others then
        v_erro := sqlerrm;
    end;
    perform public.dblink_exec('desktop', 'rollback');
    perform pg_temp.confere('refused save', substring(v_erro from 'ORA-20999: CTB_ONLINE[^.]*'),
                            'ORA-20999: CTB_ONLINE - Inconsistência na contabilização on-line da Classificação Fiscal 10');
    perform pg_temp.confere('the refused save changed nothing',
        (select aliquota_ipi::text from kelba_fis.classificacao_fiscal), '10');
    perform pg_temp.confere('nothing written before grava',
        (select count(*)::text from kelba_fis.inconsistencia_contabilizacao), '0');
    -- Another desktop has nothing to record.
    perform kelba_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
    perform pg_temp.confere('recorded by another desktop', (select count(*)::text from kelba_fis.inconsistencia_contabilizacao), '0');

    perform pg_temp.valor_em('desktop', 'select kelba_fis.pkg_inconsistencia_contabil__grava_inconsistencia()');
    perform pg_temp.confere('recorded',
        (select string_agg(concat_ws('|', codigo_empresa, chave, especie, documento, data is not null,
                                     strpos(descricao_erro, 'alíquota de 99% no plano de contas da empresa 3') > 0), ',')
           from kelba_fis.inconsistencia_contabilizacao),
        '3|1|CF|10|t|t');
    perform pg_temp.valor_em('desktop', 'select kelba_fis.pkg_inconsistencia_contabil__grava_inconsistencia()');
    perform pg_temp.confere('a second grava records nothing new',
        (select count(*)::text from kelba_fis.inconsistencia_contabilizacao), '1');
    delete from kelba_fis.inconsistencia_contabilizacao;

    -- zera forgets what was not recorded; a new classification is checked too.
    perform pg_temp.confere('refused again', left(pg_temp.erro_oracle(format(c_salva, 99)), 21), 'ORA-20999: CTB_ONLINE');
    perform kelba_fis.pkg_inconsistencia_contabil__zera_inconsistencia();
    perform kelba_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
    perform pg_temp.confere('recorded after zera', (select count(*)::text from kelba_fis.inconsistencia_contabilizacao), '0');
    perform pg_temp.confere('new classification refused',
        left(pg_temp.erro_oracle('insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, '
                                 'codigo_ncm, aliquota_ipi) values (2, 20, ''22030000'', 99)'), 21),
        'ORA-20999: CTB_ONLINE');
    perform kelba_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
    perform pg_temp.confere('a refused new classification recorded',
        (select string_agg(chave || '|' || documento, ',') from kelba_fis.inconsistencia_contabilizacao), '2|20');
    perform public.dblink_disconnect('desktop');
end
$$;

\echo host database contracts on PostgreSQL: all passed
