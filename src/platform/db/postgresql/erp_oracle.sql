-- Schema erp_oracle: the host database's Oracle behaviour where PostgreSQL's own differs.
-- Connections run with search_path = erp_oracle, pg_catalog, public, so a function here with the same
-- argument types as a built-in one hides it, and the operators here are found for the argument pairs
-- PostgreSQL has none for (text against number). A call written erp_oracle.fn(...) finds an overload for
-- every argument type a call without the schema would.
--
-- Applied by the engine inside its own transaction whenever erp_oracle.version() is missing or older,
-- so every statement may run again: no BEGIN/COMMIT, CREATE OR REPLACE, operators created when missing.
--
-- Rules the functions keep (UPPER and LOWER of text aside, which are PostgreSQL's own): '' is NULL
-- (never returned, and taken as NULL when read from a column); numbers become text as the host
-- database writes them (12, not 12.0; .5, not 0.5); dates as 'YYYY-MM-DD HH24:MI:SS', as the desktop
-- engine writes them. Bodies are SQL expressions where they can be, so that the planner inlines them;
-- their names are bound when they are created, and every built-in this schema hides is called as
-- pg_catalog.fn, never through the search path.

CREATE SCHEMA IF NOT EXISTS erp_oracle;
GRANT USAGE ON SCHEMA erp_oracle TO PUBLIC;

-- One-row DUAL, a real table as in the host database.
CREATE TABLE IF NOT EXISTS erp_oracle.dual (dummy varchar(1));
INSERT INTO erp_oracle.dual SELECT 'X' WHERE NOT EXISTS (SELECT FROM erp_oracle.dual);
GRANT SELECT ON erp_oracle.dual TO PUBLIC;

-- Raises the host database's error from inside an expression; the third argument gives the type the
-- expression expects.
CREATE OR REPLACE FUNCTION erp_oracle.ora_raise(state text, message text, result_type anyelement)
RETURNS anyelement LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = state, MESSAGE = message;
END
$$;

-- Text of a value for text functions and ||.
CREATE OR REPLACE FUNCTION erp_oracle.ora_text(value text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN nullif(value, '');

CREATE OR REPLACE FUNCTION erp_oracle.ora_text(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN regexp_replace(trim_scale(value)::text, '^(-?)0\.', '\1.');

CREATE OR REPLACE FUNCTION erp_oracle.ora_text(value timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN pg_catalog.to_char(value, 'YYYY-MM-DD HH24:MI:SS');

-- TO_NUMBER: blanks around, a comma or a point as decimal separator; anything else is ORA-01722.
CREATE OR REPLACE FUNCTION erp_oracle.to_number(value text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE
    WHEN value IS NULL OR value = '' THEN NULL
    WHEN value ~ '^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?\s*$' THEN replace(value, ',', '.')::numeric
    ELSE erp_oracle.ora_raise('22P02', 'ORA-01722: invalid number: ''' || value || '''', NULL::numeric)
END;

CREATE OR REPLACE FUNCTION erp_oracle.to_number(value numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN value;

-- A text compared with a number compares as numbers ('01' = 1), in both orders. No selectivity
-- estimators: they would run the comparison on the column's most common values while planning, and
-- one that is not a number would fail a statement whose rows never reach it.
DO $$
DECLARE
    op record;
BEGIN
    FOR op IN SELECT * FROM (VALUES ('=', 'eq', '=', '<>'), ('<>', 'ne', '<>', '='), ('<', 'lt', '>', '>='),
                                    ('<=', 'le', '>=', '>'), ('>', 'gt', '<', '<='), ('>=', 'ge', '<=', '<'))
                            AS o(name, word, commutator, negator)
    LOOP
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.text_%s_number(a text, b numeric) RETURNS boolean'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN erp_oracle.to_number(a) %s b', op.word, op.name);
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.number_%s_text(a numeric, b text) RETURNS boolean'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN a %s erp_oracle.to_number(b)', op.word, op.name);
        -- A commutator or negator named before it exists leaves a shell operator behind: fill it.
        IF NOT EXISTS (SELECT FROM pg_operator WHERE oprname = op.name AND oprcode <> 0
                          AND oprnamespace = 'erp_oracle'::regnamespace
                          AND oprleft = 'text'::regtype AND oprright = 'numeric'::regtype) THEN
            EXECUTE format('CREATE OPERATOR erp_oracle.%s (FUNCTION = erp_oracle.text_%s_number, LEFTARG = text,'
                           ' RIGHTARG = numeric, COMMUTATOR = OPERATOR(erp_oracle.%s), NEGATOR = OPERATOR(erp_oracle.%s))',
                           op.name, op.word, op.commutator, op.negator);
        END IF;
        IF NOT EXISTS (SELECT FROM pg_operator WHERE oprname = op.name AND oprcode <> 0
                          AND oprnamespace = 'erp_oracle'::regnamespace
                          AND oprleft = 'numeric'::regtype AND oprright = 'text'::regtype) THEN
            EXECUTE format('CREATE OPERATOR erp_oracle.%s (FUNCTION = erp_oracle.number_%s_text, LEFTARG = numeric,'
                           ' RIGHTARG = text, COMMUTATOR = OPERATOR(erp_oracle.%s), NEGATOR = OPERATOR(erp_oracle.%s))',
                           op.name, op.word, op.commutator, op.negator);
        END IF;
    END LOOP;
END
$$;

-- UPPER, LOWER and LIKE of a number work on its text. PostgreSQL's own are right for text (accents
-- included) in a UTF-8 database with a UTF-8 collation; the text ones here only answer a call that
-- names the schema, and stay PostgreSQL's own expression once inlined (an index on upper(col) serves).
CREATE OR REPLACE FUNCTION erp_oracle.upper(value text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pg_catalog.upper(value);

CREATE OR REPLACE FUNCTION erp_oracle.lower(value text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pg_catalog.lower(value);

CREATE OR REPLACE FUNCTION erp_oracle.upper(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.ora_text(value);

CREATE OR REPLACE FUNCTION erp_oracle.lower(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.ora_text(value);

CREATE OR REPLACE FUNCTION erp_oracle.number_like(value numeric, pattern text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.ora_text(value) LIKE pattern;

CREATE OR REPLACE FUNCTION erp_oracle.number_not_like(value numeric, pattern text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.ora_text(value) NOT LIKE pattern;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_operator WHERE oprname = '~~' AND oprcode <> 0
                      AND oprnamespace = 'erp_oracle'::regnamespace
                      AND oprleft = 'numeric'::regtype AND oprright = 'text'::regtype) THEN
        CREATE OPERATOR erp_oracle.~~ (FUNCTION = erp_oracle.number_like, LEFTARG = numeric, RIGHTARG = text,
                                       NEGATOR = OPERATOR(erp_oracle.!~~));
    END IF;
    IF NOT EXISTS (SELECT FROM pg_operator WHERE oprname = '!~~' AND oprcode <> 0
                      AND oprnamespace = 'erp_oracle'::regnamespace
                      AND oprleft = 'numeric'::regtype AND oprright = 'text'::regtype) THEN
        CREATE OPERATOR erp_oracle.!~~ (FUNCTION = erp_oracle.number_not_like, LEFTARG = numeric, RIGHTARG = text,
                                        NEGATOR = OPERATOR(erp_oracle.~~));
    END IF;
END
$$;

-- a || b: NULL counts as empty text, and an empty result is NULL.
DO $$
DECLARE
    a text;
    b text;
BEGIN
    FOREACH a IN ARRAY ARRAY['text', 'numeric', 'timestamp'] LOOP
        FOREACH b IN ARRAY ARRAY['text', 'numeric', 'timestamp'] LOOP
            EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.ora_concat(a %s, b %s) RETURNS text LANGUAGE sql %s'
                           ' PARALLEL SAFE RETURN nullif(coalesce(erp_oracle.ora_text(a), %L) || coalesce(erp_oracle.ora_text(b), %L), %L)',
                           a, b, CASE WHEN 'timestamp' IN (a, b) THEN 'STABLE' ELSE 'IMMUTABLE' END, '', '', '');
        END LOOP;
    END LOOP;
END
$$;

-- NVL: the second value takes the type of the first, as the host database converts it.
CREATE OR REPLACE FUNCTION erp_oracle.nvl(value text, otherwise text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(nullif(value, ''), nullif(otherwise, ''));

CREATE OR REPLACE FUNCTION erp_oracle.nvl(value text, otherwise numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(nullif(value, ''), erp_oracle.ora_text(otherwise));

CREATE OR REPLACE FUNCTION erp_oracle.nvl(value numeric, otherwise numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(value, otherwise);

CREATE OR REPLACE FUNCTION erp_oracle.nvl(value numeric, otherwise text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(value, erp_oracle.to_number(otherwise));

CREATE OR REPLACE FUNCTION erp_oracle.nvl(value timestamp, otherwise timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN coalesce(value, otherwise);

-- SUBSTR: position 0 counts as 1, a negative one counts from the end; a position outside the text or
-- a length under 1 gives NULL. Positions and lengths are truncated, not rounded. Besides the integer
-- ones, positions and lengths are double precision, the type PostgreSQL prefers for a bind without a
-- type; with numeric as well such a call would have two equal candidates.
-- substr_start is the 1-based start of position pos in a text of n characters, NULL when outside it.
CREATE OR REPLACE FUNCTION erp_oracle.substr_start(n integer, pos double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE
    WHEN pos > -1 AND pos < 1 THEN CASE WHEN n > 0 THEN 1 END
    WHEN pos >= 1 THEN CASE WHEN pos < n + 1 THEN pg_catalog.trunc(pos)::integer END
    WHEN pos > -(n + 1) THEN n + pg_catalog.trunc(pos)::integer + 1
END;

CREATE OR REPLACE FUNCTION erp_oracle.substr(value text, pos double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN nullif(pg_catalog.substr(value, erp_oracle.substr_start(length(value), pos)), '');

CREATE OR REPLACE FUNCTION erp_oracle.substr(value text, pos double precision, len double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN nullif(pg_catalog.substr(value, erp_oracle.substr_start(length(value), pos),
                                CASE WHEN len >= 1 THEN least(pg_catalog.trunc(len), 2147483647)::integer ELSE 0 END), '');

CREATE OR REPLACE FUNCTION erp_oracle.substr(value text, pos integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.substr(value, pos::double precision);

CREATE OR REPLACE FUNCTION erp_oracle.substr(value text, pos integer, len integer) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.substr(value, pos::double precision, len::double precision);

CREATE OR REPLACE FUNCTION erp_oracle.substr(value numeric, pos double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.substr(erp_oracle.ora_text(value), pos);

CREATE OR REPLACE FUNCTION erp_oracle.substr(value numeric, pos double precision, len double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.substr(erp_oracle.ora_text(value), pos, len);

-- LPAD and RPAD: NULL for a width under 1 or an empty fill; a longer text is cut to the width. Widths
-- are integer or double precision, as SUBSTR's positions.
DO $$
DECLARE
    side text;
BEGIN
    FOREACH side IN ARRAY ARRAY['lpad', 'rpad'] LOOP
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.%1$s(value text, width double precision, fill text) RETURNS text'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE'
                       ' RETURN CASE WHEN width >= 1 AND fill <> %2$L'
                       ' THEN nullif(pg_catalog.%1$s(nullif(value, %2$L), pg_catalog.trunc(width)::integer, fill), %2$L) END', side, '');
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.%1$s(value text, width double precision) RETURNS text'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN erp_oracle.%1$s(value, width, %2$L)', side, ' ');
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.%1$s(value text, width integer, fill text) RETURNS text'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN erp_oracle.%1$s(value, width::double precision, fill)', side);
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.%1$s(value text, width integer) RETURNS text'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN erp_oracle.%1$s(value, width::double precision, %2$L)', side, ' ');
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.%1$s(value numeric, width double precision, fill text) RETURNS text'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN erp_oracle.%1$s(erp_oracle.ora_text(value), width, fill)', side);
        EXECUTE format('CREATE OR REPLACE FUNCTION erp_oracle.%1$s(value numeric, width double precision) RETURNS text'
                       ' LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN erp_oracle.%1$s(erp_oracle.ora_text(value), width, %2$L)', side, ' ');
    END LOOP;
END
$$;

-- TO_DATE(text[, format]): the elements YYYY, MM, DD, HH24 (HH is the same), MI and SS; any of the
-- punctuation / - . , ; : in the text stands for any of them in the format ('31/01/2024' under
-- 'DD-MM-YYYY'). Fields the format leaves out are those of 1900-01-01 00:00:00, as on the desktop engine.
CREATE OR REPLACE FUNCTION erp_oracle.to_date(value text, format text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    rest text := upper(format);
    pattern text := '';
    fields text[] := '{}';
    element text;
    parts text[];
    field_value integer[] := ARRAY[1900, 1, 1, 0, 0, 0];   -- year, month, day, hour, minute, second
BEGIN
    IF value = '' OR format = '' THEN
        RETURN NULL;
    END IF;
    WHILE rest <> '' LOOP
        element := (regexp_match(rest, '^(YYYY|MM|DD|HH24|HH|MI|SS)'))[1];
        IF element IS NOT NULL THEN
            pattern := pattern || CASE WHEN element = 'YYYY' THEN '(\d{4})' ELSE '(\d{1,2})' END;
            fields := fields || CASE element WHEN 'HH24' THEN 'HH' ELSE element END;
        ELSE
            element := left(rest, 1);
            IF element ~ '[A-Z0-9]' THEN
                RAISE EXCEPTION USING ERRCODE = '22007', MESSAGE = 'ORA-01821: date format not recognized: ''' || format || '''';
            END IF;
            pattern := pattern || CASE WHEN strpos('/-.,;:', element) > 0 THEN '[/\-.,;:]'
                                       ELSE regexp_replace(element, '([^\w\s])', '\\\1') END;
        END IF;
        rest := pg_catalog.substr(rest, length(element) + 1);
    END LOOP;
    parts := regexp_match(btrim(value), '^' || pattern || '$');
    IF parts IS NOT NULL THEN
        FOR i IN 1 .. cardinality(fields) LOOP
            field_value[array_position(ARRAY['YYYY', 'MM', 'DD', 'HH', 'MI', 'SS'], fields[i])] := parts[i]::integer;
        END LOOP;
        BEGIN
            RETURN make_timestamp(field_value[1], field_value[2], field_value[3], field_value[4], field_value[5], field_value[6]);
        EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
            NULL;   -- 31/02, hour 25: reported below as any other text that is not a date
        END;
    END IF;
    RAISE EXCEPTION USING ERRCODE = '22007',
        MESSAGE = 'ORA-01858: ''' || value || ''' is not a valid date for the format ''' || format || '''';
END
$$;

CREATE OR REPLACE FUNCTION erp_oracle.to_date(value text) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.to_date(value, 'DD/MM/YYYY');

-- A date that arrives as text, as a bind without a type does: 'YYYY-MM-DD[ HH24:MI[:SS]]'.
CREATE OR REPLACE FUNCTION erp_oracle.stored_date(value text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN value IS NULL OR value = '' THEN NULL
    WHEN value ~ '^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2})?)?$' THEN value::timestamp
    ELSE erp_oracle.ora_raise('22P02', 'ORA-01722: invalid number: ''' || value || '''', NULL::timestamp)
END;

-- TRUNC(date[, format]) drops what is finer than the format (the day by default); TRUNC(number[, n])
-- is PostgreSQL's own.
CREATE OR REPLACE FUNCTION erp_oracle.trunc(value timestamp, format text) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE
    WHEN value IS NULL OR format IS NULL OR format = '' THEN NULL
    WHEN upper(format) IN ('DD', 'DDD', 'J') THEN date_trunc('day', value)
    WHEN upper(format) IN ('MM', 'MON', 'MONTH', 'RM') THEN date_trunc('month', value)
    WHEN upper(format) IN ('YYYY', 'SYYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYEAR') THEN date_trunc('year', value)
    WHEN upper(format) = 'Q' THEN date_trunc('quarter', value)
    WHEN upper(format) = 'IW' THEN date_trunc('week', value)
    WHEN upper(format) IN ('HH', 'HH12', 'HH24') THEN date_trunc('hour', value)
    WHEN upper(format) = 'MI' THEN date_trunc('minute', value)
    ELSE erp_oracle.ora_raise('22007', 'ORA-01821: date format not recognized: ''' || format || '''', NULL::timestamp)
END;

CREATE OR REPLACE FUNCTION erp_oracle.trunc(value timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN date_trunc('day', value);

CREATE OR REPLACE FUNCTION erp_oracle.trunc(value text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
RETURN date_trunc('day', erp_oracle.stored_date(value));

CREATE OR REPLACE FUNCTION erp_oracle.trunc(value text, format text) RETURNS timestamp
LANGUAGE sql STABLE PARALLEL SAFE
RETURN erp_oracle.trunc(erp_oracle.stored_date(value), format);

CREATE OR REPLACE FUNCTION erp_oracle.trunc(value numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pg_catalog.trunc(value);

CREATE OR REPLACE FUNCTION erp_oracle.trunc(value numeric, places integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN pg_catalog.trunc(value, places);

-- TO_CHAR: a date in the format's Oracle elements, a number as the host database writes it or in its
-- format; without a format a date is 'YYYY-MM-DD HH24:MI:SS'. A text that holds a date (a bind without
-- a type) is formatted as the date; any other text is returned as it is.
CREATE OR REPLACE FUNCTION erp_oracle.to_char(value timestamp, format text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN nullif(pg_catalog.to_char(value, format), '');

CREATE OR REPLACE FUNCTION erp_oracle.to_char(value timestamp) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN erp_oracle.ora_text(value);

CREATE OR REPLACE FUNCTION erp_oracle.to_char(value numeric, format text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN nullif(pg_catalog.to_char(value, format), '');

CREATE OR REPLACE FUNCTION erp_oracle.to_char(value numeric) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN erp_oracle.ora_text(value);

CREATE OR REPLACE FUNCTION erp_oracle.to_char(value text, format text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE
RETURN CASE
    WHEN value ~ '^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2})?)?$' THEN erp_oracle.to_char(value::timestamp, format)
    ELSE nullif(value, '')
END;

CREATE OR REPLACE FUNCTION erp_oracle.to_char(value text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN nullif(value, '');

-- ADD_MONTHS: from the last day of a month, or past the end of a shorter one, to the last day of the
-- target month; the time of day stays.
CREATE OR REPLACE FUNCTION erp_oracle.add_months(value timestamp, months numeric) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE
    WHEN value::date = (date_trunc('month', value) + interval '1 month - 1 day')::date
    THEN date_trunc('month', value) + make_interval(months => pg_catalog.trunc(months)::integer + 1) - interval '1 day'
         + (value - date_trunc('day', value))
    ELSE value + make_interval(months => pg_catalog.trunc(months)::integer)
END;

-- LAST_DAY: the last day of the month, at the same time of day.
CREATE OR REPLACE FUNCTION erp_oracle.last_day(value timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN date_trunc('month', value) + interval '1 month - 1 day' + (value - date_trunc('day', value));

-- Read by the engine: the schema is created again when this is missing or lower than its own copy's.
CREATE OR REPLACE FUNCTION erp_oracle.version() RETURNS int LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT 1';
