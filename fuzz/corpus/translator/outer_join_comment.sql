select c.codigo_ncm from kelba_fis.classificacao_fiscal c, kelba_fis.cest x
where c.codigo_cest = x.codigo_cest(+) -- outer
and c.codigo_ncm like '0101%'