import { describe, expect, it } from "vitest";

import { assignableLabels, moveTargetCandidates, moveToTreeRows, type PickerFolder } from "./folderPicker";

const folder = (
  id: string,
  name: string,
  parentId: string | null = null,
  role: string | null = null,
): PickerFolder => ({ id, name, parentId, role }) as PickerFolder;

const FOLDERS = [
  folder("inbox", "Inbox", null, "inbox"),
  folder("sent", "Sent", null, "sent"),
  folder("trash", "Trash", null, "trash"),
  folder("work", "Work"),
  folder("work/b", "Budget", "work"),
  folder("work/a", "Archive 2025", "work"),
  folder("home", "Home"),
  folder("STARRED", "Starred"),
];

/** Rows as "  name" (two blanks a level) with "!" for a row that cannot be picked. */
const render = (rows: ReturnType<typeof moveToTreeRows>) =>
  rows.map((row) => `${"  ".repeat(row.depth)}${row.mailbox.name}${row.selectable ? "" : "!"}`);

describe("move targets", () => {
  it("offers folders without a role and the inbox, less those holding the message, by name", () => {
    expect(moveTargetCandidates(FOLDERS, ["inbox", "home"]).map((row) => row.id)).toEqual([
      "work/a",
      "work/b",
      "STARRED",
      "work",
    ]);
  });

  it.each([
    ["the whole tree with no query", ["inbox"], "", ["Home", "Work", "  Archive 2025", "  Budget"]],
    [
      "a parent that holds the message as a disabled row",
      ["inbox", "work"],
      "",
      ["Home", "Work!", "  Archive 2025", "  Budget"],
    ],
    ["matches and their ancestors for a query", ["inbox", "work"], "  BUD ", ["Work!", "  Budget"]],
    ["nothing for a query that matches nothing", ["inbox"], "zzz", []],
  ])("shows %s", (_case, holding, query, expected) => {
    const all = FOLDERS.filter((row) => row.id !== "STARRED");
    const candidates = moveTargetCandidates(all, holding);
    expect(render(moveToTreeRows(all, candidates, query))).toEqual(expected);
  });

  it("has no candidates for a message already in every folder", () => {
    const everywhere = FOLDERS.map((row) => row.id);
    expect(moveTargetCandidates(FOLDERS, everywhere)).toEqual([]);
  });

  it("keeps a folder whose parent is missing as a root", () => {
    const orphan = [folder("x", "Orphan", "gone")];
    expect(render(moveToTreeRows(orphan, orphan, ""))).toEqual(["Orphan"]);
  });
});

describe("assignable labels", () => {
  it("are role-less folders other than the starred one, by name", () => {
    expect(assignableLabels(FOLDERS).map((row) => row.id)).toEqual(["work/a", "work/b", "home", "work"]);
  });
});
