BEGIN
  KELBA.PKG_KELBA.SET_EMPRESA(:empresa);
  IF :x IS NOT NULL -- preenchido
  THEN DELETE kelba.t WHERE a = :x;
  ELSIF :y = 1 THEN UPDATE kelba.t SET b = NVL(:y, 0);
  ELSE NULL;
  END IF;
  COMMIT;
END;