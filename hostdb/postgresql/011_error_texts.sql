-- The names and rules kelba.pkg_erro's functions put into their texts live in one table, which the
-- program fills from its own (hostdb/ErrorMessages.cpp) right after this script: the error window and
-- kelba.pkg_erro.mensagem_erro read the same words. What the table lacks falls back as before.

create table kelba.erro_texto (
    tipo varchar(10) not null constraint ck_erro_texto_tipo check (tipo in ('tabela', 'coluna', 'check')),
    nome varchar(60) not null,
    texto varchar(400) not null,
    primary key (tipo, nome)
);
-- The functions are open to every role; so are their words.
grant select on kelba.erro_texto to public;

create or replace function kelba.pkg_erro__nome_tabela(p_tabela text) returns text language sql stable as $$
    select coalesce((select t.texto from kelba.erro_texto t where t.tipo = 'tabela' and t.nome = lower(p_tabela)),
                    lower(p_tabela))
$$;

create or replace function kelba.pkg_erro__nome_coluna(p_coluna text) returns text language sql stable as $$
    select coalesce((select t.texto from kelba.erro_texto t where t.tipo = 'coluna' and t.nome = lower(trim(p_coluna))),
                    replace(lower(trim(p_coluna)), '_', ' '))
$$;

create or replace function kelba.pkg_erro__texto_check(p_constraint text) returns text language sql stable as $$
    select coalesce((select t.texto from kelba.erro_texto t
                      where t.tipo = 'check' and t.nome = lower(regexp_replace(trim(p_constraint), '^.*\.', ''))),
                    format('Um valor informado não é aceito pela regra "%s" do banco de dados. '
                           'Verifique os dados informados.', trim(p_constraint)))
$$;
