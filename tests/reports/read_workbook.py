#!/usr/bin/python3
"""Dumps an .xlsx workbook as read by openpyxl, one record per line, for the
C++ tests (workbook_reader.h). Fields are tab-separated; tabs, line breaks
and backslashes inside them are escaped with a backslash.

  P  title  creator  created(ISO)
  S  sheet  freeze_panes  autofilter_ref
  C  sheet  row  col  type  value  cached  number_format  bold
       type: n number, s text, d date-time, f formula (cached: its stored value)
  L  sheet  row  outline_level          (rows with a level only)
  W  sheet  column_letter  width        (columns with a width only)
  V  sheet  row  col  written           (number cells and formula values: the
                                          text stored in the file, as written)
"""
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.utils.cell import coordinate_to_tuple

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def written_numbers(path):
    """(sheet, row, col, text) of every cell whose <v> holds a number, as the
    file stores it: a reader's float would hide how it was written."""
    out = []
    with zipfile.ZipFile(path) as z:
        targets = {r.get("Id"): r.get("Target")
                   for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(PKG_REL + "Relationship")}
        for sheet in ET.fromstring(z.read("xl/workbook.xml")).iter(MAIN + "sheet"):
            target = targets[sheet.get(REL + "id")]
            part = target.lstrip("/") if target.startswith("/") else posixpath.normpath("xl/" + target)
            for c in ET.fromstring(z.read(part)).iter(MAIN + "c"):
                v = c.find(MAIN + "v")
                if v is None or c.get("t", "n") != "n":
                    continue
                row, col = coordinate_to_tuple(c.get("r"))
                out.append(["V", sheet.get("name"), row, col, v.text or ""])
    return out


def esc(v):
    s = "" if v is None else str(v)
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def value_text(v):
    if isinstance(v, float):
        return repr(v)
    if hasattr(v, "isoformat"):
        return v.isoformat()
    return v


def main(path):
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    p = formulas.properties
    out = [["P", p.title, p.creator, p.created.isoformat() if p.created else ""]]
    for ws in formulas.worksheets:
        wv = values[ws.title]
        out.append(["S", ws.title, ws.freeze_panes, ws.auto_filter.ref])
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                if c.data_type == "f":
                    kind, cached = "f", value_text(wv[c.coordinate].value)
                elif c.is_date:
                    kind, cached = "d", ""
                elif c.data_type == "n":
                    kind, cached = "n", ""
                else:
                    kind, cached = "s", ""
                out.append(["C", ws.title, c.row, c.column, kind, value_text(c.value), cached, c.number_format,
                            int(bool(c.font and c.font.b))])
        for r, dim in ws.row_dimensions.items():
            if dim.outline_level:
                out.append(["L", ws.title, r, dim.outline_level])
        for letter, dim in ws.column_dimensions.items():
            if dim.width:
                out.append(["W", ws.title, letter, repr(float(dim.width))])
    out.extend(written_numbers(path))
    sys.stdout.write("".join("\t".join(esc(f) for f in rec) + "\n" for rec in out))


if __name__ == "__main__":
    main(sys.argv[1])
