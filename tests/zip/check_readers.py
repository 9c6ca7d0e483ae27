#!/usr/bin/env python3
"""Has the archive writer write its test archives, then tests each with four readers
that share no code with it: Python's zipfile (testzip, and every entry's name, kind, size,
CRC, read-only attribute, DOS time and extended timestamp against the listing the writer
left beside the archive), Info-ZIP's `unzip -t`, libarchive's `bsdtar -tf` (its listing
against the names) and `7z t`.

Usage: check_readers.py FOLDER [--drive D:] -- WRITER COMMAND...
The writer command gets the folder, prefixed with the drive for a Windows program under
Wine.
"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile


def extended_mtime(extra):
    at = 0
    while at + 4 <= len(extra):
        ident, length = struct.unpack_from("<HH", extra, at)
        if ident == 0x5455 and length >= 5 and extra[at + 4] & 1:
            return struct.unpack_from("<i", extra, at + 5)[0]
        at += 4 + length
    return None


def dos_fields(date_time):
    year, month, day, hour, minute, second = date_time
    return (year - 1980) << 9 | month << 5 | day, hour << 11 | minute << 5 | second // 2


def zipfile_problems(path, expected):
    problems = []
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        if bad is not None:
            problems.append("testzip: bad entry " + bad)
        infos = archive.infolist()
        if len(infos) != len(expected):
            return problems + ["zipfile: %d entries, %d expected" % (len(infos), len(expected))]
        for info, line in zip(infos, expected):
            name, kind, size, crc, read_only, stamp, dos_date, dos_time = line.split("\t")
            name = bytes.fromhex(name).decode("utf-8")
            read_only_seen = bool(info.external_attr & 1) and not (info.external_attr >> 16) & 0o222
            stamp_seen = extended_mtime(info.extra)
            seen = (info.filename, "d" if info.is_dir() else "f", info.file_size, info.CRC, read_only_seen,
                    stamp_seen, dos_fields(info.date_time))
            wanted = (name, kind, int(size), int(crc), read_only == "1", None if stamp == "-" else int(stamp),
                      (int(dos_date), int(dos_time)))
            if seen != wanted:
                problems.append("zipfile: %r is %r, expected %r" % (name, seen, wanted))
    return problems


def tool_problems(path, expected):
    problems = []
    for command in (["unzip", "-tqq", path], ["7z", "t", "-bd", path]):
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            problems.append("%s: status %d\n%s" % (command[0], run.returncode, run.stdout.decode(errors="replace")[-2000:]))
    run = subprocess.run(["bsdtar", "-tf", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    names = [bytes.fromhex(line.split("\t")[0]) for line in expected]
    listed = run.stdout.split(b"\n")[:-1]
    # bsdtar lists a control byte as an escape ("\\t", "\\033"): such names are only counted.
    printable = [n for n in names if all(0x20 <= c != 0x7F for c in n)]
    if run.returncode != 0:
        problems.append("bsdtar: status %d %s" % (run.returncode, run.stderr.decode(errors="replace")))
    elif len(listed) != len(names) or not set(printable) <= set(listed):
        problems.append("bsdtar: the listing differs from the names")
    return problems


def main():
    separator = sys.argv.index("--")
    options, writer = sys.argv[1:separator], sys.argv[separator + 1:]
    folder = options[0]
    drive = options[options.index("--drive") + 1] if "--drive" in options else ""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run(writer + [drive + folder], check=True)
    archives = sorted(name for name in os.listdir(folder) if name.endswith(".zip"))
    if not archives:
        sys.exit("the writer wrote no archive")
    failures = 0
    for name in archives:
        path = os.path.join(folder, name)
        with open(path[:-4] + ".expected", encoding="ascii") as f:
            expected = f.read().splitlines()
        problems = zipfile_problems(path, expected) + tool_problems(path, expected)
        print(("FAIL " if problems else "ok   ") + name)
        for problem in problems:
            print("     " + problem)
        failures += bool(problems)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
