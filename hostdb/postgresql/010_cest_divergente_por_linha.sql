-- ppl_cest_divergente reads the classifications once, in their order, and decides each one as it
-- passes: the suggestion and the permission are looked up per row through indexes on the digits of
-- the codes, so that the function holds the row it is on instead of the whole table (a list of a
-- million classifications opens with its first page).
create index ix_cest_digitos on kelba_fis.cest (kelba.so_numero(codigo_cest));
create index ix_cest_ncm_permitido_digitos on kelba_fis.cest_ncm_permitido (kelba.so_numero(codigo_ncm));

create or replace function kelba_fis.pkg_cest_ncm_permitido__ppl_cest_divergente(p_codigo_ncm text, p_listar_todos numeric)
    returns table (id_classificacao_fiscal numeric, codigo_classificacao numeric, codigo_ncm varchar,
                   descricao text, codigo_cest_atual varchar, codigo_cest_sugerido varchar, atualiza numeric)
    language sql stable as $$
    select c.id_classificacao_fiscal, c.codigo_classificacao, c.codigo_ncm, c.descricao, c.codigo_cest,
           s.codigo_cest, 0::numeric
      from kelba_fis.classificacao_fiscal c
     -- The digits of the row's codes, taken once (offset 0 keeps the planner from writing the
     -- expressions out again wherever they are used).
     cross join lateral (select kelba.so_numero(c.codigo_ncm) as ncm, kelba.so_numero(c.codigo_cest) as cest offset 0) d
      -- A CEST permitted for exactly this NCM, else for its longest prefix of at least two digits;
      -- among equals, the lowest code.
      left join lateral (
            select k.codigo_cest
              from kelba_fis.cest_ncm_permitido p
              join kelba_fis.cest k on k.id_cest = p.id_cest
             where kelba.so_numero(p.codigo_ncm) = any (array(select left(d.ncm, n) from generate_series(2, length(d.ncm)) n) || d.ncm)
               and (coalesce(p.ncm_iniciado_por, 0) = 1 or kelba.so_numero(p.codigo_ncm) = d.ncm)
             order by coalesce(p.ncm_iniciado_por, 0) = 1, length(kelba.so_numero(p.codigo_ncm)) desc,
                      kelba.so_numero(k.codigo_cest) collate "C"
             limit 1) s on true
     where (kelba.so_numero(p_codigo_ncm) is null or kelba.so_numero(p_codigo_ncm) = '0' or d.ncm = kelba.so_numero(p_codigo_ncm))
       and case when d.cest is null then coalesce(p_listar_todos, 0) = 1 and s.codigo_cest is not null
                else not exists (select 1
                                   from kelba_fis.cest k
                                   join kelba_fis.cest_ncm_permitido p on p.id_cest = k.id_cest
                                  where kelba.so_numero(k.codigo_cest) = d.cest
                                    and kelba.so_numero(p.codigo_ncm) is not null
                                    and case when coalesce(p.ncm_iniciado_por, 0) = 1 then starts_with(d.ncm, kelba.so_numero(p.codigo_ncm))
                                             else d.ncm = kelba.so_numero(p.codigo_ncm) end)
           end
     order by c.codigo_classificacao, c.id_classificacao_fiscal
$$;

insert into kelba.schema_version (version, applied_at) values (10, localtimestamp);
