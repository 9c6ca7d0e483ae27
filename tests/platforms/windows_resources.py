#!/usr/bin/python3
"""Reads the Windows programs' resources with an independent reader (Debian's
python3-pefile) and holds them to the project's version as CMake has it: the version
resource's numbers and texts, the manifest's assembly version and settings, the icon.

    windows_resources.py VERSION PROGRAM.exe...

Prints one line for every fault and ends with 1 when there was any."""

import os
import sys
import xml.etree.ElementTree as ElementTree

import pefile

RT_GROUP_ICON = 14
RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def four_numbers(version):
    """"1.1" as Windows numbers it: [1, 1, 0, 0]."""
    numbers = [int(part) for part in version.split(".")]
    return numbers + [0] * (4 - len(numbers))


def resources_of_type(pe, type_id):
    """The data of every resource of one type, in every language."""
    found = []
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        if kind.id != type_id:
            continue
        for named in kind.directory.entries:
            for language in named.directory.entries:
                place = language.data.struct
                found.append(pe.get_data(place.OffsetToData, place.Size))
    return found


def version_texts(pe):
    texts = {}
    for info in getattr(pe, "FileInfo", []):
        for block in info:
            if getattr(block, "Key", b"") != b"StringFileInfo":
                continue
            for table in block.StringTable:
                for key, value in table.entries.items():
                    texts[key.decode()] = value.decode()
    return texts


def check_version_resource(pe, program, version, faults):
    fixed = getattr(pe, "VS_FIXEDFILEINFO", [])
    if not fixed:
        faults.append("no version resource")
        return
    numbers = four_numbers(version)
    for kind in ("File", "Product"):
        high = getattr(fixed[0], kind + "VersionMS")
        low = getattr(fixed[0], kind + "VersionLS")
        read = [high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF]
        if read != numbers:
            faults.append(f"{kind} version numbers {read}, not {numbers}")
    texts = version_texts(pe)
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Delvoka",
                "OriginalFilename": program}
    for key, value in expected.items():
        if texts.get(key) != value:
            faults.append(f"{key} is {texts.get(key)!r}, not {value!r}")
    if not texts.get("FileDescription"):
        faults.append("no FileDescription")


def check_manifest(pe, version, faults):
    manifests = resources_of_type(pe, RT_MANIFEST)
    if len(manifests) != 1:
        faults.append(f"{len(manifests)} manifests, not 1")
        return
    root = ElementTree.fromstring(manifests[0])
    identity = root.find(ASM_V1 + "assemblyIdentity")
    quad = ".".join(str(number) for number in four_numbers(version))
    if identity is None or identity.get("version") != quad:
        faults.append(f"assembly version {None if identity is None else identity.get('version')!r}, not {quad!r}")
    levels = [element.get("level") for element in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        faults.append(f"execution levels {levels}, not ['asInvoker']")
    long_paths = [element.text for element in root.iter(SETTINGS_2016 + "longPathAware")]
    if long_paths != ["true"]:
        faults.append(f"longPathAware {long_paths}, not ['true']")
    systems = [element.get("Id") for element in root.iter(COMPATIBILITY + "supportedOS")]
    if WINDOWS_10_AND_11 not in systems:
        faults.append(f"supported systems {systems} leave out Windows 10 and 11")
    # The window scales itself to the system DPI: Windows must not stretch it (dpiAware
    # for Windows 7 to 10 1511, dpiAwareness after, where it takes precedence).
    for namespace, name, wanted in ((SETTINGS_2005, "dpiAware", "true"),
                                    (SETTINGS_2016, "dpiAwareness", "system")):
        declared = [element.text for element in root.iter(namespace + name)]
        if declared != [wanted]:
            faults.append(f"{name} {declared}, not [{wanted!r}]")


def check_icon(pe, faults):
    """The icon group lists one entry a size; Windows marks the 256 px image with width
    and height bytes of 0."""
    groups = resources_of_type(pe, RT_GROUP_ICON)
    if not groups:
        faults.append("no icon")
        return
    for group in groups:
        count = int.from_bytes(group[4:6], "little")
        sizes = [(group[6 + 14 * i], group[7 + 14 * i]) for i in range(count)]
        if (0, 0) not in sizes:
            faults.append(f"the icon has no 256 px image (sizes {sizes})")


def check(path, version):
    program = os.path.basename(path)
    faults = []
    pe = pefile.PE(path)
    check_version_resource(pe, program, version, faults)
    check_manifest(pe, version, faults)
    check_icon(pe, faults)
    return [f"{program}: {fault}" for fault in faults]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    version = sys.argv[1]
    faults = []
    for path in sys.argv[2:]:
        faults += check(path, version)
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(sys.argv) - 2} programs carry version {version}, their manifest and their icon")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
