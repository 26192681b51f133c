-- The NCM synchronisation keeps the fingerprint of the last answer it merged in full, with the latest
-- moment the copy had then, to know a delivery it already holds by its content.
create table kelba_fis.ncm_ws_entrega (
    data_ultima_atualizacao timestamp(0),
    resumo varchar(64)
);

insert into kelba.schema_version (version, applied_at) values (8, localtimestamp);
