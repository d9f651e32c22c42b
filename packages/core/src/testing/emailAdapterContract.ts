import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { AdapterError } from "../adapters/adapterError";
import {
  OPTIONAL_ADAPTER_OPERATIONS,
  REQUIRED_ADAPTER_OPERATIONS,
  supports,
  type EmailAdapter,
} from "../adapters/emailAdapter";
import { isNotImplementedError } from "../adapters/notImplemented";
import { placeholderCredentials } from "../models/credentials";
import type { DraftEmail } from "../models/draft";
import { MAILBOX_ROLES, type Mailbox } from "../models/mailbox";
import type { SeedMessage } from "./memoryMailServer";

export type { SeedMessage };

/** An adapter under test, connected to an account that holds the seeded messages. */
export interface ContractSubject {
  adapter: EmailAdapter;
  accountId: string;
  accountEmail: string;
  dispose?(): Promise<void>;
}

export interface EmailAdapterContractHarness {
  name: string;
  /** A fresh account holding exactly `seed` in its inbox. */
  open(seed: SeedMessage[]): Promise<ContractSubject>;
  /** An id of the adapter's shape that names no message. */
  missingEmailId?: string;
  /** False where sending would leave the test's own servers. */
  sends?: boolean;
}

const SEED: SeedMessage[] = [
  {
    messageId: "<oldest@contract.test>",
    subject: "Oldest",
    from: { email: "ann@contract.test", name: "Ann" },
    to: [{ email: "me@contract.test" }],
    receivedAt: new Date("2024-01-01T10:00:00Z"),
    text: "first body",
  },
  {
    messageId: "<middle@contract.test>",
    subject: "Middle",
    from: { email: "bob@contract.test" },
    to: [{ email: "me@contract.test" }],
    receivedAt: new Date("2024-01-02T10:00:00Z"),
    text: "second body",
  },
  {
    messageId: "<newest@contract.test>",
    subject: "Newest",
    from: { email: "cat@contract.test" },
    to: [{ email: "me@contract.test" }],
    receivedAt: new Date("2024-01-03T10:00:00Z"),
    text: "third body",
  },
];

function draftTo(subject: string, messageId?: string): DraftEmail {
  return {
    accountId: "",
    to: [{ email: "someone@contract.test" }],
    cc: [],
    bcc: [],
    subject,
    bodyText: "sent by the contract suite",
    bodyHtml: "",
    attachments: [],
    ...(messageId !== undefined && { messageId }),
  };
}

/** The behaviour every `EmailAdapter` shares, run against one implementation. */
export function describeEmailAdapterContract(harness: EmailAdapterContractHarness): void {
  describe(`EmailAdapter contract: ${harness.name}`, () => {
    let subject: ContractSubject;
    let adapter: EmailAdapter;

    const inbox = async (): Promise<Mailbox> => {
      const found = (await adapter.getMailboxes()).find((mailbox) => mailbox.role === "inbox");
      if (!found) throw new Error("no inbox");
      return found;
    };
    const inboxSubjects = async () => (await adapter.listMessages((await inbox()).id)).map((e) => e.subject);
    const idOf = async (subjectLine: string) => {
      const stub = (await adapter.listMessages((await inbox()).id)).find((e) => e.subject === subjectLine);
      if (!stub) throw new Error(`no message "${subjectLine}"`);
      return stub.id;
    };

    beforeEach(async () => {
      subject = await harness.open(SEED);
      adapter = subject.adapter;
      await adapter.connect(placeholderCredentials());
    });

    afterEach(async () => {
      await adapter.disconnect();
      await subject.dispose?.();
    });

    it("offers every required operation, and optional ones only as operations", () => {
      for (const operation of REQUIRED_ADAPTER_OPERATIONS)
        expect(typeof adapter[operation], operation).toBe("function");
      for (const operation of OPTIONAL_ADAPTER_OPERATIONS) {
        expect(["function", "undefined"], operation).toContain(typeof adapter[operation]);
      }
    });

    it("is connected after connect", () => {
      expect(adapter.isConnected()).toBe(true);
    });

    it("lists the account's mailboxes with one inbox and known roles only", async () => {
      const mailboxes = await adapter.getMailboxes();
      expect(mailboxes.filter((mailbox) => mailbox.role === "inbox")).toHaveLength(1);
      expect(new Set(mailboxes.map((mailbox) => mailbox.id)).size).toBe(mailboxes.length);
      for (const mailbox of mailboxes) {
        expect(mailbox.accountId).toBe(subject.accountId);
        expect([null, ...MAILBOX_ROLES]).toContain(mailbox.role);
      }
    });

    it("lists newest first, at most the limit, with the locally computed fields left empty", async () => {
      const stubs = await adapter.listMessages((await inbox()).id, { limit: 2 });
      expect(stubs.map((stub) => stub.subject)).toEqual(["Newest", "Middle"]);
      for (const stub of stubs) {
        expect(stub).toMatchObject({ notability: null, bodyTextStripped: null, snoozedUntil: null });
      }
    });

    it("gives the full message by id", async () => {
      const email = await adapter.getEmail(await idOf("Middle"));
      expect(email.messageId).toBe("<middle@contract.test>");
      expect(email.bodyText).toContain("second body");
      expect(email.from.email).toBe("bob@contract.test");
      for (const name of Object.keys(email.headers)) expect(name).toBe(name.toLowerCase());
    });

    it("fails with 'gone' for a message that does not exist", async () => {
      const failure = await adapter.getEmail(harness.missingEmailId ?? "contract-missing-id").catch((e) => e);
      expect(failure).toBeInstanceOf(AdapterError);
      expect((failure as AdapterError).category).toBe("gone");
    });

    it("keeps read and starred state", async () => {
      const id = await idOf("Oldest");
      await adapter.markAsRead([id]);
      await adapter.setStarred([id], true);
      expect(await adapter.getEmail(id)).toMatchObject({ isRead: true, isStarred: true });
      await adapter.markAsUnread([id]);
      await adapter.setStarred([id], false);
      expect(await adapter.getEmail(id)).toMatchObject({ isRead: false, isStarred: false });
    });

    it("takes trashed and archived mail out of the inbox", async () => {
      await adapter.trash([await idOf("Oldest")]);
      await adapter.archive([await idOf("Newest")]);
      expect(await inboxSubjects()).toEqual(["Middle"]);
    });

    it("seeds a cursor without reporting existing mail, then reports a later change", async () => {
      let first;
      try {
        first = await adapter.getChanges({ cursor: null, lastSyncedAt: null });
      } catch (err) {
        // The other permitted answer: the engine falls back to a snapshot.
        expect(isNotImplementedError(err)).toBe(true);
        return;
      }
      expect(first).toMatchObject({ added: [], updated: [], removedIds: [] });
      expect(first.newState.cursor).not.toBeNull();
      const id = await idOf("Newest");
      await adapter.markAsRead([id]);
      const next = await adapter.getChanges(first.newState);
      const changed = [...next.added, ...next.updated].find((stub) => stub.id === id);
      expect(changed?.isRead).toBe(true);
    });

    it("has exactly one primary identity", async () => {
      const identities = await adapter.getIdentities();
      expect(identities.filter((identity) => identity.isPrimary)).toHaveLength(1);
    });

    it("leaves unknown ids out of envelope look-ups", async () => {
      if (!supports(adapter, "getEnvelopesByIds")) return;
      const id = await idOf("Middle");
      const stubs = await adapter.getEnvelopesByIds([id, harness.missingEmailId ?? "contract-missing-id"]);
      expect(stubs.map((stub) => stub.id)).toEqual([id]);
    });

    it("pages through a folder in the same order as a plain listing", async () => {
      if (!supports(adapter, "listMessagesPage")) return;
      const mailboxId = (await inbox()).id;
      const seen: string[] = [];
      let pageToken: string | null = null;
      do {
        const page = await adapter.listMessagesPage(mailboxId, { limit: 2, ...(pageToken && { pageToken }) });
        seen.push(...page.stubs.map((stub) => stub.subject));
        pageToken = page.nextPageToken;
      } while (pageToken !== null && seen.length <= SEED.length);
      expect(seen).toEqual(["Newest", "Middle", "Oldest"]);
    });

    it("does nothing for an empty membership change", async () => {
      if (!supports(adapter, "modifyMailboxMemberships")) return;
      const id = await idOf("Middle");
      const before = (await adapter.getEmail(id)).mailboxIds;
      await adapter.modifyMailboxMemberships([id], { add: [], remove: [] });
      await adapter.modifyMailboxMemberships([], { add: [(await inbox()).id], remove: [] });
      expect((await adapter.getEmail(id)).mailboxIds).toEqual(before);
    });

    it("finds nothing sent under an empty Message-ID", async () => {
      if (!supports(adapter, "findSentByMessageId")) return;
      expect(await adapter.findSentByMessageId("")).toBe(false);
      expect(await adapter.findSentByMessageId("<>")).toBe(false);
    });

    it("finds a sent message by its stamped Message-ID, brackets and spaces aside", async () => {
      if (harness.sends === false || !supports(adapter, "findSentByMessageId")) return;
      await adapter.sendEmail(draftTo("Stamped", "<stamped-1@contract.test>"));
      expect(await adapter.findSentByMessageId(" stamped-1@contract.test ")).toBe(true);
      expect(await adapter.findSentByMessageId("<never-sent@contract.test>")).toBe(false);
    });

    it("never writes a Message-ID that carries a line break", async () => {
      if (harness.sends === false) return;
      const injected = "<a@contract.test>\r\nBcc: victim@contract.test";
      const outcome = await adapter.sendEmail(draftTo("Injected", injected)).then(
        (sent) => ({ sent }),
        (err: unknown) => ({ err }),
      );
      if ("err" in outcome) {
        expect(outcome.err).toBeInstanceOf(AdapterError);
        expect((outcome.err as AdapterError).category).toBe("permanent");
      } else {
        // A provider that chooses its own ids may send; the caller's text must not be the id.
        expect(outcome.sent.messageId).not.toContain("\n");
        expect(outcome.sent.bcc).toEqual([]);
      }
    });
  });
}
