-- kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente(p_codigo_ncm, p_listar_todos): the
-- classifications whose CEST their NCM does not permit, each with a CEST it does permit.
--
-- p_codigo_ncm   '0' (or empty) for every classification, else only those with this NCM (digits
--                compared, dots ignored).
-- p_listar_todos 0: only classifications with a CEST that does not fit (including a CEST missing from
--                the CEST table); 1: also classifications without a CEST whose NCM has one to suggest.
-- The suggestion is a CEST permitted for exactly this NCM, else for the longest NCM prefix of at least
-- two digits ("iniciado por"); among equals, the lowest code. "atualiza" starts at 0: nothing is
-- applied unless the user marks it.
create function kelba_fis.pkg_cest_ncm_permitido__ppl_cest_divergente(p_codigo_ncm text, p_listar_todos numeric)
    returns table (id_classificacao_fiscal numeric, codigo_classificacao numeric, codigo_ncm varchar,
                   descricao text, codigo_cest_atual varchar, codigo_cest_sugerido varchar, atualiza numeric)
    language sql stable as $$
    with filtro as (
        select kelba.so_numero(p_codigo_ncm) as ncm
    ), classificacao as (
        select c.id_classificacao_fiscal, c.codigo_classificacao, c.codigo_ncm, c.descricao, c.codigo_cest,
               kelba.so_numero(c.codigo_ncm) as ncm, kelba.so_numero(c.codigo_cest) as cest
          from kelba_fis.classificacao_fiscal c, filtro f
         where f.ncm is null or f.ncm = '0' or kelba.so_numero(c.codigo_ncm) = f.ncm
    ), permitido as materialized (
        select k.codigo_cest, kelba.so_numero(k.codigo_cest) as cest,
               kelba.so_numero(p.codigo_ncm) as ncm, coalesce(p.ncm_iniciado_por, 0) = 1 as prefixo
          from kelba_fis.cest_ncm_permitido p
          join kelba_fis.cest k on k.id_cest = p.id_cest
         where kelba.so_numero(p.codigo_ncm) is not null
    ), candidato as (
        select c.id_classificacao_fiscal, p.codigo_cest, p.cest, true as exato, length(p.ncm) as tamanho
          from classificacao c
          join permitido p on not p.prefixo and p.ncm = c.ncm
        union all
        select c.id_classificacao_fiscal, p.codigo_cest, p.cest, false, length(p.ncm)
          from classificacao c
         cross join lateral generate_series(2, length(c.ncm)) as n(tamanho)
          join permitido p on p.prefixo and p.ncm = left(c.ncm, n.tamanho)
    ), sugestao as (
        select distinct on (id_classificacao_fiscal) id_classificacao_fiscal, codigo_cest
          from candidato
         order by id_classificacao_fiscal, exato desc, tamanho desc, cest collate "C"
    ), permitida as (
        select distinct c.id_classificacao_fiscal
          from classificacao c
          join permitido p on p.cest = c.cest
         where case when p.prefixo then starts_with(c.ncm, p.ncm) else c.ncm = p.ncm end
    )
    select c.id_classificacao_fiscal, c.codigo_classificacao, c.codigo_ncm, c.descricao, c.codigo_cest,
           s.codigo_cest, 0::numeric
      from classificacao c
      left join sugestao s on s.id_classificacao_fiscal = c.id_classificacao_fiscal
     where case when c.cest is null then coalesce(p_listar_todos, 0) = 1 and s.codigo_cest is not null
                else not exists (select 1 from permitida p where p.id_classificacao_fiscal = c.id_classificacao_fiscal)
           end
     order by c.codigo_classificacao, c.id_classificacao_fiscal
$$;

-- kelba_fis.pkg_classificacao_fiscal: the procedures the NCM update screen applies its rows with. The
-- screens send an empty date as 30/12/1899; both procedures store it as null.
create function kelba_fis.pkg_classificacao_fiscal__data(p_data timestamp) returns timestamp(0)
    language sql immutable as $$
    select case when p_data::date > date '1899-12-30' then date_trunc('second', p_data) end
$$;

-- Adds a classification for an NCM code: key from the classification sequence; code equal to the key
-- when the installation keeps them equal (p_igual_codigo 1), else the proposed code, else the next
-- free one; NCM stored formatted when p_formatar is 1, else as digits; the PIS/COFINS data for
-- natural persons from the web service; the defaults of a new classification for everything else.
create function kelba_fis.pkg_classificacao_fiscal__incluir_ncm(
    p_desc_ncm text, p_igual_codigo numeric, p_codigo_classificacao numeric, p_ncm text,
    p_ncm_formatado text, p_formatar numeric, p_inicio_vigencia timestamp, p_fim_vigencia timestamp,
    p_cst_pis text, p_aliquota_pis numeric, p_aliquota_cofins numeric) returns void language plpgsql as $$
declare
    v_digitos text := coalesce(kelba.so_numero(p_ncm), '');
    v_ncm text := v_digitos;
    v_cst text := nullif(trim(p_cst_pis), '');
    v_id numeric;
    v_codigo numeric;
begin
    if length(v_digitos) not in (8, 2) then
        raise exception 'ORA-20010: Código NCM inválido para inclusão: "%".', coalesce(p_ncm, '');
    end if;
    if p_formatar = 1 then
        v_ncm := case
            when kelba.so_numero(trim(p_ncm_formatado)) = v_digitos then trim(p_ncm_formatado)
            when length(v_digitos) = 8 then
                format('%s.%s.%s', left(v_digitos, 4), substring(v_digitos from 5 for 2), right(v_digitos, 2))
            else v_digitos
        end;
    end if;
    -- Situation codes are two digits; a caller that moved one as a number lost the leading zero.
    if length(v_cst) = 1 then
        v_cst := '0' || v_cst;
    end if;

    v_id := nextval('kelba_fis.sq_classificacao_fiscal');
    v_codigo := case when p_igual_codigo = 1 then v_id else p_codigo_classificacao end;
    if v_codigo is null then
        select coalesce(max(codigo_classificacao), 0) + 1 into v_codigo from kelba_fis.classificacao_fiscal;
    end if;

    insert into kelba_fis.classificacao_fiscal (
        id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, codigo_tipo_tributacao, aliquota_ipi,
        isencao_pis_cofins, credito_presumido_pis_cofins, isencao_pis_cofins_fisica, credito_presumido_pc_fisica,
        codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, metodo_ajuste_pis_cofins_a,
        metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c, inicio_vigencia, fim_vigencia,
        possui_excecao_regra_difal, forma_calculo_difal)
    values (
        v_id, p_desc_ncm, v_codigo, v_ncm, 1, 0,
        0, 0, 0, 0,
        v_cst, p_aliquota_pis, p_aliquota_cofins, 0,
        0, 0, kelba_fis.pkg_classificacao_fiscal__data(p_inicio_vigencia),
        kelba_fis.pkg_classificacao_fiscal__data(p_fim_vigencia),
        0, 'U');
end
$$;

-- Sets a classification's validity dates.
create function kelba_fis.pkg_classificacao_fiscal__atualiza_ncm(
    p_id_classificacao_fiscal numeric, p_inicio_vigencia timestamp, p_fim_vigencia timestamp)
    returns void language plpgsql as $$
begin
    update kelba_fis.classificacao_fiscal
       set inicio_vigencia = kelba_fis.pkg_classificacao_fiscal__data(p_inicio_vigencia),
           fim_vigencia = kelba_fis.pkg_classificacao_fiscal__data(p_fim_vigencia)
     where id_classificacao_fiscal = p_id_classificacao_fiscal;
    if not found then
        raise exception 'ORA-20011: Classificação Fiscal % não encontrada.',
            coalesce(round(p_id_classificacao_fiscal)::text, '');
    end if;
end
$$;

insert into kelba.schema_version (version, applied_at) values (5, localtimestamp);
