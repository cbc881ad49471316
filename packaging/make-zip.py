#!/usr/bin/env python3
"""make-zip.py FOLDER OUT.zip TOP: writes FOLDER's files into OUT.zip under
the folder name TOP, so that the same files always give the same bytes:
entries sorted by name, every time stamp SOURCE_DATE_EPOCH (in UTC), fixed
permissions, no extra fields, deflate at level 9."""
import os
import stat
import sys
import time
import zipfile

DOS_EPOCH = 315532800  # 1980-01-01, the earliest time a zip entry can carry


def main():
    folder, out, top = sys.argv[1:4]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date_time = time.gmtime(max(epoch, DOS_EPOCH))[:6]

    names = []
    for dirpath, dirnames, filenames in os.walk(folder):
        rel = os.path.relpath(dirpath, folder)
        for d in dirnames:
            names.append((os.path.normpath(os.path.join(rel, d)), True))
        for f in filenames:
            names.append((os.path.normpath(os.path.join(rel, f)), False))
    names.sort()

    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        top_info = zipfile.ZipInfo(top + "/", date_time)
        top_info.create_system = 3
        top_info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
        z.writestr(top_info, b"")
        for rel, is_dir in names:
            path = os.path.join(folder, rel)
            if os.path.islink(path):
                sys.exit(f"make-zip: {path} is a symbolic link; a release carries files only")
            info = zipfile.ZipInfo(top + "/" + rel.replace(os.sep, "/") + ("/" if is_dir else ""), date_time)
            info.create_system = 3
            if is_dir:
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
                z.writestr(info, b"")
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
