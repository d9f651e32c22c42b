import { describe, expect, it } from "vitest";

import { makeEmailId } from "./headerToEmail";
import { MovedIds } from "./movedIds";

describe("MovedIds", () => {
  it.each<[string, [string, string, [number, number][]][], string, string]>([
    ["an id never moved stays", [], makeEmailId("INBOX", 4), makeEmailId("INBOX", 4)],
    [
      "a moved id names its copy",
      [["INBOX", "Trash", [[4, 17]]]],
      makeEmailId("INBOX", 4),
      makeEmailId("Trash", 17),
    ],
    [
      "moved twice, the last copy",
      [
        ["INBOX", "Work", [[4, 9]]],
        ["Work", "Trash", [[9, 30]]],
      ],
      makeEmailId("INBOX", 4),
      makeEmailId("Trash", 30),
    ],
    [
      "moved out and back, the copy in the first folder",
      [
        ["INBOX", "Work", [[4, 9]]],
        ["Work", "INBOX", [[9, 12]]],
      ],
      makeEmailId("INBOX", 4),
      makeEmailId("INBOX", 12),
    ],
    [
      "a move the server did not report leaves the id",
      [["INBOX", "Trash", []]],
      makeEmailId("INBOX", 4),
      makeEmailId("INBOX", 4),
    ],
  ])("%s", (_case, moves, id, expected) => {
    const moved = new MovedIds();
    for (const [source, target, copies] of moves) moved.record(source, target, new Map(copies));
    expect(moved.current(id)).toBe(expected);
  });

  it("forgets the oldest moves past its limit", () => {
    const moved = new MovedIds(2);
    moved.record(
      "INBOX",
      "Trash",
      new Map([
        [1, 101],
        [2, 102],
        [3, 103],
      ]),
    );
    expect(moved.current(makeEmailId("INBOX", 1))).toBe(makeEmailId("INBOX", 1));
    expect(moved.current(makeEmailId("INBOX", 3))).toBe(makeEmailId("Trash", 103));
  });
});
