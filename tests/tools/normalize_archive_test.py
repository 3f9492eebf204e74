#!/usr/bin/env python3
"""cmake/normalize-archive, which cpack's archives go through: two archives of the same files, packed
by different users at different times in different orders, come out byte for byte the same, with
their contents, links and permissions kept."""
import gzip
import io
import lzma
import os
import shutil
import stat
import subprocess
import tarfile
import tempfile
import time
import unittest
import zipfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "cmake", "normalize-archive")
EPOCH = 1797383097

# (name, kind, mode, content or link target): what a package holds.
FILES = [
    ("pkg/bin", "dir", 0o775, None),  # a folder made under umask 002
    ("pkg/bin/run", "link", 0o777, "../lib/app/launcher"),
    ("pkg/lib", "dir", 0o755, None),
    ("pkg/lib/app", "dir", 0o755, None),
    ("pkg/lib/app/launcher", "file", 0o755, b"\x7fELF program"),
    ("pkg/lib/app/module.so", "file", 0o644, b"module" * 1000),
    ("pkg/share/doc/README.md", "file", 0o664, b"# Read me\n"),
]
# What the normalised archive must say of each: the permissions without group and other write.
EXPECTED_MODES = {"pkg/bin": 0o755, "pkg/share/doc/README.md": 0o644}


def gzip_packer(raw, uid, mtime):
    return gzip.GzipFile(filename="packer-" + str(uid), mode="wb", fileobj=raw, mtime=mtime)


def xz_packer(raw, uid, mtime):
    # Not the settings cpack's own xz has: the normalised archive has those whatever it was.
    return lzma.LZMAFile(raw, mode="wb", format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32, preset=1)


def gzip_header(test, data):
    test.assertEqual(data[4:8], b"\0\0\0\0", "the gzip header's time")
    test.assertFalse(data[3] & 0x08, "the gzip header names no file")


def xz_stream(test, data, path):
    # xz's own listing: cpack's settings (a CRC64 check, the 8 MiB dictionary of preset 6), one
    # block as one thread writes it.
    listing = subprocess.run(["xz", "--robot", "--list", "-vv", path], capture_output=True, text=True, check=True)
    blocks = [line.split("\t") for line in listing.stdout.splitlines() if line.startswith("block\t")]
    test.assertEqual(len(blocks), 1, listing.stdout)
    test.assertEqual(blocks[0][9], "CRC64", listing.stdout)
    test.assertEqual(blocks[0][-1], "--lzma2=dict=8MiB", listing.stdout)


# (suffix, how a packer compresses, what the normalised compression must be)
TARBALLS = [
    (".tar.gz", gzip_packer, lambda test, data, path: gzip_header(test, data)),
    (".tgz", gzip_packer, lambda test, data, path: gzip_header(test, data)),
    (".tar.xz", xz_packer, xz_stream),
    (".txz", xz_packer, xz_stream),
]


def make_tar(path, order, uid, mtime, packer=gzip_packer):
    with open(path, "wb") as raw:
        with packer(raw, uid, mtime) as packed:
            with tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as archive:
                for name, kind, mode, content in order:
                    info = tarfile.TarInfo(name)
                    info.mode, info.uid, info.gid, info.mtime = mode, uid, uid + 1, mtime
                    info.uname, info.gname = "packer%d" % uid, "staff"
                    if kind == "dir":
                        info.type = tarfile.DIRTYPE
                        archive.addfile(info)
                    elif kind == "link":
                        info.type, info.linkname = tarfile.SYMTYPE, content
                        archive.addfile(info)
                    else:
                        info.size = len(content)
                        archive.addfile(info, io.BytesIO(content))


def make_zip(path, order, mtime):
    with zipfile.ZipFile(path, "w") as archive:
        for name, kind, mode, content in order:
            if kind != "file":
                continue
            info = zipfile.ZipInfo(name, time.localtime(mtime)[:6])
            info.external_attr = (stat.S_IFREG | mode) << 16
            # The Info-ZIP Unix field with the packer's user and group (uid 1000, gid 1000).
            info.extra = bytes.fromhex("75780b000104e803000004e8030000")
            archive.writestr(info, content)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(*args):
    return subprocess.run([TOOL, *map(str, args)], capture_output=True, text=True)


class NormalizeArchiveTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_two_packers_tarballs_become_the_same(self):
        for suffix, packer, check_compression in TARBALLS:
            with self.subTest(suffix):
                first, second = self.path("first" + suffix), self.path("second" + suffix)
                make_tar(first, FILES, uid=1000, mtime=1800000000, packer=packer)
                make_tar(second, list(reversed(FILES)), uid=4242, mtime=1700000000, packer=packer)
                self.assertNotEqual(read(first), read(second))
                result = run(EPOCH, first, second)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read(first), read(second))
                check_compression(self, read(first), first)
                self.check_entries(first)

    def check_entries(self, path):
        with tarfile.open(path) as archive:
            members = archive.getmembers()
            self.assertEqual([m.name for m in members], sorted(name for name, *_ in FILES))
            for member in members:
                with self.subTest(member.name):
                    name, kind, mode, content = next(f for f in FILES if f[0] == member.name)
                    self.assertEqual((member.uid, member.gid, member.uname, member.gname), (0, 0, "root", "root"))
                    self.assertEqual(member.mtime, EPOCH)
                    if kind != "link":
                        self.assertEqual(member.mode, EXPECTED_MODES.get(name, mode))
                    if kind == "file":
                        self.assertEqual(archive.extractfile(member).read(), content)
                    self.assertEqual(member.issym(), kind == "link")
                    self.assertEqual(member.isdir(), kind == "dir")
                    if kind == "link":
                        self.assertEqual(member.linkname, content)

    def test_two_packers_zips_become_the_same(self):
        first, second = self.path("first.zip"), self.path("second.zip")
        make_zip(first, FILES, mtime=1800000000)
        make_zip(second, list(reversed(FILES)), mtime=1700000000)
        result = run(EPOCH, first, second)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(first), read(second))
        with zipfile.ZipFile(first) as archive:
            infos = archive.infolist()
            files = [f for f in FILES if f[1] == "file"]
            self.assertEqual([i.filename for i in infos], sorted(name for name, *_ in files))
            for info in infos:
                with self.subTest(info.filename):
                    name, _, mode, content = next(f for f in files if f[0] == info.filename)
                    # A zip file's time counts in steps of two seconds.
                    self.assertEqual(info.date_time, time.gmtime(EPOCH - EPOCH % 2)[:6])
                    self.assertEqual(stat.S_IMODE(info.external_attr >> 16), EXPECTED_MODES.get(name, mode))
                    self.assertEqual(info.extra, b"", "no packer's user or times")
                    self.assertEqual(archive.read(info), content)

    def test_what_it_cannot_rewrite_is_an_error_and_stays_as_it_was(self):
        deb = self.path("package.deb")
        with open(deb, "wb") as f:
            f.write(b"!<arch>\n")
        tarball = self.path("package.tar.gz")
        make_tar(tarball, FILES, uid=1000, mtime=1800000000)
        before = read(tarball)
        cases = [
            ("another kind of package", [EPOCH, deb]),
            ("no time", ["yesterday", tarball]),
            ("no archive", [EPOCH]),
        ]
        for what, args in cases:
            with self.subTest(what):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertEqual(read(tarball), before)
                self.assertEqual(read(deb), b"!<arch>\n")


if __name__ == "__main__":
    unittest.main()
