#!/usr/bin/env python3
"""The search benchmark's reference: the same index rows and the same SQL
statements run by Python's sqlite3 (plain, unencrypted, in-process).

Usage: fts5_reference.py <dump directory> <repetitions> <cache size>
The cache size is the host connection's, as PRAGMA cache_size reports it, so
both run with the same page cache.
The directory holds schema.json (the index's CREATE statements), one JSON
lines file per table and queries.json ([{name, sql, params}]). Prints one
JSON object: {"<name>": {"medianMs", "p95Ms", "rows"}}.

The host scores a hit with the document length its ranking row carries
(bm25_for_length, a function of the host's own); Python's sqlite3 cannot add
an FTS5 function, so here the same score comes from FTS5's bm25, which looks
the length up itself.
"""
import json
import os
import re
import sqlite3
import statistics
import sys
import tempfile
import time

TABLES = ["message_rowid", "message_meta", "message_fts"]


def rows(path):
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            yield json.loads(line)


def build(dump, db):
    for statement in json.load(open(os.path.join(dump, "schema.json"), encoding="utf-8")):
        db.execute(statement)
    for table in TABLES:
        first = next(rows(os.path.join(dump, f"{table}.jsonl")), None)
        if first is None:
            continue
        columns = list(first.keys())
        insert = f"INSERT INTO {table}({', '.join(columns)}) VALUES ({', '.join('?' for _ in columns)})"
        db.executemany(insert, ([row[c] for c in columns] for row in rows(os.path.join(dump, f"{table}.jsonl"))))
    db.commit()


def with_builtin_bm25(sql):
    return re.sub(r"bm25_for_length\(message_fts, [^,]+, ", "bm25(message_fts, ", sql)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def main():
    dump, repetitions, cache_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with tempfile.TemporaryDirectory() as scratch:
        db = sqlite3.connect(os.path.join(scratch, "reference.db"))
        db.execute(f"PRAGMA cache_size = {cache_size}")
        started = time.perf_counter()
        build(dump, db)
        build_seconds = time.perf_counter() - started
        results = {"__build": {"seconds": round(build_seconds, 1)}}
        for query in json.load(open(os.path.join(dump, "queries.json"), encoding="utf-8")):
            query["sql"] = with_builtin_bm25(query["sql"])
            found = len(db.execute(query["sql"], query["params"]).fetchall())
            times = []
            for _ in range(repetitions):
                begin = time.perf_counter()
                db.execute(query["sql"], query["params"]).fetchall()
                times.append((time.perf_counter() - begin) * 1000)
            results[query["name"]] = {
                "medianMs": round(statistics.median(times), 2),
                "p95Ms": round(percentile(times, 0.95), 2),
                "rows": found,
            }
        db.close()
    print(json.dumps(results))


if __name__ == "__main__":
    main()
