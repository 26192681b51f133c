-- What schema erp_oracle promises, checked on a database where it was just created (run.sh). Each block
-- lists every case that does not hold and then fails.
SET search_path = erp_oracle, pg_catalog, public;
SET DateStyle = ISO, DMY;
SET client_min_messages = warning;

CREATE SCHEMA contract;

-- The rows of the desktop engine's behaviour tests.
CREATE TABLE contract.pessoa (codigo numeric PRIMARY KEY, nome varchar(60), cst varchar(2), nascimento timestamp(0),
                              valor numeric);
INSERT INTO contract.pessoa VALUES (1, 'AÇÃO FISCAL', '01', '2024-02-29 13:45:00', 12), (2, 'ação fiscal', '10', NULL, 0.5),
                                   (3, 'Outra', NULL, NULL, NULL);
CREATE TABLE contract.codigo (cst varchar(2), nome varchar(20));
INSERT INTO contract.codigo VALUES ('01', 'Um');

-- Enough classifications for the planner to prefer an index.
CREATE TABLE contract.classificacao (id numeric PRIMARY KEY, codigo_ncm varchar(10));
CREATE INDEX ix_classificacao_ncm ON contract.classificacao (codigo_ncm);
INSERT INTO contract.classificacao SELECT n, lpad(n::text, 8, '0') FROM generate_series(1, 20000) n;
ANALYZE contract.classificacao;

-- Calls: each is made as written (found through the search path, as the statements make it) and with
-- the schema named (as a statement that asks for erp_oracle's function does); both must agree.
CREATE TABLE contract.calls (fn text, args text, expected text);
INSERT INTO contract.calls VALUES
    ('substr', $$'abcdef', 0, 2$$, 'ab'),
    ('substr', $$'abcdef', -2$$, 'ef'),
    ('substr', $$'abcdef', -2, 1$$, 'e'),
    ('substr', $$'abc', 5$$, NULL),
    ('substr', $$'abc', -4$$, NULL),
    ('substr', $$'abcdef', 2$$, 'bcdef'),
    ('substr', $$'abcdef', 2, 0$$, NULL),
    ('substr', $$'abcdef', 2, -1$$, NULL),
    ('substr', $$'abcdef', 1.9, 2.9$$, 'ab'),
    ('substr', $$'abcdef', 2, 100$$, 'bcdef'),
    ('substr', $$'abc', NULL$$, NULL),
    ('substr', $$'abc', 1, NULL$$, NULL),
    ('substr', $$NULL, 1, 2$$, NULL),
    ('substr', $$''::text, 0$$, NULL),
    ('substr', $$12345, 2, 3$$, '234'),
    ('substr', $$0.5, 1, 1$$, '.'),
    ('substr', $$'código'::varchar(10), 2, 3$$, 'ódi'),

    ('ora_concat', $$'a', NULL$$, 'a'),
    ('ora_concat', $$NULL, 'b'$$, 'b'),
    ('ora_concat', $$NULL, NULL$$, NULL),
    ('ora_concat', $$''::text, ''::text$$, NULL),
    ('ora_concat', $$1 + 2, 'a'$$, '3a'),
    ('ora_concat', $$'x', 2 * 3$$, 'x6'),
    ('ora_concat', $$'x', 12.50$$, 'x12.5'),
    ('ora_concat', $$0.5, -0.25$$, '.5-.25'),
    ('ora_concat', $$count(*), '/'$$, '1/'),
    ('ora_concat', $$'em '::varchar(5), timestamp '2024-02-29 13:45:00'$$, 'em 2024-02-29 13:45:00'),

    ('upper', $$'ação'$$, 'AÇÃO'),
    ('upper', $$12.0$$, '12'),
    ('upper', $$0.5$$, '.5'),
    ('lower', $$'ÁGUA Ñ'$$, 'água ñ'),
    ('lower', $$-1.50$$, '-1.5'),

    ('trunc', $$timestamp '2024-02-29 13:45:00'$$, '2024-02-29 00:00:00'),
    ('trunc', $$date '2024-02-29'$$, '2024-02-29 00:00:00'),
    ('trunc', $$'2024-02-29 13:45:00'$$, '2024-02-29 00:00:00'),
    ('trunc', $$'2024-02-29'$$, '2024-02-29 00:00:00'),
    ('trunc', $$timestamp '2024-05-29 13:45:10', 'MM'$$, '2024-05-01 00:00:00'),
    ('trunc', $$timestamp '2024-05-29 13:45:10', 'yyyy'$$, '2024-01-01 00:00:00'),
    ('trunc', $$timestamp '2024-05-29 13:45:10', 'Q'$$, '2024-04-01 00:00:00'),
    ('trunc', $$timestamp '2024-05-29 13:45:10', 'HH24'$$, '2024-05-29 13:00:00'),
    ('trunc', $$timestamp '2024-05-29 13:45:10', 'MI'$$, '2024-05-29 13:45:00'),
    ('trunc', $$timestamp '2024-05-29 13:45:10', 'IW'$$, '2024-05-27 00:00:00'),
    ('trunc', $$'2024-05-29 13:45:10', 'MM'$$, '2024-05-01 00:00:00'),
    ('trunc', $$NULL::timestamp$$, NULL),
    ('trunc', $$12.789, 1$$, '12.7'),
    ('trunc', $$-12.789$$, '-12'),

    ('to_date', $$'31/12/2024', 'DD/MM/YYYY'$$, '2024-12-31 00:00:00'),
    ('to_date', $$'31/12/2024'$$, '2024-12-31 00:00:00'),
    ('to_date', $$'29-02-2024', 'DD-MM-YYYY'$$, '2024-02-29 00:00:00'),
    ('to_date', $$'31/01/2024', 'DD-MM-YYYY'$$, '2024-01-31 00:00:00'),
    ('to_date', $$'31.01.2024', 'DD/MM/YYYY'$$, '2024-01-31 00:00:00'),
    ('to_date', $$' 1/2/2024 ', 'DD/MM/YYYY'$$, '2024-02-01 00:00:00'),
    ('to_date', $$'31/12/2024 23:59:58', 'DD/MM/YYYY HH24:MI:SS'$$, '2024-12-31 23:59:58'),
    ('to_date', $$'2024-12-31 07:05', 'yyyy-mm-dd hh:mi'$$, '2024-12-31 07:05:00'),
    ('to_date', $$'12/2024', 'MM/YYYY'$$, '2024-12-01 00:00:00'),
    ('to_date', $$NULL, 'DD/MM/YYYY'$$, NULL),
    ('to_date', $$'31/12/2024', NULL$$, NULL),

    ('to_char', $$timestamp '2024-02-29 13:45:00', 'DD/MM/YYYY HH24:MI:SS'$$, '29/02/2024 13:45:00'),
    ('to_char', $$timestamp '2024-02-29 13:45:00', 'MM/YYYY'$$, '02/2024'),
    ('to_char', $$timestamp '2024-02-29 13:45:00'$$, '2024-02-29 13:45:00'),
    ('to_char', $$'2024-02-29 13:45:00', 'DD/MM/YYYY'$$, '29/02/2024'),
    ('to_char', $$'abc'$$, 'abc'),
    ('to_char', $$12.0$$, '12'),
    ('to_char', $$0.5$$, '.5'),
    ('to_char', $$-0.5$$, '-.5'),
    ('to_char', $$1234.5, 'FM9990.00'$$, '1234.50'),
    ('to_char', $$NULL::numeric$$, NULL),

    ('to_number', $$'12'$$, '12'),
    ('to_number', $$' 1,5 '$$, '1.5'),
    ('to_number', $$'-.5'$$, '-0.5'),
    ('to_number', $$'1e3'$$, '1000'),
    ('to_number', $$''::text$$, NULL),
    ('to_number', $$NULL$$, NULL),
    ('to_number', $$7$$, '7'),

    ('lpad', $$'7', 3, '0'$$, '007'),
    ('lpad', $$7, 3, '0'$$, '007'),
    ('lpad', $$'ab', 5$$, '   ab'),
    ('lpad', $$'abcdef', 3, '0'$$, 'abc'),
    ('lpad', $$'ab', 5, 'xy'$$, 'xyxab'),
    ('lpad', $$'ab', 0, 'x'$$, NULL),
    ('lpad', $$'ab', -1$$, NULL),
    ('lpad', $$'ab', 4.9, 'x'$$, 'xxab'),
    ('lpad', $$'ab', 3, ''::text$$, NULL),
    ('lpad', $$'ab', 3, NULL$$, NULL),
    ('lpad', $$''::text, 3, 'x'$$, NULL),
    ('lpad', $$NULL, 3, 'x'$$, NULL),
    ('rpad', $$'7', 3, '0'$$, '700'),
    ('rpad', $$0.5, 4, '0'$$, '.500'),
    ('rpad', $$'ab', 4$$, 'ab  '),
    ('rpad', $$'abcdef', 2$$, 'ab'),
    ('rpad', $$'ab', 0$$, NULL),
    ('rpad', $$'ab', 3, ''::text$$, NULL),

    ('nvl', $$NULL, 'sem'$$, 'sem'),
    ('nvl', $$''::text, 'sem'$$, 'sem'),
    ('nvl', $$'01'::varchar(2), 0$$, '01'),
    ('nvl', $$NULL::varchar(2), 0$$, '0'),
    ('nvl', $$NULL::numeric, 0$$, '0'),
    ('nvl', $$NULL::numeric, '2,5'$$, '2.5'),
    ('nvl', $$NULL::timestamp, timestamp '2024-02-29 13:45:00'$$, '2024-02-29 13:45:00'),

    ('add_months', $$timestamp '2024-01-31 10:00:00', 1$$, '2024-02-29 10:00:00'),
    ('add_months', $$timestamp '2024-02-29', 1$$, '2024-03-31 00:00:00'),
    ('add_months', $$timestamp '2024-03-31', -1$$, '2024-02-29 00:00:00'),
    ('add_months', $$timestamp '2024-01-15', 13$$, '2025-02-15 00:00:00'),
    ('add_months', $$timestamp '2024-01-15', 1.9$$, '2024-02-15 00:00:00'),
    ('add_months', $$'2024-01-15', 1$$, '2024-02-15 00:00:00'),
    ('add_months', $$NULL::timestamp, 1$$, NULL),
    ('last_day', $$timestamp '2024-02-10 08:30:00'$$, '2024-02-29 08:30:00'),
    ('last_day', $$timestamp '2023-12-31'$$, '2023-12-31 00:00:00');

DO $$
DECLARE
    c record;
    got text;
    call text;
    failures text := '';
BEGIN
    FOR c IN SELECT * FROM contract.calls LOOP
        FOREACH call IN ARRAY ARRAY[c.fn, 'erp_oracle.' || c.fn] LOOP
            BEGIN
                EXECUTE format('SELECT (%s(%s))::text', call, c.args) INTO got;
                IF got IS DISTINCT FROM c.expected THEN
                    failures := failures || format(E'\n  %s(%s) gave %s, expected %s', call, c.args,
                                                   coalesce(quote_literal(got), 'NULL'), coalesce(quote_literal(c.expected), 'NULL'));
                END IF;
            EXCEPTION WHEN OTHERS THEN
                failures := failures || format(E'\n  %s(%s) failed: %s', call, c.args, SQLERRM);
            END;
        END LOOP;
    END LOOP;
    IF failures <> '' THEN
        RAISE EXCEPTION 'functions do not behave as in the host database:%', failures;
    END IF;
END
$$;

-- Expressions and statements as the screens write them, after translation: text against numbers,
-- LIKE and UPPER on accented text and on numbers, NULL matching NULL in DECODE, '' as NULL.
CREATE TABLE contract.expressions (expr text, expected text);
INSERT INTO contract.expressions VALUES
    ($$'01'::text = 1$$, 'true'),
    ($$'01'::varchar(2) = 1$$, 'true'),
    ($$1 = '01'::varchar(2)$$, 'true'),
    ($$'01'::text <> 1$$, 'false'),
    ($$'10'::varchar(2) > 9$$, 'true'),
    ($$'10'::text < 9$$, 'false'),
    ($$'10'::text <= 10.0$$, 'true'),
    ($$'10'::text >= 10.5$$, 'false'),
    ($$9 < '10'::text$$, 'true'),
    ($$' 1,5 '::text = 1.5$$, 'true'),
    ($$NULL::text = 1$$, NULL),
    ($$NOT ('01'::text = 1)$$, 'false'),
    ($$'01'::text IN (1, 2)$$, 'true'),
    ($$'01'::text IS NOT DISTINCT FROM 1$$, 'true'),
    ($$CASE '01'::text WHEN 1 THEN 'um' END$$, 'um'),
    ($$'01'::text BETWEEN 0 AND 2$$, 'true'),
    ($$'10'::text > '9'::text$$, 'false'),
    ($$'abc' LIKE 'ABC'$$, 'false'),
    ($$12.0 LIKE '1%'$$, 'true'),
    ($$0.5 LIKE '.5'$$, 'true'),
    ($$12 NOT LIKE '2%'$$, 'true'),
    ($$125 LIKE '1!%' ESCAPE '!'$$, 'false'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE upper(nome) = upper('ação fiscal'))$$, '2'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE nome LIKE 'AÇÃO%')$$, '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE nome LIKE 'a_ão%')$$, '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE valor LIKE '1%')$$, '1'),
    ($$(SELECT upper(valor) FROM contract.pessoa WHERE codigo = 2)$$, '.5'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE codigo = '01')$$, '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst = 1)$$, '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst = CAST('1' AS numeric))$$, '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst = '1')$$, '0'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst >= 2)$$, '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst = NULL)$$, '0'),
    ($$(SELECT count(*) FROM contract.pessoa p JOIN contract.pessoa q ON p.codigo = q.cst)$$, '1'),
    ($$(SELECT nvl(cst, 'sem') FROM contract.pessoa WHERE codigo = 3)$$, 'sem'),
    ($$(SELECT CASE WHEN cst IS NOT DISTINCT FROM NULL THEN 'nulo' WHEN cst IS NOT DISTINCT FROM 1 THEN 'um' END
        FROM contract.pessoa WHERE codigo = 1)$$, 'um'),
    ($$(SELECT trunc(nascimento) FROM contract.pessoa WHERE codigo = 1)$$, '2024-02-29 00:00:00'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE nascimento >= to_date('29-02-2024', 'DD-MM-YYYY'))$$, '1'),
    ($$(SELECT ora_concat(ora_concat(count(*), '/'), count(c.nome))
        FROM contract.pessoa p LEFT JOIN contract.codigo c ON p.cst = c.cst)$$, '3/1'),
    ($$(SELECT count(*) FROM contract.classificacao WHERE codigo_ncm = 1012100)$$, '0'),
    ($$(SELECT count(*) FROM contract.classificacao WHERE codigo_ncm = 12100)$$, '1'),
    ($$(SELECT dummy FROM dual)$$, 'X'),
    ($$(SELECT count(*) FROM dual)$$, '1');

DO $$
DECLARE
    c record;
    got text;
    failures text := '';
BEGIN
    FOR c IN SELECT * FROM contract.expressions LOOP
        BEGIN
            EXECUTE format('SELECT (%s)::text', c.expr) INTO got;
            IF got IS DISTINCT FROM c.expected THEN
                failures := failures || format(E'\n  %s gave %s, expected %s', c.expr,
                                               coalesce(quote_literal(got), 'NULL'), coalesce(quote_literal(c.expected), 'NULL'));
            END IF;
        EXCEPTION WHEN OTHERS THEN
            failures := failures || format(E'\n  %s failed: %s', c.expr, SQLERRM);
        END;
    END LOOP;
    IF failures <> '' THEN
        RAISE EXCEPTION 'expressions do not behave as in the host database:%', failures;
    END IF;
END
$$;

-- Binds travel without a type: each call must still find exactly one function, and the value the
-- same meaning as a literal's.
CREATE TABLE contract.binds (expr text, params text[], expected text);
INSERT INTO contract.binds VALUES
    ($$trunc($1)$$, ARRAY['2024-02-29 13:45:00'], '2024-02-29 00:00:00'),
    ($$trunc($1, $2)$$, ARRAY['2024-05-29 13:45:00', 'MM'], '2024-05-01 00:00:00'),
    ($$to_char($1, $2)$$, ARRAY['2024-02-29 13:45:00', 'DD/MM/YYYY'], '29/02/2024'),
    ($$to_date($1, $2)$$, ARRAY['31/12/2024', 'DD/MM/YYYY'], '2024-12-31 00:00:00'),
    ($$add_months($1, $2)$$, ARRAY['2024-01-31', '1'], '2024-02-29 00:00:00'),
    ($$last_day($1)$$, ARRAY['2024-02-10'], '2024-02-29 00:00:00'),
    ($$substr($1, $2, $3)$$, ARRAY['abcdef', '0', '2'], 'ab'),
    ($$substr($1, $2)$$, ARRAY['abcdef', '-2'], 'ef'),
    ($$lpad($1, $2, $3)$$, ARRAY['7', '3', '0'], '007'),
    ($$rpad($1, $2)$$, ARRAY['ab', '4'], 'ab  '),
    ($$nvl($1, $2)$$, ARRAY[NULL, 'sem'], 'sem'),
    ($$ora_concat($1, $2)$$, ARRAY['a', NULL], 'a'),
    ($$to_number($1)$$, ARRAY['1,5'], '1.5'),
    ($$upper($1)$$, ARRAY['ação'], 'AÇÃO'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst = CAST($1 AS numeric))$$, ARRAY['1'], '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE cst = $1)$$, ARRAY['1'], '0'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE codigo = $1)$$, ARRAY['01'], '1'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE valor LIKE $1)$$, ARRAY['1%'], '1');

DO $$
DECLARE
    c record;
    got text;
    failures text := '';
BEGIN
    FOR c IN SELECT * FROM contract.binds LOOP
        BEGIN
            EXECUTE format('PREPARE untyped AS SELECT (%s)::text', c.expr);
            BEGIN
                EXECUTE format('EXECUTE untyped(%s)',
                               (SELECT string_agg(quote_nullable(v), ', ') FROM unnest(c.params) v)) INTO got;
            EXCEPTION WHEN OTHERS THEN
                DEALLOCATE untyped;
                RAISE;
            END;
            DEALLOCATE untyped;
            IF got IS DISTINCT FROM c.expected THEN
                failures := failures || format(E'\n  %s with %s gave %s, expected %s', c.expr, c.params,
                                               coalesce(quote_literal(got), 'NULL'), coalesce(quote_literal(c.expected), 'NULL'));
            END IF;
        EXCEPTION WHEN OTHERS THEN
            failures := failures || format(E'\n  %s with %s failed: %s', c.expr, c.params, SQLERRM);
        END;
    END LOOP;
    IF failures <> '' THEN
        RAISE EXCEPTION 'binds without a type do not behave as literals:%', failures;
    END IF;
END
$$;

-- Refusals: the host database's error, with a SQLSTATE the engine does not take for a constraint.
CREATE TABLE contract.refusals (expr text, sqlstate text, message text);
INSERT INTO contract.refusals VALUES
    ($$'AB'::text = 1$$, '22P02', 'ORA-01722: invalid number'),
    ($$1 < 'AB'::varchar(2)$$, '22P02', 'ORA-01722: invalid number'),
    ($$(SELECT count(*) FROM contract.pessoa WHERE nome = 1)$$, '22P02', 'ORA-01722: invalid number'),
    ($$to_number('1.234,5')$$, '22P02', 'ORA-01722: invalid number'),
    ($$to_number('NaN')$$, '22P02', 'ORA-01722: invalid number'),
    ($$to_number('12 a')$$, '22P02', 'ORA-01722: invalid number'),
    ($$trunc('29/02/2024')$$, '22P02', 'ORA-01722: invalid number'),
    ($$to_date('30/02/2024', 'DD/MM/YYYY')$$, '22007', 'ORA-01858: ''30/02/2024'' is not a valid date for the format ''DD/MM/YYYY'''),
    ($$to_date('2024-12-31', 'DD/MM/YYYY')$$, '22007', 'ORA-01858:'),
    ($$to_date('31/12/2024 25:00', 'DD/MM/YYYY HH24:MI')$$, '22007', 'ORA-01858:'),
    ($$to_date('31/12/2024', 'DD/MM/YYYY HH24:MI')$$, '22007', 'ORA-01858:'),
    ($$to_date('31/12/24', 'DD/MM/YYYY')$$, '22007', 'ORA-01858:'),
    ($$to_date('   ', 'DD/MM/YYYY')$$, '22007', 'ORA-01858:'),
    ($$to_date('31/DEC/2024', 'DD/MON/YYYY')$$, '22007', 'ORA-01821: date format not recognized'),
    ($$trunc(timestamp '2024-02-29', 'XX')$$, '22007', 'ORA-01821: date format not recognized');

DO $$
DECLARE
    c record;
    got text;
    failures text := '';
BEGIN
    FOR c IN SELECT * FROM contract.refusals LOOP
        BEGIN
            EXECUTE format('SELECT (%s)::text', c.expr) INTO got;
            failures := failures || format(E'\n  %s gave %s instead of %s', c.expr, coalesce(quote_literal(got), 'NULL'), c.message);
        EXCEPTION WHEN OTHERS THEN
            IF SQLSTATE <> c.sqlstate OR left(SQLERRM, length(c.message)) <> c.message THEN
                failures := failures || format(E'\n  %s failed with %s %s, expected %s %s', c.expr, SQLSTATE, SQLERRM,
                                               c.sqlstate, c.message);
            END IF;
        END;
    END LOOP;
    IF failures <> '' THEN
        RAISE EXCEPTION 'refusals differ from the host database''s:%', failures;
    END IF;
END
$$;

-- Text with text and number with number keep PostgreSQL's own operators, and so their indexes.
DO $block$
DECLARE
    c record;
    line text;
    plan text;
    failures text := '';
BEGIN
    FOR c IN SELECT * FROM (VALUES
        ($$codigo_ncm = '00000123'$$, 'ix_classificacao_ncm'),
        ($$codigo_ncm = '00000123'::text$$, 'ix_classificacao_ncm'),
        ($$codigo_ncm > '00019990'$$, 'ix_classificacao_ncm'),
        ($$id = 123$$, 'classificacao_pkey'),
        ($$id = '123'$$, 'classificacao_pkey'),
        ($$id = 123.0$$, 'classificacao_pkey')) AS t(condition, index_name)
    LOOP
        plan := '';
        FOR line IN EXECUTE 'EXPLAIN SELECT * FROM contract.classificacao WHERE ' || c.condition LOOP
            plan := plan || E'\n    ' || line;
        END LOOP;
        IF strpos(plan, c.index_name) = 0 THEN
            failures := failures || format(E'\n  %s does not use %s:%s', c.condition, c.index_name, plan);
        END IF;
    END LOOP;
    IF failures <> '' THEN
        RAISE EXCEPTION 'comparisons lost their index:%', failures;
    END IF;
END
$block$;

-- The functions and operators a statement runs row by row are inlined: what runs is PostgreSQL's own
-- expression, not a call of a SQL function per row. The plan is shown with erp_oracle off the search
-- path, so that whatever is left of it shows its schema (a view keeps what its text named); only the
-- error path of TO_NUMBER may stay.
CREATE VIEW contract.row_by_row AS
    SELECT substr(codigo_ncm, 0, 4), ora_concat(codigo_ncm, id), lpad(id, 5, '0'), upper(id), nvl(codigo_ncm, 0)
      FROM contract.classificacao WHERE codigo_ncm = 12100 AND id LIKE '1%' AND codigo_ncm > 1;
SET search_path = pg_catalog;
DO $block$
DECLARE
    line text;
    plan text := '';
BEGIN
    FOR line IN EXPLAIN VERBOSE SELECT * FROM contract.row_by_row LOOP
        plan := plan || E'\n    ' || line;
    END LOOP;
    IF replace(plan, 'erp_oracle.ora_raise(', '') ~ 'erp_oracle\.' THEN
        RAISE EXCEPTION 'erp_oracle is called row by row instead of inlined:%', plan;
    END IF;
END
$block$;
SET search_path = erp_oracle, pg_catalog, public;

-- Labels the planner trusts: an IMMUTABLE function calls only IMMUTABLE ones, directly, through an
-- operator or through the input function of a type it casts to; every function may run in a parallel
-- worker. Read from the bodies themselves: calls of built-ins leave no trace in pg_depend.
DO $$
DECLARE
    wrong text;
BEGIN
    SELECT string_agg(DISTINCT format('%s calls %s', f.oid::regprocedure, callee.oid::regprocedure), E'\n  ')
      INTO wrong
      FROM pg_proc f
      CROSS JOIN LATERAL (
          SELECT m[1]::oid AS id FROM regexp_matches(f.prosqlbody::text, ':(?:funcid|opfuncid) (\d+)', 'g') m
          UNION
          SELECT t.typinput::oid FROM regexp_matches(f.prosqlbody::text, ':resulttype (\d+)', 'g') m
            JOIN pg_type t ON t.oid = m[1]::oid) used
      JOIN pg_proc callee ON callee.oid = used.id
     WHERE f.pronamespace = 'erp_oracle'::regnamespace AND f.provolatile = 'i' AND callee.provolatile <> 'i';
    IF wrong IS NOT NULL THEN
        RAISE EXCEPTION E'functions marked IMMUTABLE call others that are not:\n  %', wrong;
    END IF;
    SELECT string_agg(f.oid::regprocedure::text, ', ') INTO wrong
      FROM pg_proc f WHERE f.pronamespace = 'erp_oracle'::regnamespace AND f.proparallel <> 's';
    IF wrong IS NOT NULL THEN
        RAISE EXCEPTION 'functions not marked PARALLEL SAFE: %', wrong;
    END IF;
END
$$;
