#!/usr/bin/env python3
"""Prints the first sheet of an XLSX file as JSON: one list per row, one object per cell with its
kind (text, number, date or empty), its value (dates as ISO text) and its number format."""
import json
import sys

import openpyxl


def cell(c):
    if c.value is None:
        return {"kind": "empty"}
    if c.is_date:
        return {"kind": "date", "value": c.value.isoformat(), "format": c.number_format}
    if isinstance(c.value, (int, float)):
        return {"kind": "number", "value": c.value, "format": c.number_format}
    return {"kind": "text", "value": c.value}


book = openpyxl.load_workbook(sys.argv[1], read_only=True)
sheet = book.worksheets[0]
print(json.dumps([[cell(c) for c in row] for row in sheet.iter_rows()]))
