"""Reads an .xlsx file with openpyxl and prints what the sheet holds as JSON:
size, merged ranges, column widths and, per cell of A..F, value, type,
number format, horizontal alignment and border styles. Exit 3 without openpyxl."""
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
out = {
    "sheets": len(wb.worksheets),
    "max_row": ws.max_row,
    "merged": sorted(str(r) for r in ws.merged_cells.ranges),
    "widths": {},
    "cells": {},
}
# One <col> element may cover several columns.
for dim in ws.column_dimensions.values():
    if dim.min and dim.max and dim.customWidth:
        for i in range(dim.min, dim.max + 1):
            out["widths"][openpyxl.utils.get_column_letter(i)] = dim.width
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, min_col=1, max_col=6):
    for cell in row:
        b = cell.border
        out["cells"][cell.coordinate] = {
            "value": cell.value,
            "type": cell.data_type,
            "format": cell.number_format,
            "align": cell.alignment.horizontal,
            "border": [b.left.style, b.right.style, b.top.style, b.bottom.style],
        }
print(json.dumps(out, ensure_ascii=False))
