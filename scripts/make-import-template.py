#!/usr/bin/env python3
"""Writes the node import templates that ship beside the program:
resources/ImportingTemplate.csv and resources/ImportingTemplate.xlsx.

Both carry the same header row; the CSV file has the instructions as comment lines above it, the
spreadsheet on a second sheet. The spreadsheet's zip entries are stored, not compressed, so that a
test can read its header without an unzip library, and the file is the same byte for byte on
every run. Run it again after changing the header or the instructions, and commit both files.
"""

import os
import zipfile
from xml.sax.saxutils import escape

HEADER = ["EUID", "Install Code", "Name", "Device Type", "X", "Y", "Gateway SN", "Description"]

INSTRUCTIONS = [
    "VarnexZ import template for nodes (light fixtures, sensors, meters) and gateways.",
    "Lines that start with #, / or * are comments; empty lines are passed over.",
    "One node per line below the header. The columns may stand in any order; EUID and "
    "Install Code are required, the others may be left out.",
    "EUID: 16 hexadecimal digits, or N.A. for a node without one.",
    "Install Code: the 36 hexadecimal digits of the label (32 code digits and the 4-digit "
    "check value), or zeros for the generic install code.",
    "Name: at most 32 characters. Device Type: a device type name as VarnexZ lists it.",
    "X and Y: the position on the map in pixels. Left empty, new nodes are placed in a line "
    "from the crosshair.",
    "Gateway SN: the 8 hexadecimal digits of the node's gateway. Description: any text.",
    "Text with commas goes between double quotes; a double quote inside it is written twice, "
    "and <cr> stands for a line break.",
    "Gateways come after the nodes: a line that starts with the word Gateway, then one line "
    "per gateway with its serial number (8 hexadecimal digits), name, network (ZA01 to ZH16), "
    "x, y and description.",
]

# Columns whose values a spreadsheet must keep as typed text: EUIDs, codes and serial numbers
# made only of decimal digits would otherwise turn into numbers and lose their leading zeros.
TEXT_COLUMNS = {"EUID", "Install Code", "Name", "Device Type", "Gateway SN", "Description"}
WIDTHS = {"EUID": 20, "Install Code": 42, "Name": 24, "Device Type": 36, "X": 10, "Y": 10,
          "Gateway SN": 12, "Description": 40}

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELATIONSHIPS = "http://schemas.openxmlformats.org/package/2006/relationships"
DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# Cell styles of styles.xml: 0 plain, 1 text, 2 bold, 3 bold text.
PLAIN, TEXT, BOLD, BOLD_TEXT = range(4)


def column_letter(index):
    return chr(ord("A") + index)


def inline_cell(reference, text, style):
    return (f'<c r="{reference}" s="{style}" t="inlineStr"><is><t xml:space="preserve">'
            f'{escape(text)}</t></is></c>')


def header_sheet():
    columns = "".join(
        f'<col min="{i + 1}" max="{i + 1}" width="{WIDTHS[name]}" customWidth="1"'
        + (f' style="{TEXT}"' if name in TEXT_COLUMNS else "") + "/>"
        for i, name in enumerate(HEADER))
    cells = "".join(
        inline_cell(f"{column_letter(i)}1", name, BOLD_TEXT if name in TEXT_COLUMNS else BOLD)
        for i, name in enumerate(HEADER))
    return (DECLARATION + f'<worksheet xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}">'
            '<sheetViews><sheetView tabSelected="1" workbookViewId="0">'
            '<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>'
            '</sheetView></sheetViews>'
            '<sheetFormatPr defaultRowHeight="15"/>'
            f'<cols>{columns}</cols>'
            f'<sheetData><row r="1">{cells}</row></sheetData>'
            '</worksheet>')


def instructions_sheet():
    rows = "".join(
        f'<row r="{n + 1}">{inline_cell(f"A{n + 1}", line, BOLD if n == 0 else PLAIN)}</row>'
        for n, line in enumerate(INSTRUCTIONS))
    return (DECLARATION + f'<worksheet xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}">'
            '<sheetViews><sheetView workbookViewId="0"/></sheetViews>'
            '<sheetFormatPr defaultRowHeight="15"/>'
            '<cols><col min="1" max="1" width="120" customWidth="1"/></cols>'
            f'<sheetData>{rows}</sheetData>'
            '</worksheet>')


def styles():
    return (DECLARATION + f'<styleSheet xmlns="{MAIN}">'
            '<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>'
            '<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>'
            '<fills count="2"><fill><patternFill patternType="none"/></fill>'
            '<fill><patternFill patternType="gray125"/></fill></fills>'
            '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border>'
            '</borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
            '</cellStyleXfs>'
            '<cellXfs count="4">'
            '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" '
            'applyNumberFormat="1"/>'
            '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
            '<xf numFmtId="49" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" '
            'applyNumberFormat="1"/>'
            '</cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/>'
            '</cellStyles>'
            '</styleSheet>')


def parts():
    sheet_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"
    return [
        ("[Content_Types].xml", DECLARATION +
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" '
         'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{sheet_type}"/>'
         f'<Override PartName="/xl/worksheets/sheet2.xml" ContentType="{sheet_type}"/>'
         '<Override PartName="/xl/styles.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
         '<Override PartName="/docProps/core.xml" '
         'ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
         '<Override PartName="/docProps/app.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.extended-properties+xml"/>'
         '</Types>'),
        ("_rels/.rels", DECLARATION +
         f'<Relationships xmlns="{PACKAGE_RELATIONSHIPS}">'
         f'<Relationship Id="rId1" Type="{RELATIONSHIPS}/officeDocument" '
         'Target="xl/workbook.xml"/>'
         '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/'
         'relationships/metadata/core-properties" Target="docProps/core.xml"/>'
         f'<Relationship Id="rId3" Type="{RELATIONSHIPS}/extended-properties" '
         'Target="docProps/app.xml"/>'
         '</Relationships>'),
        ("docProps/app.xml", DECLARATION +
         '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
         'extended-properties"><Application>VarnexZ</Application></Properties>'),
        ("docProps/core.xml", DECLARATION +
         '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/'
         'metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
         '<dc:title>PMU Import Template</dc:title><dc:creator>Orbisel Software</dc:creator>'
         '</cp:coreProperties>'),
        ("xl/workbook.xml", DECLARATION +
         f'<workbook xmlns="{MAIN}" xmlns:r="{RELATIONSHIPS}">'
         '<bookViews><workbookView activeTab="0"/></bookViews>'
         '<sheets><sheet name="Nodes" sheetId="1" r:id="rId1"/>'
         '<sheet name="Instructions" sheetId="2" r:id="rId2"/></sheets>'
         '</workbook>'),
        ("xl/_rels/workbook.xml.rels", DECLARATION +
         f'<Relationships xmlns="{PACKAGE_RELATIONSHIPS}">'
         f'<Relationship Id="rId1" Type="{RELATIONSHIPS}/worksheet" '
         'Target="worksheets/sheet1.xml"/>'
         f'<Relationship Id="rId2" Type="{RELATIONSHIPS}/worksheet" '
         'Target="worksheets/sheet2.xml"/>'
         f'<Relationship Id="rId3" Type="{RELATIONSHIPS}/styles" Target="styles.xml"/>'
         '</Relationships>'),
        ("xl/styles.xml", styles()),
        ("xl/worksheets/sheet1.xml", header_sheet()),
        ("xl/worksheets/sheet2.xml", instructions_sheet()),
    ]


def write_xlsx(path):
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_STORED) as archive:
        for name, text in parts():
            # A fixed time keeps the file the same on every run.
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED
            info.external_attr = 0o644 << 16
            archive.writestr(info, text.encode("utf-8"))


def write_csv(path):
    lines = ["# " + line for line in INSTRUCTIONS] + [",".join(HEADER)]
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write("\n".join(lines) + "\n")


def main():
    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    write_csv(os.path.join(resources, "ImportingTemplate.csv"))
    write_xlsx(os.path.join(resources, "ImportingTemplate.xlsx"))


if __name__ == "__main__":
    main()
