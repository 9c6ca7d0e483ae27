#!/usr/bin/env python3
"""Writes the archives of client 5 that the restore's tests open, one file per case, into
a folder: good.zip, which a restore must take, and hostile archives, each good.zip with
one fault (made with zipfile, and with raw bytes where zipfile will not make the fault).

Usage: make_restore_archives.py FOLDER
"""
import datetime
import io
import os
import shutil
import struct
import sys
import zipfile
import warnings
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zip"))
# The raw-byte helpers of the reader's own cases.
from make_archives import CENTRAL, END, LOCAL, offsets, put16, put32  # noqa: E402

CLIENT = 5
WHEN = (2026, 12, 17, 20, 30, 14)
UNIX_WHEN = 1797539414

# The client table's nine fields: name, type, length.
LAYOUT = [("BROJ", "N", 4), ("DATUM", "D", 8), ("NAZIV", "C", 35), ("ADRESA", "C", 35), ("ZIRO", "C", 35),
          ("NAZIV1", "C", 35), ("TELEFON", "C", 35), ("GRUPA", "C", 20), ("BRISATI", "L", 1)]


def field_bytes(kind, length, value):
    if kind == "N":
        return str(value).rjust(length).encode()
    if kind == "L":
        return b"T" if value else b"F"
    return value.encode("cp1250").ljust(length)[:length]


def table(records, layout=LAYOUT):
    """A dBase III table of the records (each a list of values in layout order)."""
    header_length = 32 + 32 * len(layout) + 1
    record_length = 1 + sum(length for _, _, length in layout)
    out = bytearray(struct.pack("<BBBBIHH20x", 0x03, 126, 12, 17, len(records), header_length, record_length))
    for name, kind, length in layout:
        out += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), length, 0)
    out += b"\r"
    for record in records:
        out += b" " + b"".join(field_bytes(kind, length, value) for (_, kind, length), value in zip(layout, record))
    return bytes(out + b"\x1a")


def client_record(number=CLIENT):
    return [number, "20261201", "Peti Čošak d.o.o.", "Ilica 5", "2360000-1101", "", "01 4567 890", "A", True]


def data_text(size, seed):
    words = [b"ZAGREB ", b"SPLIT ", b"d.o.o. ", b"RACUN ", b"1234.56 ", b"KLIJENT ", b"%d " % seed]
    out = bytearray()
    n = 0
    while len(out) < size:
        out += words[(n * 7 + n // 3 + seed) % len(words)]
        n += 1
    return bytes(out[:size])


# The client's folders: (entry name, bytes or None for a folder).
FOLDERS = [
    ("FIZO/KL_005/", None),
    ("FIZO/KL_005/racun.dbf", data_text(20000, 1)),
    ("FIZO/KL_005/SUB/", None),
    ("FIZO/KL_005/SUB/prazna.txt", b""),
    ("MORV/KL_005/", None),
    ("MORV/KL_005/a.txt", data_text(3000, 2)),
]


def contents(files, number=CLIENT):
    lines = ["Delvoka: arhiva klijenta", "Klijent: %d" % number, "Naziv: Peti Čošak d.o.o.",
             "Arhivirano: 2026-12-17 20:30:15", "Radna stanica: STANICA", "Korisnik: ana",
             "Program: delvoka 1.1", "Datoteke (veličina, vrijeme, CRC-32, ime):"]
    for name, data, *size in files:
        if data is None:
            continue
        size = size[0] if size else len(data)
        escaped = "".join("%%%02X" % ord(c) if ord(c) < 32 or c in "%\x7f" else c for c in name)
        lines.append("%d\t2026-12-17 20:30:14\t%08x\t%s" % (size, zlib.crc32(data), escaped))
    return ("\r\n".join(lines) + "\r\n").encode()


def info(name, system=0, mode=None):
    entry = zipfile.ZipInfo(name, WHEN)
    entry.create_system = system
    folder = name.endswith("/")
    if mode is None:
        mode = 0o40755 if folder else 0o100644
    entry.external_attr = (mode << 16) | (0x10 if folder else 0)
    entry.compress_type = zipfile.ZIP_DEFLATED
    # The extended timestamp the tool's own writer gives every entry: without it a
    # restored entry keeps the time it was written, and two restores would differ.
    entry.extra = struct.pack("<HHBi", 0x5455, 5, 1, UNIX_WHEN)
    return entry


def archive(folders=None, listed=None, record=None, extra=(), level=6):
    """good.zip with other folders, another list in sadrzaj.txt, another klijent.dbf, or
    extra entries (zipfile.ZipInfo, bytes)."""
    folders = FOLDERS if folders is None else folders
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as out:
        for name, data in folders:
            out.writestr(info(name), b"" if data is None else data)
        for entry, data in extra:
            out.writestr(entry, data)
        out.writestr(info("klijent.dbf"), table([client_record()]) if record is None else record)
        out.writestr(info("sadrzaj.txt"), contents(folders if listed is None else listed))
    return bytearray(buffer.getvalue())


def with_file(name, data=b"x", mode=None, system=0):
    """good.zip with one more file, listed in sadrzaj.txt as it is."""
    listed = FOLDERS + [(name, data)]
    return archive(listed=listed, extra=[(info(name, system, mode), data)])


def header_of(data, signature, name):
    """The offset of the header of `signature` for entry `name`."""
    name_at = {LOCAL: 30, CENTRAL: 46}[signature]
    for at in offsets(data, signature):
        length = struct.unpack_from("<H", data, at + {LOCAL: 26, CENTRAL: 28}[signature])[0]
        if bytes(data[at + name_at:at + name_at + length]) == name.encode():
            return at
    raise KeyError(name)


def both_headers(data, name, local_field, central_field, change):
    change(data, header_of(data, LOCAL, name) + local_field)
    change(data, header_of(data, CENTRAL, name) + central_field)
    return data


# --- The cases ------------------------------------------------------------------------

def good():
    return archive()


def name_dot_dot():
    return with_file("FIZO/KL_005/../../x.txt")


def name_absolute():
    return with_file("/FIZO/KL_005/x.txt")


def name_drive_letter():
    return with_file("C:/FIZO/KL_005/x.txt")


def name_backslash():
    return with_file("FIZO/KL_005\\x.txt")


def name_control_byte():
    return with_file("FIZO/KL_005/x\x01.txt")


def name_empty_component():
    return with_file("FIZO/KL_005//x.txt")


def name_unknown_module():
    return with_file("NEPOZNAT/KL_005/x.txt")


def name_other_client():
    return with_file("FIZO/KL_006/x.txt")


def name_case_twin():
    return with_file("FIZO/KL_005/RACUN.dbf", data_text(20000, 1))


def name_module_twin():
    return with_file("fizo/KL_005/x.txt")


def name_duplicate():
    return archive(extra=[(info("FIZO/KL_005/racun.dbf"), data_text(20000, 1))])


def name_file_and_folder():
    return with_file("FIZO/KL_005/racun.dbf/x.txt")


def name_outside_modules():
    return with_file("x.txt")


def windows_colon():
    return with_file("FIZO/KL_005/a:b.txt")


def windows_question_mark():
    return with_file("FIZO/KL_005/a?.txt")


def windows_device_name():
    return with_file("FIZO/KL_005/CON.txt")


def windows_trailing_dot():
    return with_file("FIZO/KL_005/kraj.")


def windows_trailing_blank():
    return with_file("FIZO/KL_005/SUB /x.txt")


def kind_symlink():
    return with_file("FIZO/KL_005/veza", b"/etc/passwd", mode=0o120777, system=3)


def kind_device():
    return with_file("FIZO/KL_005/uredaj", b"", mode=0o020644, system=3)


def reader_encrypted():
    data = archive()
    flag = lambda d, at: put16(d, at, struct.unpack_from("<H", d, at)[0] | 1)
    return both_headers(data, "MORV/KL_005/a.txt", 6, 8, flag)


def reader_unsupported_method():
    listed = FOLDERS + [("FIZO/KL_005/b.txt", b"bzip2")]
    bz = zipfile.ZipInfo("FIZO/KL_005/b.txt", WHEN)
    bz.compress_type = zipfile.ZIP_BZIP2
    return archive(listed=listed, extra=[(bz, b"bzip2")])


def declared_size(size):
    """good.zip whose last file declares `size` bytes, in both headers and the list alike:
    only its data tells the truth."""
    name, data = FOLDERS[-1]
    data = archive(listed=FOLDERS[:-1] + [(name, data, size)])
    return both_headers(data, name, 22, 24, lambda d, at: put32(d, at, size))


def reader_size_lie():
    return declared_size(3100)


def reader_inflates_past_size():
    return declared_size(2000)


def reader_ratio_bomb():
    # Deflate gives zeros at about 1,030:1; the other entries weigh little beside these.
    zeros = bytes(200 << 20)
    listed = FOLDERS + [("FIZO/KL_005/nule.bin", zeros)]
    return archive(listed=listed, extra=[(info("FIZO/KL_005/nule.bin"), zeros)], level=9)


def reader_central_local_mismatch():
    data = archive()
    at = header_of(data, LOCAL, "MORV/KL_005/a.txt") + 30
    data[at:at + 17] = b"MORV/KL_005/b.txt"
    return data


def reader_overlapping_entries():
    """A second central entry for the first one's local header and data."""
    data = archive()
    central, end = header_of(data, CENTRAL, "MORV/KL_005/a.txt"), data.rfind(END)
    length = 46 + sum(struct.unpack_from("<HHH", data, central + 28))
    record = bytearray(data[central:central + length])
    out = data[:end] + record + data[end:]
    end = out.rfind(END)
    count = struct.unpack_from("<H", out, end + 8)[0] + 1
    put16(out, end + 8, count)
    put16(out, end + 10, count)
    put32(out, end + 12, struct.unpack_from("<I", out, end + 12)[0] + length)
    return out


def record_two_records():
    return archive(record=table([client_record(), client_record()]))


def record_wrong_number():
    return archive(record=table([client_record(6)]))


def record_wrong_layout():
    layout = [(n, k, 30 if n == "NAZIV" else length) for n, k, length in LAYOUT]
    return archive(record=table([client_record()], layout))


def record_not_a_table():
    return archive(record=b"this is no table at all" * 20)


def record_missing():
    data = archive()
    return data.replace(b"klijent.dbf", b"klijent.txt")


def contents_file_absent():
    return archive(listed=FOLDERS + [("FIZO/KL_005/nema.txt", b"gone")])


def contents_crc_differs():
    listed = FOLDERS[:-1] + [("MORV/KL_005/a.txt", data_text(3000, 3))]
    return archive(listed=listed)


def contents_file_unlisted():
    return archive(listed=FOLDERS[:-1])


def main():
    warnings.simplefilter("ignore")  # the duplicate entry is the point of its case
    folder = sys.argv[1]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    prefixes = ("good", "name_", "windows_", "kind_", "reader_", "record_", "contents_")
    for name, make in list(globals().items()):
        if callable(make) and name.startswith(prefixes) and name != "good_" and make.__module__ == "__main__":
            with open(os.path.join(folder, name + ".zip"), "wb") as out:
                out.write(bytes(make()))


if __name__ == "__main__":
    main()
