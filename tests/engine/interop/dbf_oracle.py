"""Independent readers and a writer of DBF tables for the engine's interoperability
tests: Debian's python3-dbf and python3-dbfread, driven from the outside.

    dbf_oracle.py read-dbf PATH       records as python3-dbf reads them, in file order
    dbf_oracle.py read-dbfread PATH   records as python3-dbfread reads them, sorted
    dbf_oracle.py write-dbf PATH      writes a client table with python3-dbf

Each record is printed as one line: "*" or " " for the deleted flag, then every field
value after a TAB: text without trailing blanks (UTF-8), a whole number in decimal,
a date as YYYYMMDD ("" when empty), a logical as T or F.
"""
import datetime
import sys

ENCODING = "cp1250"
CLIENT_LAYOUT = ("BROJ N(4,0); DATUM D; NAZIV C(35); ADRESA C(35); ZIRO C(35); "
                 "NAZIV1 C(35); TELEFON C(35); GRUPA C(20); BRISATI L")


def text_of(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.strftime("%Y%m%d")
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    if isinstance(value, str):
        return value.rstrip(" ")
    return str(value)


def line(deleted, values, logical_fields):
    shown = []
    for index, value in enumerate(values):
        if index in logical_fields and value is None:
            value = False
        shown.append(text_of(value))
    return ("*" if deleted else " ") + "\t" + "\t".join(shown)


def read_with_dbf(path):
    import dbf
    table = dbf.Table(path, codepage=ENCODING)
    table.open(dbf.READ_ONLY)
    names = table.field_names
    logical = {i for i, name in enumerate(names) if table.field_info(name)[0] == ord("L")}
    for record in table:
        print(line(dbf.is_deleted(record), [record[name] for name in names], logical))
    table.close()


def read_with_dbfread(path):
    import dbfread
    table = dbfread.DBF(path, encoding=ENCODING, load=True)
    logical = {i for i, field in enumerate(table.fields) if field.type == "L"}
    lines = [line(False, list(r.values()), logical) for r in table.records]
    lines += [line(True, list(r.values()), logical) for r in table.deleted]
    for text in sorted(lines):
        print(text)


def write_with_dbf(path):
    import dbf
    table = dbf.Table(path, CLIENT_LAYOUT, codepage=ENCODING)
    table.open(dbf.READ_WRITE)
    rows = [
        (1, datetime.date(2015, 3, 1), "Šilo d.o.o.", "Ćirilska 1", "2360000-1", "", "01/111", "A", False),
        (2, None, "Đak i sin", "Žutska 22", "", "Naziv dva", "", "B", True),
        (-7, datetime.date(2016, 2, 29), "Čep", "", "", "", "", "", False),
        (9999, datetime.date(1999, 12, 31), "  vodeći razmak", "", "", "", "", "GRUPA", True),
    ]
    for row in rows:
        table.append(row)
    dbf.delete(table[2])
    table.close()
    read_with_dbf(path)


if __name__ == "__main__":
    mode, target = sys.argv[1], sys.argv[2]
    {"read-dbf": read_with_dbf, "read-dbfread": read_with_dbfread, "write-dbf": write_with_dbf}[mode](target)
