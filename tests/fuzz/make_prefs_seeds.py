#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz_prefs_file target: store files as the game writes them
(one table, a float kept as its 32-bit pattern, the application id "SgPr", WAL journal), a store
whose last writes are still in its journal, and files that are not a store. Run it from anywhere;
it rewrites tests/fuzz/corpus/prefs_file/."""
import os
import shutil
import sqlite3
import struct
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "prefs_file")
APP_ID = 0x53675072
WAL_SEPARATOR = b"\n--SG-WAL--\n"  # kWalSeparator in fuzz_entries.h


def store(path, rows):
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
               " WITHOUT ROWID")
    db.execute("PRAGMA application_id=%d" % APP_ID)
    db.executemany("INSERT OR REPLACE INTO prefs VALUES(?, ?, ?)", rows)
    db.commit()
    return db


def float_bits(f):
    return struct.unpack("<I", struct.pack("<f", f))[0]


ROWS = [("TotalCoins", 1, 500), ("Level1_BestTime", 2, float_bits(31.5)), ("Level1", 1, 1),
        ("name", 3, "player"), ("odd", 9, 1), ("nan", 2, 0x7fc00000)]


def main():
    os.makedirs(HERE, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        path = os.path.join(work, "a.db")
        store(path, ROWS).close()
        shutil.copy(path, os.path.join(HERE, "store"))

        path = os.path.join(work, "b.db")
        db = store(path, ROWS[:2])
        db.execute("PRAGMA wal_autocheckpoint=0")
        db.execute("INSERT OR REPLACE INTO prefs VALUES('after', 1, 7)")
        db.commit()
        with open(path, "rb") as f, open(path + "-wal", "rb") as w:
            combined = f.read() + WAL_SEPARATOR + w.read()
        db.close()
        with open(os.path.join(HERE, "store_with_journal"), "wb") as out:
            out.write(combined)

        path = os.path.join(work, "c.db")
        db = sqlite3.connect(path)
        db.execute("CREATE TABLE scores(name TEXT, points INTEGER)")
        db.execute("INSERT INTO scores VALUES('a', 1)")
        db.commit()
        db.close()
        shutil.copy(path, os.path.join(HERE, "foreign_database"))

        with open(os.path.join(HERE, "text_file"), "wb") as out:
            out.write(b"TotalCoins=500\nselectionMode=1\n")
        open(os.path.join(HERE, "empty"), "wb").close()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
