import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { systemClock } from "@corvanta/core/sync/clock";
import {
  runMarkRead,
  runMoveEmail,
  runSetStarred,
  runTrashEmail,
} from "@corvanta/core/sync/mutations/entryPoints";
import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import {
  type DovecotPeer,
  type TestPki,
  makeTestPki,
  startDovecot,
} from "@corvanta/desktop-shared/testing/loopbackPeers";

import { type ImapTestAccount, applyChanges, message, openImapAccount } from "../testing/imapAccounts";
import { mailboxRow } from "../testing/mailStoreFixtures";
import { mutationTestBedOver } from "../testing/mutationTestBed";

let host: HostHarness;
let pki: TestPki;
let dovecot: DovecotPeer;
let subject: ImapTestAccount;
let bed: ReturnType<typeof mutationTestBedOver>;

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  dovecot = await startDovecot(pki);
}, 90_000);

afterAll(async () => {
  await dovecot?.stop();
  await host?.close();
  pki?.remove();
});

beforeEach(async () => {
  subject = await openImapAccount(host, dovecot);
  subject.doveadm("mailbox create", "Archive");
  subject.doveadm("mailbox create", "Trash");
  for (const name of ["one", "two", "three"]) subject.deliver(message(name));
  await applyChanges(
    subject.db,
    subject.accountId,
    await subject.adapter.getChanges({ cursor: null, lastSyncedAt: null }),
  );
  // As the mailbox refresh leaves them: the server's counts.
  await subject.db.mailboxes.recomputeAllCountsForAccount(subject.accountId);
  bed = mutationTestBedOver(
    subject.db,
    (id) => (id === subject.accountId ? subject.adapter : null),
    systemClock,
  );
});

afterEach(async () => {
  bed.close();
  await subject.dispose();
});

const uid = (n: number) => `INBOX\u0000${n}`;
const flags = (mailbox: string, n: number) =>
  subject.doveadm("fetch", "flags", "mailbox", mailbox, "uid", String(n));
const subjects = (mailbox: string) =>
  subject
    .doveadm("fetch", "hdr.subject", "mailbox", mailbox, "all")
    .split("\n")
    .filter((line) => line.startsWith("hdr.subject:"))
    .map((line) => line.replace("hdr.subject: ", "").trim())
    .sort();

describe("changes reach the server through the queue", () => {
  it("reads, stars, moves and trashes", async () => {
    const accountId = subject.accountId;
    await runMarkRead({ accountId, emailId: uid(1), isRead: true });
    await runSetStarred({ accountId, emailId: uid(2), isStarred: true });
    await runMoveEmail({ accountId, emailId: uid(2), fromMailboxIds: ["INBOX"], toMailboxId: "Archive" });
    await runTrashEmail({
      accountId,
      emailId: uid(3),
      fromMailboxIds: ["INBOX"],
      trashMailboxId: "Trash",
      provider: "imap",
    });
    await bed.queue.start();
    await bed.settle();

    expect(await subject.db.driver.query("SELECT op, last_error FROM pending_actions")).toEqual([]);
    expect(flags("INBOX", 1)).toContain("\\Seen");
    expect(subjects("INBOX")).toEqual(["one"]);
    expect(subjects("Archive")).toEqual(["two"]);
    expect(subject.doveadm("fetch", "flags", "mailbox", "Archive", "all")).toContain("\\Flagged");
    expect(subjects("Trash")).toEqual(["three"]);
    expect(bed.rollbacks).toEqual([]);
  });

  it("undoes a move to a folder deleted behind the client", async () => {
    subject.doveadm("mailbox create", "Projects");
    await subject.db.mailboxes.upsert(mailboxRow("Projects", { accountId: subject.accountId }));
    subject.doveadm("mailbox delete", "Projects");
    const before = await bed.dump();

    await runMoveEmail({
      accountId: subject.accountId,
      emailId: uid(1),
      fromMailboxIds: ["INBOX"],
      toMailboxId: "Projects",
    });
    expect(await subject.db.emailMailboxes.listMembership(subject.accountId, uid(1))).toEqual(["Projects"]);
    await bed.queue.start();
    await bed.settle();

    expect(bed.rollbacks).toMatchObject([{ kind: "move_to_mailbox", reason: "failed_hard" }]);
    expect(await bed.dump()).toEqual(before);
    expect(subjects("INBOX")).toEqual(["one", "three", "two"]);
  });
});
