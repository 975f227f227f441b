#!/usr/bin/env python3
"""The driver disk's images as the win32 build's disk target made them:
the floppy image passes fsck.fat and mdir lists exactly the disk's files
with their sizes, xorriso lists the same on the CD image, both hold the
bytes of the executables as built and of the stand-in driver files, two
builds give the same bytes, and the images are made again when an
executable changes.

usage: check_disk.py --source DIR --disk DIR --win32-bin DIR
Exit status 0 when every check passes, 1 when one fails, 77 (skipped, the
reason on stdout) when the images or the executables are not built or a
tool is missing."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SKIP = 77
FLOPPY_SIZE = 1474560
LABEL = "IDEDISK"
SERIAL = "1E6B-6417"
TOOLS = ("mformat", "mcopy", "mdir", "xorriso", "fsck.fat", "cmake")

ARGS = None


def disk_files():
    """The disk's files in the order the floppy holds them: 8.3 name and
    the file it is made from."""
    bin_dir, source = ARGS.win32_bin, ARGS.source
    standins = os.path.join(source, "samples", "win98-k6417", "drive_a")
    return [
        ("IDESETUP.EXE", os.path.join(bin_dir, "idesetup.exe")),
        ("IDEREMOV.EXE", os.path.join(bin_dir, "ideremove.exe")),
        ("ORVHDD.INF", os.path.join(standins, "orvhdd.inf")),
        ("KQHDD.INF", os.path.join(standins, "kqhdd.inf")),
        ("K6407.MPD", os.path.join(standins, "k6407.mpd")),
        ("K6417.MPD", os.path.join(standins, "k6417.mpd")),
        ("KQIDE.MPD", os.path.join(standins, "kqide.mpd")),
        ("IDEVSD.VXD", os.path.join(standins, "idevsd.vxd")),
        ("README.TXT", os.path.join(source, "disk", "README.TXT")),
    ]


def which(tool):
    """A tool on PATH or, as fsck.fat is for a user who is not root, in
    /usr/sbin or /sbin."""
    return shutil.which(tool, path=os.environ.get("PATH", "") + os.pathsep + "/usr/sbin" + os.pathsep + "/sbin")


def floppy():
    return os.path.join(ARGS.disk, "idedisk.img")


def cd():
    return os.path.join(ARGS.disk, "idedisk.iso")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(*command, env=None):
    return subprocess.run(list(command), capture_output=True, text=True, env=env, timeout=300)


def make_disk(out, files, env=None):
    """disk/make_disk.sh on these (name, file) pairs into out."""
    script = os.path.join(ARGS.source, "disk", "make_disk.sh")
    p = run(script, out, *["%s=%s" % pair for pair in files], env=env)
    if p.returncode != 0:
        raise AssertionError("make_disk.sh failed: " + p.stdout + p.stderr)


def extracted(image, kind, into):
    """The image's files copied out into a new folder: name -> bytes."""
    os.makedirs(into)
    if kind == "floppy":
        p = run("mcopy", "-s", "-n", "-i", image, "::", into + "/")
    else:
        p = run("xorriso", "-no_rc", "-osirrox", "on", "-indev", image, "-extract", "/", into)
    if p.returncode != 0:
        raise AssertionError(p.stdout + p.stderr)
    return {name: read(os.path.join(into, name)) for name in os.listdir(into)}


class Floppy(unittest.TestCase):
    def test_is_a_144_mb_floppy_that_passes_fsck(self):
        self.assertEqual(os.path.getsize(floppy()), FLOPPY_SIZE)
        p = run(which("fsck.fat"), "-n", floppy())
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)

    def test_mdir_lists_exactly_the_disks_files_with_their_sizes(self):
        p = run("mdir", "-a", "-i", floppy(), "::")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn(" Volume in drive : is %s" % LABEL, p.stdout)
        self.assertIn(" Volume Serial Number is %s" % SERIAL, p.stdout)
        listed = []
        for line in p.stdout.splitlines():
            m = re.match(r"^(\S{1,8})(?: +(\S{1,3}))? +(\d+) (\d{4}-\d\d-\d\d) +(\d+:\d\d)", line)
            if m:
                name = m.group(1) + ("." + m.group(2) if m.group(2) else "")
                listed.append((name, int(m.group(3)), m.group(4) + " " + m.group(5)))
        expected = [(name, os.path.getsize(f), "1999-01-01 0:00") for name, f in disk_files()]
        self.assertEqual(listed, expected)


class Cd(unittest.TestCase):
    def test_xorriso_lists_exactly_the_disks_files_with_their_sizes(self):
        p = run("xorriso", "-no_rc", "-indev", cd(), "-lsl", "/")
        self.assertEqual(p.returncode, 0, p.stderr)
        listed = sorted((m.group(2), int(m.group(1)))
                        for m in re.finditer(r"^-\S+\s+\d+\s+\S+\s+\S+\s+(\d+)\s+\w{3}\s+\d+\s+\d{4}\s+'([^']+)'$",
                                             p.stdout, re.M))
        self.assertEqual(listed, sorted((name, os.path.getsize(f)) for name, f in disk_files()))
        self.assertIn("Volume id    : '%s'" % LABEL, p.stderr)

    def test_names_are_iso_9660_level_1_without_joliet(self):
        data = read(cd())
        for name, _ in disk_files():
            self.assertIn((name + ";1").encode(), data)
        types = []
        sector = 16
        while data[sector * 2048] != 255:
            types.append(data[sector * 2048])
            sector += 1
        self.assertEqual(types, [1], "volume descriptors other than the primary one (Joliet is type 2)")


class Contents(unittest.TestCase):
    def test_both_hold_the_executables_as_built_and_the_stand_ins(self):
        expected = {name: read(f) for name, f in disk_files()}
        with tempfile.TemporaryDirectory() as tmp:
            self.assertEqual(extracted(floppy(), "floppy", os.path.join(tmp, "a")), expected)
            self.assertEqual(extracted(cd(), "cd", os.path.join(tmp, "d")), expected)

    def test_readme_is_ascii_with_cr_lf_and_names_the_remover_in_8_3_form(self):
        text = read(os.path.join(ARGS.source, "disk", "README.TXT"))
        self.assertTrue(text.endswith(b"\r\n"))
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"))
        self.assertEqual(text.count(b"\r"), text.count(b"\r\n"))
        self.assertTrue(all(b < 128 for b in text))
        for line in text.split(b"\r\n"):
            self.assertLessEqual(len(line), 79, line)
        for word in (b"IDESETUP /D:K6417", b"IDEREMOV /D:K6417", b"/PRELOAD"):
            self.assertIn(word, text)
        self.assertNotIn(b"IDEREMOVE", text.upper())


class Reproducible(unittest.TestCase):
    def test_two_builds_of_the_same_files_give_the_same_bytes(self):
        """Built at other times, in another time zone, with other file
        dates and another umask: the same bytes, and those of the build."""
        with tempfile.TemporaryDirectory() as tmp:
            make_disk(os.path.join(tmp, "one"), disk_files())
            time.sleep(1.1)  # another second on the clock, which a FAT or ISO 9660 date would keep
            copies = []
            for name, f in disk_files():
                copy = os.path.join(tmp, "copy-" + name)
                shutil.copyfile(f, copy)
                os.utime(copy, (1234567890, 1234567890))
                copies.append((name, copy))
            env = dict(os.environ, TZ="Asia/Tokyo")
            old = os.umask(0o077)
            try:
                make_disk(os.path.join(tmp, "two"), copies, env)
            finally:
                os.umask(old)
            for image in ("idedisk.img", "idedisk.iso"):
                one = read(os.path.join(tmp, "one", image))
                self.assertEqual(one, read(os.path.join(tmp, "two", image)), image)
                self.assertEqual(one, read(os.path.join(ARGS.disk, image)), image + " of the build")


class Rebuilt(unittest.TestCase):
    def test_made_again_when_an_executable_changes_and_only_then(self):
        """A project of its own that makes a disk with cmake/disk.cmake, as
        the win32 build does, from copies of the files."""
        with tempfile.TemporaryDirectory() as tmp:
            files = []
            for name, f in disk_files():
                copy = os.path.join(tmp, name.lower())
                shutil.copyfile(f, copy)
                files.append((name, copy))
            project = os.path.join(tmp, "project")
            os.makedirs(project)
            with open(os.path.join(project, "CMakeLists.txt"), "w") as cml:
                cml.write("cmake_minimum_required(VERSION 3.20)\nproject(disk NONE)\n"
                          "include(%s/cmake/disk.cmake)\n" % ARGS.source +
                          "ide_driver_disk(disk ${CMAKE_BINARY_DIR}/out %s)\n"
                          % " ".join("%s=%s" % pair for pair in files))
            build = os.path.join(tmp, "build")
            p = run("cmake", "-S", project, "-B", build, "-G", "Unix Makefiles")
            self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
            image = os.path.join(build, "out", "idedisk.img")

            def build_disk():
                p = run("cmake", "--build", build, "--target", "disk")
                self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
                return read(image), os.stat(image).st_mtime_ns

            first, made = build_disk()
            self.assertEqual(build_disk()[1], made, "made again with nothing changed")

            setup = dict(files)["IDESETUP.EXE"]
            with open(setup, "ab") as f:
                f.write(b"a newer build")
            later = os.stat(setup).st_mtime + 10
            os.utime(setup, (later, later))
            second, _ = build_disk()
            self.assertNotEqual(second, first)
            inside = extracted(image, "floppy", os.path.join(tmp, "a"))
            self.assertEqual(inside["IDESETUP.EXE"], read(setup))
            self.assertEqual(extracted(os.path.join(build, "out", "idedisk.iso"), "cd",
                                       os.path.join(tmp, "d"))["IDESETUP.EXE"], read(setup))


def missing():
    """Why the checks can't run here, or None."""
    for image in (floppy(), cd()):
        if not os.path.exists(image):
            return "%s is not built (cmake --preset win32 && cmake --build --preset win32 --target disk)" % image
    for name, f in disk_files():
        if not os.path.exists(f):
            return "%s, which the disk holds as %s, is not built" % (f, name)
    for tool in TOOLS:
        if not which(tool):
            return "%s is not installed (scripts/install-deps.sh all)" % tool
    return None


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--disk", required=True)
    parser.add_argument("--win32-bin", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.source, ARGS.disk, ARGS.win32_bin = (os.path.abspath(d) for d in (ARGS.source, ARGS.disk, ARGS.win32_bin))
    reason = missing()
    if reason:
        print("skipped: " + reason)
        return SKIP
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
