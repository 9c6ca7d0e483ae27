"""What scripts/package and scripts/check-package agree on: where the version comes from
and what the archives are called. The list of what goes into them each keeps on its
own, so that the check holds the package to a list it did not make."""

import os


def cmake_version(build):
    """The project's version as CMake configured the build folder: project(VERSION) is
    its one source, so it is read from the build, never written here."""
    cache = os.path.join(build, "CMakeCache.txt")
    try:
        with open(cache, encoding="utf-8") as lines:
            for line in lines:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    return line.split("=", 1)[1].strip()
    except OSError as error:
        raise SystemExit(f"{cache}: {error.strerror}: configure the build first") from error
    raise SystemExit(f"{cache} names no project version")


def top_folder(version):
    return f"delvoka-{version}"


def archive_names(version):
    """The Windows zip and the Linux tarball, as named in dist/."""
    return f"delvoka-{version}-windows-x64.zip", f"delvoka-{version}-linux-x64.tar.gz"
