-- The official CFOP table names some operations in up to 330 characters: the column takes them whole.
alter table kelba_mat.natureza_operacao alter column nome type varchar(400);

insert into kelba.schema_version (version, applied_at) values (7, localtimestamp);
