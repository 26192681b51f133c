select decode(c.cst, null, 'nulo', '01', 'um' || c.nome, 'outro') situacao,
       nvl(kelba.pkg_kelba.get_empresa, 0) empresa, 1+2||'a', -1 || 'x' || 2*3
  from kelba.pessoa c where c.cst = 1 and c.valor >= :n and c.nome = ''