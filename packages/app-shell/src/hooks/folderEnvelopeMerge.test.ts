import { describe, expect, it } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { email } from "../screens/Inbox/MessageList/listFixtures";
import { hiddenEmailKey } from "../stores/inbox/hiddenEmails";
import type { FolderRow } from "./folderRows";
import { mergeFolderEnvelopeEmails } from "./useFolderEmails";

const at = (n: number) => new Date(Date.UTC(2026, 2, 18, 10) - n * 60_000);
const mail = (id: string, n: number, accountId = "acc") => email(id, at(n), { accountId });
const envelope = (e: Email): FolderRow => ({
  kind: "envelope",
  emailId: e.id,
  receivedAt: e.receivedAt.getTime(),
  email: e,
});
const keys = (emails: readonly Email[]) => emails.map((e) => `${e.accountId}/${e.id}`);

describe("mergeFolderEnvelopeEmails", () => {
  it.each<[string, Email[], Email[], string[], string[]]>([
    [
      "older index rows after the folder read",
      [mail("a", 1)],
      [mail("b", 2), mail("c", 3)],
      [],
      ["acc/a", "acc/b", "acc/c"],
    ],
    [
      "an index row newer than the read, in time order",
      [mail("a", 2)],
      [mail("b", 1)],
      [],
      ["acc/b", "acc/a"],
    ],
    [
      "a row the read holds already, once",
      [mail("a", 1)],
      [mail("a", 1), mail("b", 2)],
      [],
      ["acc/a", "acc/b"],
    ],
    ["the same id of another account", [mail("x", 1, "one")], [mail("x", 1, "two")], [], ["one/x", "two/x"]],
    [
      "hidden rows of either source left out",
      [mail("a", 1), mail("b", 2)],
      [mail("c", 3)],
      ["acc/b", "acc/c"],
      ["acc/a"],
    ],
  ])("%s", (_name, read, indexed, hidden, expected) => {
    const hiddenKeys = new Map(
      hidden.map((key) => [hiddenEmailKey(...(key.split("/") as [string, string])), 1]),
    );
    expect(keys(mergeFolderEnvelopeEmails(read, indexed.map(envelope), hiddenKeys))).toEqual(expected);
  });

  it("hands back the folder read itself when the index adds nothing", () => {
    const read = [mail("a", 1)];
    expect(mergeFolderEnvelopeEmails(read, read.map(envelope), new Map())).toBe(read);
  });
});
