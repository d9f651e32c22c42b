import { describe, expect, it } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { email } from "../screens/Inbox/MessageList/listFixtures";
import { hiddenEmailKey } from "../stores/inbox/hiddenEmails";
import type { FolderRow } from "./folderRows";
import { mergeFolderEnvelopeEmails, mergeFolderEnvelopes } from "./useFolderEmails";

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

describe("mergeFolderEnvelopes after a further page", () => {
  const read = [mail("a", 1), mail("b", 3)];
  const firstPage = [mail("a", 1), mail("c", 2), mail("b", 3), mail("d", 4)].map(envelope);
  // An index row's sort time can differ from its message's own time: such a page may sort before the list's end.
  const earlierThanItsPlace = { ...envelope(mail("e", 0)), receivedAt: at(5).getTime() };

  it.each<[string, FolderRow[], FolderRow[]]>([
    ["older envelopes appended", firstPage, [...firstPage, ...[mail("e", 5), mail("f", 6)].map(envelope)]],
    ["a page whose envelope sorts before the list's end", firstPage, [...firstPage, earlierThanItsPlace]],
    ["a page of rows the read holds", firstPage, [...firstPage, envelope(read[0] as Email)]],
    [
      "a row changed instead",
      firstPage,
      [firstPage[0], envelope(mail("c", 7)), ...firstPage.slice(2)] as FolderRow[],
    ],
    ["a first page that added nothing", read.map(envelope), [...read.map(envelope), envelope(mail("e", 5))]],
  ])("%s gives what one merge of every row gives", (_name, before, after) => {
    const hidden = new Map<string, number>();
    const previous = mergeFolderEnvelopes(null, read, before, hidden);
    expect(keys(mergeFolderEnvelopes(previous, read, after, hidden).merged)).toEqual(
      keys(mergeFolderEnvelopeEmails(read, after, hidden)),
    );
  });

  it("keeps the messages merged before as they were, in their places", () => {
    const previous = mergeFolderEnvelopes(null, read, firstPage, new Map());
    const next = mergeFolderEnvelopes(previous, read, [...firstPage, envelope(mail("e", 5))], new Map());
    expect(next.merged.slice(0, previous.merged.length)).toEqual(previous.merged);
    expect(next.merged.at(-1)?.id).toBe("e");
  });
});
