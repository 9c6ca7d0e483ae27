#!/usr/bin/env python3
"""Writes the archives the reader's tests open, one file per case, into a folder:
hostile archives (each with one hazard, made with zipfile and then with raw bytes where
zipfile will not make the hazard), archives made by other tools that a strict reader must
still accept, and entries whose attributes make them links or special files.

Usage: make_archives.py FOLDER
"""
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

LOCAL = b"PK\x03\x04"
CENTRAL = b"PK\x01\x02"
END = b"PK\x05\x06"


def table_text(size):
    """Bytes shaped like a table's records: compress about as real tables do."""
    words = [b"ZAGREB", b"SPLIT", b"d.o.o.", b"RACUN", b"1234.56", b"  ", b"KLIJENT", b"2019"]
    out = bytearray()
    n = 0
    while len(out) < size:
        out += words[(n * 7 + n // 3) % len(words)] + b" " * (n % 5)
        n += 1
    return bytes(out[:size])


def plain(entries, **kwargs):
    """A zipfile archive of (name, bytes) entries, deflated."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, **kwargs) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return bytearray(buffer.getvalue())


def offsets(data, signature):
    found, at = [], data.find(signature)
    while at >= 0:
        found.append(at)
        at = data.find(signature, at + 1)
    return found


def end_at(data):
    return data.rfind(END)


def put16(data, at, value):
    data[at:at + 2] = struct.pack("<H", value)


def put32(data, at, value):
    data[at:at + 4] = struct.pack("<I", value)


def local_header(name, crc, method, compressed, size):
    return struct.pack("<4sHHHHHIIIHH", LOCAL, 20, 0, method, 0, 0x21, crc, compressed, size, len(name), 0) + name


def central_header(name, crc, method, compressed, size, offset):
    return struct.pack("<4sHHHHHHIIIHHHHHII", CENTRAL, 20, 20, 0, method, 0, 0x21, crc, compressed, size,
                       len(name), 0, 0, 0, 0, 0, offset) + name


def whole_archive(body, central, count):
    return body + central + struct.pack("<4sHHHHIIH", END, 0, 0, count, count, len(central), len(body), 0)


def deflated(data):
    compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def both_headers(data, local_field, central_field, change):
    """Applies change(data, offset) to the first local header's field and to the first
    central header's field (offsets relative to each header)."""
    change(data, offsets(data, LOCAL)[0] + local_field)
    change(data, offsets(data, CENTRAL)[0] + central_field)
    return data


def set_both(local_field, central_field, width, value):
    put = put16 if width == 2 else put32
    return lambda data: both_headers(data, local_field, central_field, lambda d, at: put(d, at, value))


def one_file():
    return plain([("KL_001/a.txt", table_text(5000))])


# Hostile archives: the reader must refuse each.

def hostile_not_zip():
    return bytes(range(256)) * 8


def hostile_empty():
    return b""


def hostile_cut_short():
    return one_file()[:-10]


def hostile_trailing_bytes():
    return one_file() + b"junk after the end record"


def hostile_multi_disk():
    data = one_file()
    put16(data, end_at(data) + 4, 1)  # number of this disk
    return data


def hostile_entry_on_other_disk():
    data = one_file()
    put16(data, offsets(data, CENTRAL)[0] + 34, 2)
    return data


def hostile_encrypted():
    return both_flags(one_file(), 0x0001)


def both_flags(data, bits):
    local, central = offsets(data, LOCAL)[0] + 6, offsets(data, CENTRAL)[0] + 8
    for at in (local, central):
        put16(data, at, struct.unpack_from("<H", data, at)[0] | bits)
    return data


def hostile_strong_encryption():
    return both_flags(one_file(), 0x0041)


def hostile_aes():
    return set_both(8, 10, 2, 99)(one_file())


def hostile_bzip2():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_BZIP2) as archive:
        archive.writestr("a.txt", table_text(3000))
    return buffer.getvalue()


def hostile_lzma():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_LZMA) as archive:
        archive.writestr("a.txt", table_text(3000))
    return buffer.getvalue()


def hostile_patched_data_flag():
    return both_flags(one_file(), 0x0020)


def hostile_name_differs():
    data = one_file()
    at = offsets(data, LOCAL)[0] + 30
    data[at:at + 6] = b"KL_002"
    return data


def hostile_size_differs():
    data = one_file()
    at = offsets(data, LOCAL)[0] + 22
    put32(data, at, struct.unpack_from("<I", data, at)[0] + 1)
    return data


def hostile_crc_differs():
    data = one_file()
    at = offsets(data, LOCAL)[0] + 14
    put32(data, at, struct.unpack_from("<I", data, at)[0] ^ 1)
    return data


def hostile_flags_differ():
    data = one_file()
    at = offsets(data, CENTRAL)[0] + 8
    put16(data, at, struct.unpack_from("<H", data, at)[0] ^ 0x0800)
    return data


def hostile_method_differs():
    data = one_file()
    put16(data, offsets(data, LOCAL)[0] + 8, 0)
    return data


def hostile_descriptor_differs():
    """A streamed archive (data descriptors) whose descriptor gives another CRC."""
    data = streamed_archive()
    at = data.find(b"PK\x07\x08")
    put32(data, at + 4, struct.unpack_from("<I", data, at + 4)[0] ^ 1)
    return data


def hostile_same_local_header_twice():
    """Two central entries of one name for one local header: the data counted twice."""
    data = one_file()
    central, end = offsets(data, CENTRAL)[0], end_at(data)
    record = bytes(data[central:end])
    out = data[:central] + record + record + data[end:]
    end = end_at(out)
    put16(out, end + 8, 2)
    put16(out, end + 10, 2)
    put32(out, end + 12, 2 * len(record))
    return out


def hostile_entry_inside_another():
    """Entry B's local header and data lie inside entry A's stored data."""
    inner_data = table_text(2000)
    inner_bytes = deflated(inner_data)
    crc_b = zlib.crc32(inner_data)
    name_a, name_b = b"KL_001/a.txt", b"KL_001/b.txt"
    local_b = local_header(name_b, crc_b, 8, len(inner_bytes), len(inner_data)) + inner_bytes
    crc_a = zlib.crc32(local_b)
    local_a = local_header(name_a, crc_a, 0, len(local_b), len(local_b))
    central = (central_header(name_a, crc_a, 0, len(local_b), len(local_b), 0) +
               central_header(name_b, crc_b, 8, len(inner_bytes), len(inner_data), len(local_a)))
    return whole_archive(local_a + local_b, central, 2)


def hostile_directory_beyond_file():
    data = one_file()
    put32(data, end_at(data) + 16, 0x7FFFFFF0)
    return data


def hostile_more_entries_than_directory():
    data = one_file()
    put16(data, end_at(data) + 8, 40)
    put16(data, end_at(data) + 10, 40)
    return data


def hostile_gap_before_end():
    data = one_file()
    end = end_at(data)
    return data[:end] + b"\0" * 16 + data[end:]


def hostile_no_local_header():
    data = one_file()
    at = offsets(data, LOCAL)[0]
    data[at:at + 4] = b"XX\x03\x04"
    return data


def hostile_bad_extra_field():
    """A central extra field whose length runs past the header's extra space."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("a.txt", (2020, 1, 1, 0, 0, 0))
        info.extra = struct.pack("<HH", 0x6666, 4) + b"abcd"
        archive.writestr(info, table_text(1000))
    data = bytearray(buffer.getvalue())
    at = offsets(data, CENTRAL)[0]
    extra_at = at + 46 + struct.unpack_from("<H", data, at + 28)[0]
    put16(data, extra_at + 2, 40)
    return data


def hostile_zip64_field_missing():
    data = one_file()
    put32(data, offsets(data, CENTRAL)[0] + 24, 0xFFFFFFFF)
    return data


def hostile_zip64_end_missing():
    data = one_file()
    put16(data, end_at(data) + 10, 0xFFFF)
    put16(data, end_at(data) + 8, 0xFFFF)
    return data


def hostile_stored_sizes_differ():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("a.txt", table_text(1000))
    return set_both(22, 24, 4, 999)(bytearray(buffer.getvalue()))


def hostile_impossible_ratio():
    """A declared size no deflate stream of its compressed length can give, hidden behind
    a stored entry that keeps the whole archive's ratio low."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("a.txt", b"x" * 100, zipfile.ZIP_DEFLATED)
        archive.writestr("noise.bin", random.Random(2).randbytes(200000), zipfile.ZIP_STORED)
    return set_both(22, 24, 4, 50 << 20)(bytearray(buffer.getvalue()))


def hostile_bomb_ratio():
    """Real deflated zeros: over 1,000 inflated bytes per archive byte."""
    return plain([("zeros.bin", bytes(60 << 20))], compresslevel=9)


def hostile_folder_with_data():
    return plain([("KL_001/folder/", b"data in a folder entry")])


def hostile_too_many_entries():
    return plain([("f%d" % n, b"") for n in range(11)])


# Hostile data, found while reading: headers agree, the data lies.

def deflate_entry(name, data, declared_size=None, crc=None, stream=None):
    """An archive of one deflated entry whose headers say what the arguments say."""
    stream = deflated(data) if stream is None else stream
    size = len(data) if declared_size is None else declared_size
    crc = zlib.crc32(data) if crc is None else crc
    name = name.encode()
    return whole_archive(local_header(name, crc, 8, len(stream), size) + stream,
                         central_header(name, crc, 8, len(stream), size, 0), 1)


def hostile_inflates_past_size():
    return deflate_entry("a.txt", bytes(1 << 20), declared_size=100)


def hostile_inflates_short():
    text = random.Random(1).randbytes(50000)
    return deflate_entry("a.txt", text, declared_size=60000)


def hostile_crc_wrong():
    text = table_text(20000)
    return deflate_entry("a.txt", text, crc=zlib.crc32(text) ^ 0x100)


def hostile_corrupt_stream():
    text = table_text(20000)
    stream = bytearray(deflated(text))
    stream[0] = 0xFF  # a reserved block type
    return deflate_entry("a.txt", text, stream=bytes(stream))


def hostile_bytes_after_stream():
    text = table_text(20000)
    return deflate_entry("a.txt", text, stream=deflated(text) + b"hidden")


def hostile_stream_cut():
    text = table_text(20000)
    stream = deflated(text)
    return deflate_entry("a.txt", text, stream=stream[:len(stream) // 2])


# Archives made by other tools: a strict reader still reads them whole.

def streamed_archive():
    class Unseekable(io.RawIOBase):
        def __init__(self):
            self.buffer = bytearray()

        def writable(self):
            return True

        def write(self, data):
            self.buffer += data
            return len(data)

    sink = Unseekable()
    with zipfile.ZipFile(sink, "w", zipfile.ZIP_DEFLATED) as archive:
        with archive.open("KL_001/streamed.txt", "w") as entry:
            entry.write(table_text(30000))
        with archive.open("KL_001/empty.txt", "w"):
            pass
    return bytearray(sink.buffer)


def foreign_python():
    return plain([("KL_001/", b""), ("KL_001/a.txt", table_text(7000)), ("KL_001/Račun.txt", b"x")])


def foreign_python_streamed():
    return streamed_archive()


def foreign_python_zip64():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        with archive.open("KL_001/big.txt", "w", force_zip64=True) as entry:
            entry.write(table_text(10000))
    return buffer.getvalue()


def foreign_python_comment():
    data = plain([("a.txt", table_text(100))])
    buffer = io.BytesIO(bytes(data))
    with zipfile.ZipFile(buffer, "a") as archive:
        archive.comment = b"a comment with PK\x05\x06 inside"
    return buffer.getvalue()


def foreign_python_empty():
    return plain([])


def tool_archive(command):
    """An archive a command line tool makes of a small tree."""
    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, "KL_001")
        os.makedirs(os.path.join(tree, "empty"))
        os.makedirs(os.path.join(tree, "SUB"))
        with open(os.path.join(tree, "SUB", "a.dbf"), "wb") as f:
            f.write(table_text(40000))
        with open(os.path.join(tree, "ro.txt"), "wb") as f:
            f.write(b"read only")
        os.chmod(os.path.join(tree, "ro.txt"), 0o444)
        target = os.path.join(work, "out.zip")
        subprocess.run(command(target), cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(target, "rb") as f:
            return f.read()


def foreign_infozip():
    return tool_archive(lambda target: ["zip", "-q", "-r", "-6", target, "KL_001"])


def foreign_bsdtar():
    return tool_archive(lambda target: ["bsdtar", "--format", "zip", "-cf", target, "KL_001"])


def foreign_7z():
    return tool_archive(lambda target: ["7z", "a", "-tzip", "-bd", target, "KL_001"])


# Entries the reader opens but classifies: the extracting caller refuses them.

def attributes_archive(host, mode, dos=0, extra=b"", name="KL_001/entry"):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        info = zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10))
        info.create_system = host
        info.external_attr = (mode << 16) | dos
        info.extra = extra
        archive.writestr(info, b"target/of/link" if not name.endswith("/") else b"")
    return buffer.getvalue()


def kind_unix_symlink():
    return attributes_archive(3, 0o120777)


def kind_unix_fifo():
    return attributes_archive(3, 0o010644)


def kind_unix_device():
    return attributes_archive(3, 0o020644)


def kind_symlink_on_dos_host():
    return attributes_archive(0, 0o120777)


def kind_reparse_point():
    return attributes_archive(0, 0, dos=0x400)


def kind_dos_device():
    return attributes_archive(0, 0, dos=0x40)


def kind_pkware_unix_link():
    return attributes_archive(3, 0, extra=struct.pack("<HHIIHH", 0x000d, 12 + 6, 0, 0, 0, 0) + b"target")


def kind_asi_link():
    return attributes_archive(3, 0, extra=struct.pack("<HHIHIHH", 0x756e, 14, 0, 0o120777, 0, 0, 0))


def kind_folder_bit_on_file():
    return attributes_archive(0, 0, dos=0x10)


def kind_file_mode_on_folder():
    return attributes_archive(3, 0o100644, name="KL_001/folder/")


def kind_infozip_symlink():
    with tempfile.TemporaryDirectory() as work:
        os.symlink("/etc/passwd", os.path.join(work, "link"))
        target = os.path.join(work, "out.zip")
        subprocess.run(["zip", "-q", "-y", target, "link"], cwd=work, check=True)
        with open(target, "rb") as f:
            return f.read()


def names_hazardous():
    """Names an extraction must weigh: stored as they are, the reader lists them raw."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name in ("../escape.txt", "/absolute.txt", "C:drive.txt", "back\\slash.txt", "ctl\x01.txt",
                     "dup.txt", "DUP.txt", "a//b.txt", "./dot.txt"):
            archive.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), b"x")
    # A byte above 0x7F in a name not marked UTF-8: zipfile would never write it.
    return bytearray(buffer.getvalue()).replace(b"dup.txt", b"d\xffp.txt", 2)


def main():
    folder = sys.argv[1]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    makers = {name: value for name, value in globals().items()
              if callable(value) and name.split("_")[0] in ("hostile", "foreign", "kind", "names")}
    for name, make in sorted(makers.items()):
        with open(os.path.join(folder, name + ".zip"), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
