-- The host's schemas, tables, keys, checks, indexes and sequences, as the embedded file has them.
-- Numbers are numeric, texts varchar, dates timestamp(0). Every reference is a real foreign key named
-- fk$<child table>$<column>: a row still referenced cannot be deleted, except that a classification
-- takes its dependent rows with it (and a CEST its permitted NCMs).

create schema kelba;
create schema kelba_fis;
create schema kelba_mat;
create schema kelba_ven;
create schema kelba_fin;

-- One row per migration applied; each file adds its own row last, in its own transaction.
create table kelba.schema_version (
    version int primary key,
    applied_at timestamp
);

-- --- kelba: session, configuration, permissions, role --------------------------------------------
create table kelba.kelba_session (
    name varchar(100) not null,
    c_value varchar(4000),
    n_value numeric
);
create table kelba.config_kelba (
    id_config integer primary key check (id_config = 1),
    url_base_webservice_fiscal varchar(500)
);
create table kelba.permissao (
    usuario varchar(30) not null,
    tela varchar(60) not null,
    no_insert numeric,
    no_update numeric,
    no_delete numeric,
    primary key (usuario, tela)
);
-- Each role the library may take has a row, with no hash until its password is set.
create table kelba.role_password (
    role varchar(30) primary key,
    salt varchar(64),
    hash varchar(200)
);
insert into kelba.role_password (role) values ('KELBA_USER');

-- --- kelba_mat, kelba_fin: states, CFOPs, customers -----------------------------------------------
create table kelba_mat.estado (
    uf varchar(2) primary key,
    nome varchar(60) not null,
    codigo_ibge numeric,
    regiao varchar(20)
);
create table kelba_mat.natureza_operacao (
    codigo_natureza_operacao numeric primary key,
    nome varchar(300) not null,
    operacao varchar(1) not null constraint ck_natureza_operacao_operacao check (operacao in ('E', 'S'))
);
create table kelba_fin.cliente (
    codigo_cliente numeric primary key,
    razao_social varchar(100) not null,
    nome_fantasia varchar(100),
    tipo_pessoa varchar(1) constraint ck_cliente_tipo_pessoa check (tipo_pessoa in ('F', 'J')),
    cnpj_cpf varchar(18),
    uf varchar(2) constraint fk$cliente$uf references kelba_mat.estado (uf)
);

-- --- kelba_fis: company, code tables ----------------------------------------------------------------
create table kelba_fis.empresa (
    codigo_empresa numeric primary key,
    razao_social varchar(100) not null,
    nome_fantasia varchar(100),
    cnpj varchar(18),
    uf varchar(2) constraint fk$empresa$uf references kelba_mat.estado (uf),
    logotipo bytea
);
create table kelba_fis.situacao_tributaria_ipi (
    codigo_situacao_ipi varchar(2) primary key,
    descricao varchar(200) not null,
    codigo_tipo_tributacao numeric constraint ck_situacao_ipi_tipo check (codigo_tipo_tributacao in (1, 2, 3)),
    tributado_aliquota_zero numeric default 0 not null,
    operacao varchar(1) constraint ck_situacao_ipi_operacao check (operacao in ('E', 'S'))
);
create table kelba_fis.situacao_tributaria_pis_cofins (
    codigo_situacao_pis_cofins varchar(2) primary key,
    descricao varchar(200) not null,
    codigo_tipo_tributacao numeric constraint ck_situacao_pc_tipo check (codigo_tipo_tributacao in (1, 2, 3)),
    tributado_aliquota_zero numeric default 0 not null,
    operacao varchar(1) not null constraint ck_situacao_pc_operacao check (operacao in ('E', 'S'))
);
create table kelba_fis.natureza_receita_pis_cofins (
    id_natureza_receita_pis_cofins numeric primary key,
    codigo_natureza_receita varchar(3) not null,
    descricao varchar(300) not null,
    observacao text,
    codigo_situacao_pis_cofins varchar(2) not null constraint fk$natureza_receita_pis_cofins$codigo_situacao_pis_cofins
        references kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins),
    constraint uk_natureza_receita unique (codigo_situacao_pis_cofins, codigo_natureza_receita)
);
create table kelba_fis.observacao_pis_cofins (
    id_observacao_pis_cofins numeric primary key,
    observacao text not null
);
create table kelba_fis.cest (
    id_cest numeric primary key,
    codigo_cest varchar(9) not null unique,
    descricao varchar(1000) not null,
    segmento varchar(2)
);
create table kelba_fis.cest_ncm_permitido (
    id_cest numeric not null constraint fk$cest_ncm_permitido$id_cest
        references kelba_fis.cest (id_cest) on delete cascade,
    codigo_ncm varchar(10) not null,
    ncm_iniciado_por numeric default 0,
    primary key (id_cest, codigo_ncm)
);
create table kelba_fis.ncm_ws (
    ncm varchar(8) primary key,
    ncm_formatado varchar(10),
    descricao text,
    inicio_vigencia timestamp(0),
    fim_vigencia timestamp(0),
    codigo_situacao_pc_fisica varchar(2),
    aliquota_pis_fisica numeric,
    aliquota_cofins_fisica numeric,
    data_ultima_atualizacao timestamp(0)
);

-- --- the classification and its dependent rows ------------------------------------------------------
create table kelba_fis.classificacao_fiscal (
    id_classificacao_fiscal numeric primary key,
    descricao text,
    codigo_classificacao numeric not null constraint uk_classificacao_codigo unique,
    descricao_sif varchar(100),
    codigo_ncm varchar(10) not null,
    codigo_tipo_tributacao numeric constraint ck_classificacao_tipo check (codigo_tipo_tributacao in (1, 2, 3)),
    aliquota_ipi numeric,
    codigo_situacao_ipi varchar(2) constraint fk$classificacao_fiscal$codigo_situacao_ipi
        references kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi),
    isencao_pis_cofins numeric,
    credito_presumido_pis_cofins numeric,
    codigo_situacao_pis_cofins varchar(2) constraint fk$classificacao_fiscal$codigo_situacao_pis_cofins
        references kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins),
    aliquota_pis numeric,
    aliquota_cofins numeric,
    id_natureza_receita_pis_cofins numeric constraint fk$classificacao_fiscal$id_natureza_receita_pis_cofins
        references kelba_fis.natureza_receita_pis_cofins (id_natureza_receita_pis_cofins),
    isencao_pis_cofins_fisica numeric,
    credito_presumido_pc_fisica numeric,
    codigo_situacao_pc_fisica varchar(2) constraint fk$classificacao_fiscal$codigo_situacao_pc_fisica
        references kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins),
    aliquota_pis_fisica numeric,
    aliquota_cofins_fisica numeric,
    id_natureza_receita_pc_fisica numeric constraint fk$classificacao_fiscal$id_natureza_receita_pc_fisica
        references kelba_fis.natureza_receita_pis_cofins (id_natureza_receita_pis_cofins),
    id_observacao_pis_cofins numeric constraint fk$classificacao_fiscal$id_observacao_pis_cofins
        references kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins),
    id_observacao_pc_fisica numeric constraint fk$classificacao_fiscal$id_observacao_pc_fisica
        references kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins),
    metodo_ajuste_pis_cofins_a numeric,
    metodo_ajuste_pis_cofins_b numeric,
    metodo_ajuste_pis_cofins_c numeric,
    codigo_cest varchar(10),
    unidade_tributavel varchar(6),
    codigo_ibge varchar(10),
    descricao_ibge varchar(200),
    unidade_medida_ibge varchar(10),
    inicio_vigencia timestamp(0),
    fim_vigencia timestamp(0),
    possui_excecao_regra_difal numeric,
    forma_calculo_difal varchar(1) constraint ck_classificacao_difal check (forma_calculo_difal in ('U', 'D'))
);
create table kelba_fis.classificacao_fiscal_cfop (
    id_classificacao_fiscal_cfop numeric primary key,
    id_classificacao_fiscal numeric not null constraint fk$classificacao_fiscal_cfop$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal) on delete cascade,
    codigo_natureza_operacao numeric not null constraint fk$classificacao_fiscal_cfop$codigo_natureza_operacao
        references kelba_mat.natureza_operacao (codigo_natureza_operacao),
    tipo_tributacao_ipi numeric,
    aliquota_ipi numeric,
    observacao text,
    codigo_situacao_ipi varchar(2) constraint fk$classificacao_fiscal_cfop$codigo_situacao_ipi
        references kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi),
    constraint uk_classificacao_cfop unique (id_classificacao_fiscal, codigo_natureza_operacao)
);
create table kelba_fis.classificacao_fis_sem_ipi (
    id_classificacao_fis_sem_ipi numeric primary key,
    codigo_cliente numeric not null constraint fk$classificacao_fis_sem_ipi$codigo_cliente
        references kelba_fin.cliente (codigo_cliente),
    id_classificacao_fiscal numeric not null constraint fk$classificacao_fis_sem_ipi$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal) on delete cascade,
    constraint uk_classificacao_sem_ipi unique (id_classificacao_fiscal, codigo_cliente)
);
create table kelba_fis.classificacao_fiscal_pc (
    id_classificacao_pc numeric primary key,
    id_classificacao_fiscal numeric not null constraint fk$classificacao_fiscal_pc$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal) on delete cascade,
    codigo_natureza_operacao numeric not null constraint fk$classificacao_fiscal_pc$codigo_natureza_operacao
        references kelba_mat.natureza_operacao (codigo_natureza_operacao),
    codigo_situacao_pis_cofins varchar(2) constraint fk$classificacao_fiscal_pc$codigo_situacao_pis_cofins
        references kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins),
    aliquota_pis numeric,
    aliquota_cofins numeric,
    id_natureza_receita_pis_cofins numeric constraint fk$classificacao_fiscal_pc$id_natureza_receita_pis_cofins
        references kelba_fis.natureza_receita_pis_cofins (id_natureza_receita_pis_cofins),
    id_observacao_pis_cofins numeric constraint fk$classificacao_fiscal_pc$id_observacao_pis_cofins
        references kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins),
    constraint uk_classificacao_pc unique (id_classificacao_fiscal, codigo_natureza_operacao)
);
create table kelba_fis.classificacao_fiscal_pc_fisica (
    id_classificacao_pc_fisica numeric primary key,
    id_classificacao_fiscal numeric not null constraint fk$classificacao_fiscal_pc_fisica$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal) on delete cascade,
    codigo_natureza_operacao numeric not null constraint fk$classificacao_fiscal_pc_fisica$codigo_natureza_operacao
        references kelba_mat.natureza_operacao (codigo_natureza_operacao),
    codigo_situacao_pis_cofins varchar(2) constraint fk$classificacao_fiscal_pc_fisica$codigo_situacao_pis_cofins
        references kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins),
    aliquota_pis numeric,
    aliquota_cofins numeric,
    -- A name is at most 63 characters: the column's is cut by one.
    id_natureza_receita_pis_cofins numeric constraint fk$classificacao_fiscal_pc_fisica$id_natureza_receita_pis_cofin
        references kelba_fis.natureza_receita_pis_cofins (id_natureza_receita_pis_cofins),
    id_observacao_pis_cofins numeric constraint fk$classificacao_fiscal_pc_fisica$id_observacao_pis_cofins
        references kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins),
    constraint uk_classificacao_pc_fisica unique (id_classificacao_fiscal, codigo_natureza_operacao)
);
create table kelba_fis.classificacao_fiscal_cliente (
    id_cf_cliente numeric primary key,
    id_classificacao_fiscal numeric not null constraint fk$classificacao_fiscal_cliente$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal) on delete cascade,
    codigo_cliente numeric not null constraint fk$classificacao_fiscal_cliente$codigo_cliente
        references kelba_fin.cliente (codigo_cliente),
    codigo_situacao_pis_cofins varchar(2) not null constraint fk$classificacao_fiscal_cliente$codigo_situacao_pis_cofins
        references kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins),
    aliquota_pis numeric default 0,
    aliquota_cofins numeric default 0,
    id_natureza_receita_pis_cofins numeric constraint fk$classificacao_fiscal_cliente$id_natureza_receita_pis_cofins
        references kelba_fis.natureza_receita_pis_cofins (id_natureza_receita_pis_cofins),
    id_observacao_pis_cofins numeric constraint fk$classificacao_fiscal_cliente$id_observacao_pis_cofins
        references kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins),
    constraint uk_classificacao_cliente unique (id_classificacao_fiscal, codigo_cliente)
);
-- The screens insert a new rate with an empty key for the database to fill.
create table kelba_fis.classificacao_fiscal_fcp (
    id_classificacao_fiscal_fcp bigint generated by default as identity primary key,
    id_classificacao_fiscal numeric not null constraint fk$classificacao_fiscal_fcp$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal) on delete cascade,
    uf varchar(2) not null constraint fk$classificacao_fiscal_fcp$uf references kelba_mat.estado (uf),
    aliquota_fcp numeric not null constraint ck_fcp_aliquota check (aliquota_fcp <> 0),
    aliquota_icms numeric,
    constraint uk_classificacao_fcp unique (id_classificacao_fiscal, uf)
);
create function kelba_fis.classificacao_fiscal_fcp_chave() returns trigger language plpgsql as $$
begin
    new.id_classificacao_fiscal_fcp := coalesce(new.id_classificacao_fiscal_fcp,
        nextval(pg_get_serial_sequence('kelba_fis.classificacao_fiscal_fcp', 'id_classificacao_fiscal_fcp')));
    return new;
end
$$;
create trigger tg_classificacao_fiscal_fcp_chave before insert on kelba_fis.classificacao_fiscal_fcp
    for each row execute function kelba_fis.classificacao_fiscal_fcp_chave();

-- --- materials and products -------------------------------------------------------------------------
create table kelba_mat.material (
    codigo_material varchar(20) primary key,
    nome varchar(200) not null,
    tipo_produto numeric default 0,
    tipo_servico numeric default 0,
    id_classificacao_fiscal numeric constraint fk$material$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal)
);
create table kelba_ven.produto (
    codigo_produto varchar(20) primary key,
    codigo_material varchar(20) not null constraint fk$produto$codigo_material
        references kelba_mat.material (codigo_material),
    descricao varchar(200) not null,
    principal numeric,
    id_classificacao_fiscal numeric constraint fk$produto$id_classificacao_fiscal
        references kelba_fis.classificacao_fiscal (id_classificacao_fiscal)
);

-- --- accounting -------------------------------------------------------------------------------------
create table kelba_fis.inconsistencia_contabilizacao (
    codigo_empresa numeric,
    data timestamp(0),
    chave numeric,
    especie varchar(10),
    documento varchar(30),
    descricao_erro text
);

-- Lookups the screens and services run often.
create index ix_classificacao_ncm on kelba_fis.classificacao_fiscal (codigo_ncm);
create index ix_cest_ncm_permitido_ncm on kelba_fis.cest_ncm_permitido (codigo_ncm);
create index ix_material_classificacao on kelba_mat.material (id_classificacao_fiscal);
create index ix_produto_classificacao on kelba_ven.produto (id_classificacao_fiscal);
create index ix_produto_material on kelba_ven.produto (codigo_material);

create sequence kelba_fis.sq_classificacao_fiscal;
create sequence kelba_fis.sq_classificacao_fiscal_cfop;
create sequence kelba_fis.sq_classificacao_fis_sem_ipi;
create sequence kelba_fis.sq_classificacao_fiscal_pc;
create sequence kelba_fis.sq_classificacao_fiscal_pc_fis;
create sequence kelba_fis.sq_cf_cliente;

insert into kelba.schema_version (version, applied_at) values (1, localtimestamp);
