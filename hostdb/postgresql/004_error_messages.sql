-- kelba.pkg_erro.mensagem_erro: the text the user reads for a raw database error. The engine hands
-- the server's errors over in Oracle's form ("ORA-02292: integrity constraint (schema.name) violated
-- - child record found"); the host's own rules raise "ORA-20nnn: <text for the user>".

create function kelba.pkg_erro__nome_tabela(p_tabela text) returns text language sql immutable as $$
    select case lower(p_tabela)
        when 'classificacao_fiscal' then 'Classificação Fiscal'
        when 'classificacao_fiscal_cfop' then 'IPI por CFOP'
        when 'classificacao_fis_sem_ipi' then 'Clientes com Suspensão de IPI'
        when 'classificacao_fiscal_pc' then 'PIS/COFINS por CFOP'
        when 'classificacao_fiscal_pc_fisica' then 'PIS/COFINS por CFOP (Pessoa Física)'
        when 'classificacao_fiscal_cliente' then 'PIS/COFINS por Cliente'
        when 'classificacao_fiscal_fcp' then 'FCP por Estado'
        when 'situacao_tributaria_ipi' then 'Situação Tributária do IPI'
        when 'situacao_tributaria_pis_cofins' then 'Situação Tributária do PIS/COFINS'
        when 'natureza_receita_pis_cofins' then 'Natureza de Receita'
        when 'observacao_pis_cofins' then 'Observação PIS/COFINS'
        when 'cest' then 'CEST'
        when 'cest_ncm_permitido' then 'NCM Permitido do CEST'
        when 'ncm_ws' then 'Tabela NCM'
        when 'empresa' then 'Empresa'
        when 'inconsistencia_contabilizacao' then 'Inconsistência Contábil'
        when 'cliente' then 'Cliente'
        when 'natureza_operacao' then 'Natureza de Operação (CFOP)'
        when 'estado' then 'Estado'
        when 'material' then 'Material'
        when 'produto' then 'Produto'
        when 'kelba_session' then 'Sessão'
        when 'config_kelba' then 'Configuração'
        when 'permissao' then 'Permissão'
        else lower(p_tabela)
    end
$$;

-- A column the user knows by name, else its words.
create function kelba.pkg_erro__nome_coluna(p_coluna text) returns text language sql immutable as $$
    select case lower(trim(p_coluna))
        when 'id_classificacao_fiscal' then 'Classificação Fiscal'
        when 'codigo_classificacao' then 'Classificação'
        when 'codigo_ncm' then 'NCM'
        when 'ncm' then 'NCM'
        when 'codigo_cest' then 'Código CEST'
        when 'codigo_natureza_operacao' then 'CFOP'
        when 'codigo_cliente' then 'Cliente'
        when 'uf' then 'Estado (UF)'
        when 'aliquota_fcp' then 'Alíquota FCP'
        when 'codigo_situacao_ipi' then 'Situação Tributária do IPI'
        when 'codigo_situacao_pis_cofins' then 'Situação Tributária do PIS/COFINS'
        when 'codigo_situacao_pc_fisica' then 'Situação Tributária do PIS/COFINS (Pessoa Física)'
        when 'codigo_natureza_receita' then 'Natureza de Receita'
        when 'descricao' then 'Descrição'
        when 'razao_social' then 'Razão Social'
        when 'codigo_empresa' then 'Empresa'
        else replace(lower(trim(p_coluna)), '_', ' ')
    end
$$;

-- The rule a check constraint stands for; an unknown one keeps its name so support can find it.
create function kelba.pkg_erro__texto_check(p_constraint text) returns text language sql immutable as $$
    select case lower(regexp_replace(trim(p_constraint), '^.*\.', ''))
        when 'ck_fcp_aliquota' then 'A alíquota de FCP não pode ser zero.'
        when 'ck_classificacao_tipo' then
            'O tipo de tributação do IPI deve ser 1 (Tributado), 2 (Isento) ou 3 (Outros).'
        when 'ck_classificacao_difal' then
            'A forma de cálculo do DIFAL deve ser U (Base Única) ou D (Base Dupla).'
        when 'ck_cliente_tipo_pessoa' then 'O tipo de pessoa deve ser F (Física) ou J (Jurídica).'
        when 'ck_natureza_operacao_operacao' then 'A operação deve ser E (Entrada) ou S (Saída).'
        else format('Um valor informado não é aceito pela regra "%s" do banco de dados. '
                    'Verifique os dados informados.', trim(p_constraint))
    end
$$;

-- A unique key or index named "schema.name": its table and columns, looked up in the catalog.
create function kelba.pkg_erro__texto_unique(p_schema text, p_nome text) returns text language sql stable as $$
    select coalesce(
        (select format('Já existe um registro de %s com %s %s. Verifique os dados informados.',
                       kelba.pkg_erro__nome_tabela(t.relname),
                       case when count(*) > 1 then 'os mesmos valores de' else 'o mesmo valor de' end,
                       string_agg(kelba.pkg_erro__nome_coluna(a.attname), ', ' order by k.posicao))
           from pg_catalog.pg_class i
           join pg_catalog.pg_namespace n on n.oid = i.relnamespace
           join pg_catalog.pg_index x on x.indexrelid = i.oid and x.indisunique
           join pg_catalog.pg_class t on t.oid = x.indrelid
           cross join lateral unnest(x.indkey::int2[]) with ordinality k(coluna, posicao)
           join pg_catalog.pg_attribute a on a.attrelid = t.oid and a.attnum = k.coluna
          where n.nspname = lower(p_schema) and i.relname = lower(p_nome)
          group by t.relname),
        'Já existe um registro com os dados informados.')
$$;

create function kelba.pkg_erro__mensagem_erro(p_mensagem text) returns text language plpgsql stable as $$
declare
    v_texto text := btrim(coalesce(p_mensagem, ''), E' \t\r\n');
    v_parte text[];
    v_linha text;
begin
    if v_texto = '' then
        return 'Ocorreu um erro inesperado no banco de dados.';
    end if;

    -- The host's own rules: the text after the code is written for the user.
    v_parte := regexp_match(v_texto, E'ORA-20\\d{3}:\\s*([^\n]*)');
    if v_parte is not null and btrim(v_parte[1], E' \t\r') <> '' then
        return btrim(v_parte[1], E' \t\r');
    end if;

    if v_texto like '%ORA-00001%' then
        v_parte := regexp_match(v_texto, E'ORA-00001:[^(\n]*\\(([^.()]+)\\.([^()]+)\\)');
        if v_parte is null then
            return 'Já existe um registro com os dados informados.';
        end if;
        return kelba.pkg_erro__texto_unique(v_parte[1], v_parte[2]);
    end if;

    -- The host names its foreign keys fk$<child table>$<column>.
    v_parte := regexp_match(v_texto, E'ORA-02292:.*\\([\\w#]+\\.FK\\$([\\w#]+)\\$', 'i');
    if v_parte is not null then
        return format('Este registro não pode ser excluído porque está sendo usado no cadastro de %s.',
                      kelba.pkg_erro__nome_tabela(v_parte[1]));
    end if;
    if v_texto like '%ORA-02292%' then
        return 'Este registro não pode ser excluído porque está sendo usado em outro cadastro.';
    end if;
    if v_texto like '%ORA-02291%' then
        return 'Um código informado não existe no cadastro relacionado. Verifique os códigos informados.';
    end if;

    -- (schema.table.column), names possibly quoted.
    v_parte := regexp_match(v_texto, E'ORA-01400:.*\\(([^)]*)\\)');
    if v_parte is not null then
        v_parte := string_to_array(replace(v_parte[1], '"', ''), '.');
        if cardinality(v_parte) >= 2 then
            return format('O campo %s de %s é obrigatório. Por favor, informe-o.',
                          kelba.pkg_erro__nome_coluna(v_parte[cardinality(v_parte)]),
                          kelba.pkg_erro__nome_tabela(v_parte[cardinality(v_parte) - 1]));
        end if;
        return format('O campo %s é obrigatório. Por favor, informe-o.', kelba.pkg_erro__nome_coluna(v_parte[1]));
    end if;

    v_parte := regexp_match(v_texto, E'ORA-02290:.*\\(([\\w.$#]+)\\)');
    if v_parte is not null then
        return kelba.pkg_erro__texto_check(v_parte[1]);
    end if;

    if v_texto like '%ORA-00054%' then
        return 'Os dados estão sendo gravados por outro usuário. Aguarde alguns instantes e tente novamente.';
    end if;
    if v_texto like '%ORA-00060%' then
        return 'Outro usuário gravava os mesmos dados ao mesmo tempo e a operação foi desfeita. '
               'Tente novamente.';
    end if;
    if v_texto like '%ORA-03113%' then
        return 'A conexão com o banco de dados foi perdida. Verifique a rede e entre novamente no sistema.';
    end if;

    v_linha := btrim(split_part(v_texto, E'\n', 1), E' \t\r');
    if length(v_linha) > 200 then
        v_linha := left(v_linha, 200) || '...';
    end if;
    return 'Não foi possível concluir a operação. Erro do banco de dados: ' || v_linha;
end
$$;

insert into kelba.schema_version (version, applied_at) values (4, localtimestamp);
