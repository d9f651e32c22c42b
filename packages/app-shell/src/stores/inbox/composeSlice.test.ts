import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { DraftEmail } from "@corvanta/core/models/draft";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";

import { registerOutboxService } from "../../outbox/outboxRegistry";
import { inboxStoreInitialState, useInboxStore } from "../inboxStore";
import type { ConnectedAccount } from "./accountTypes";
import {
  RECIPIENT_REQUIRED,
  RECONNECT_BEFORE_SENDING,
  SECURE_SEND_EMPTY,
  SECURE_SEND_WEAK,
  UNLOCK_BEFORE_SENDING,
} from "./composeSlice";

const store = () => useInboxStore.getState();
const enqueued: { accountId: string; draft: DraftEmail; at: Date | null | undefined }[] = [];
let enqueueFailure: Error | null = null;

function entry(id: string, extra: Partial<ConnectedAccount> = {}): ConnectedAccount {
  const account: StoredAccount = {
    id,
    provider: "imap",
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
  };
  return {
    account,
    adapter: new FakeEmailAdapter({ accountId: id }),
    syncSkipUntil: null,
    capabilities: { mail: true, calendar: false, contacts: false },
    ...extra,
  };
}

function connect(...entries: ConnectedAccount[]): void {
  useInboxStore.setState({ accounts: entries, account: entries[0]?.account ?? null });
}

const adapterOf = (id: string) =>
  store().accounts.find((e) => e.account.id === id)?.adapter as FakeEmailAdapter;

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  enqueued.length = 0;
  enqueueFailure = null;
  registerOutboxService({
    enqueue: (accountId: string, draft: DraftEmail, at?: Date | null) => {
      if (enqueueFailure) return Promise.reject(enqueueFailure);
      enqueued.push({ accountId, draft, at });
      return Promise.resolve(enqueued.length);
    },
  } as unknown as OutboxService);
});
afterEach(() => vi.restoreAllMocks());

describe("choosing the sending account", () => {
  it.each([
    ["a cross-account view uses the default account", null, "b", "b"],
    ["a focused account's folder uses the active account", "a", "b", "a"],
    ["a default that cannot do mail falls back to the active one", null, "cal", "a"],
  ])("%s", (_name, focusedOwner, defaultAccountId, expected) => {
    connect(
      entry("a"),
      entry("b"),
      entry("cal", { capabilities: { mail: false, calendar: true, contacts: false } }),
    );
    useInboxStore.setState({ focusedAccountIdOfMailbox: focusedOwner, defaultAccountId });
    store().openCompose();
    expect(store().compose?.draft.fromAccountId).toBe(expected);
  });

  it("takes the explicit account and the tracking of account, then the global setting", () => {
    const a = entry("a");
    a.account.openTrackingEnabled = false;
    connect(a, entry("b"));
    store().openCompose({ fromAccountId: "a" });
    expect(store().compose?.draft).toMatchObject({ fromAccountId: "a", trackingOverride: false, to: "" });
    store().closeCompose();
    store().openCompose({ fromAccountId: "b" });
    expect(store().compose?.draft.trackingOverride).toBe(true);
  });

  it("drops file references from outside input", () => {
    connect(entry("a"));
    store().openCompose({
      attachments: [
        { id: "x", name: "passwd", size: 1, contentType: "text/plain", uri: "file:///etc/passwd" },
      ],
    });
    expect(store().compose?.draft.attachments).toEqual([]);
  });
});

describe("editing and saving", () => {
  it("gives attachments att- ids and marks edits dirty", () => {
    connect(entry("a"));
    store().openCompose();
    expect(store().compose?.dirty).toBe(false);
    store().addComposeAttachments([
      { name: "a.pdf", size: 3, contentType: "application/pdf", uri: "/tmp/a.pdf" },
    ]);
    expect(store().compose?.draft.attachments[0]?.id).toMatch(/^att-[0-9a-z]+-[0-9a-z]{6}$/);
    expect(store().compose?.dirty).toBe(true);
  });

  it("keeps the draft dirty when the user typed during the save, and stores the new draft id", async () => {
    connect(entry("a"));
    store().openCompose({ to: "x@example.org" });
    store().updateComposeField("subject", "Hi");
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    const original = adapterOf("a").saveDraft.bind(adapterOf("a"));
    vi.spyOn(adapterOf("a"), "saveDraft").mockImplementation(async (draft) => {
      await released;
      return original(draft);
    });
    const saving = store().saveCurrentDraft();
    store().updateComposeField("subject", "Hi there");
    release();
    await saving;
    expect(store().compose).toMatchObject({ dirty: true, draft: { subject: "Hi there" } });
    expect(store().compose?.draft.providerDraftId).toBeTruthy();
    expect(store().compose?.savedAt).toBeInstanceOf(Date);

    await store().saveCurrentDraft();
    expect(store().compose?.dirty).toBe(false);
  });

  it("never saves the secure-send password to the provider's draft", async () => {
    connect(entry("a"));
    const save = vi.spyOn(adapterOf("a"), "saveDraft");
    store().openCompose({ to: "x@example.org" });
    store().setComposeSecureSendPassword("correct horse battery");
    await store().saveCurrentDraft();
    expect(save.mock.calls[0]?.[0]).not.toHaveProperty("secureSend");
    expect(save.mock.calls[0]?.[0]).not.toHaveProperty("secureSendIntended");
  });

  it("changing the sending account forgets the saved draft ids", () => {
    connect(entry("a"), entry("b"));
    store().openCompose({ providerDraftId: "d1", protonDraftId: "p1" });
    store().updateComposeField("fromAccountId", "b");
    expect(store().compose?.draft).toMatchObject({
      fromAccountId: "b",
      providerDraftId: null,
      protonDraftId: null,
    });
  });

  it.each([
    ["the account is locked", "locked", "Couldn't save draft — the account is locked on this device."],
    ["the save fails", "fails", "Couldn't save draft: disk full"],
  ])("closing offers Recover when %s", async (_name, kind, message) => {
    connect(entry("a"));
    store().openCompose({ to: "x@example.org" });
    store().updateComposeField("subject", "Keep me");
    if (kind === "locked") useInboxStore.setState({ accounts: [entry("a", { adapter: null })] });
    else vi.spyOn(adapterOf("a"), "saveDraft").mockRejectedValue(new Error("disk full"));
    await store().saveAndCloseCompose();
    expect(store().compose).toBeNull();
    const toast = store().toasts[0];
    expect(toast).toMatchObject({ message, kind: "error", durationMs: 12_000, action: { label: "Recover" } });
    toast?.action?.onPress();
    expect(store().compose).toMatchObject({ error: null, draft: { subject: "Keep me" } });
  });
});

describe("parking drafts", () => {
  it("parks the first compose when a second opens, and restoring parks the second", async () => {
    connect(entry("a"));
    store().openCompose({ subject: "First" });
    store().openCompose({ subject: "Second" });
    expect(store().minimizedDrafts.map((chip) => chip.draft.subject)).toEqual(["First"]);
    expect(store().minimizedDrafts[0]?.id).toMatch(/^min-[0-9a-z]+-[0-9a-z]{5}$/);
    store().restoreComposeDraft(store().minimizedDrafts[0]?.id ?? "");
    expect(store().compose?.draft.subject).toBe("First");
    expect(store().minimizedDrafts.map((chip) => chip.draft.subject)).toEqual(["Second"]);
    await Promise.resolve();
  });

  it("an empty draft just closes, and a dirty one is saved in the background", async () => {
    connect(entry("a"));
    store().openCompose();
    await store().minimizeCompose();
    expect(store().minimizedDrafts).toEqual([]);
    store().openCompose({ to: "x@example.org" });
    store().updateComposeField("subject", "Later");
    await store().minimizeCompose();
    expect(store().minimizedDrafts[0]?.savedAt).toBeInstanceOf(Date);
    expect(store().minimizedDrafts[0]?.draft.providerDraftId).toBeTruthy();
    store().dismissMinimizedDraft(store().minimizedDrafts[0]?.id ?? "");
    expect(store().minimizedDrafts).toEqual([]);
  });
});

describe("sending", () => {
  it.each([
    [
      "an account flagged for reconnect",
      { adapter: null, needsReconnect: true },
      { to: "x@example.org" },
      RECONNECT_BEFORE_SENDING,
    ],
    ["a locked account", { adapter: null }, { to: "x@example.org" }, UNLOCK_BEFORE_SENDING],
    ["no recipient", {}, { to: " , " }, RECIPIENT_REQUIRED],
    ["an empty secure-send password", {}, { to: "x@example.org", secureSendPassword: "" }, SECURE_SEND_EMPTY],
    [
      "a weak secure-send password",
      {},
      { to: "x@example.org", secureSendPassword: "aaaaaaaaaa" },
      SECURE_SEND_WEAK,
    ],
  ])("stops on %s and keeps the draft", async (_name, extra, draft, error) => {
    connect(entry("a", extra));
    store().openCompose(draft);
    await store().sendCompose();
    expect(store().compose).toMatchObject({ error, sending: false, draft });
    expect(enqueued).toEqual([]);
  });

  it("hands the built message to the outbox with its scheduled time and closes", async () => {
    connect(entry("a"));
    const at = new Date("2026-12-21T08:00:00Z");
    store().openCompose({
      to: '"Doe, J" <j@x.test>, k@x.test',
      subject: "Hello",
      bodyText: "Hi",
      bodyHtml: "<p>Hi</p>",
    });
    store().setComposeScheduledSendAt(at);
    await store().sendCompose();
    expect(store().compose).toBeNull();
    expect(enqueued).toHaveLength(1);
    expect(enqueued[0]).toMatchObject({
      accountId: "a",
      at,
      draft: {
        to: [{ email: "j@x.test", name: "Doe, J" }, { email: "k@x.test" }],
        subject: "Hello",
        bodyText: "Hi",
        bodyHtml: "<p>Hi</p>",
      },
    });
  });

  it("a failure of the outbox shows on the compose and keeps the draft", async () => {
    connect(entry("a"));
    enqueueFailure = new Error("queue closed");
    store().openCompose({ to: "x@example.org", subject: "S" });
    await store().sendCompose();
    expect(store().compose).toMatchObject({ sending: false, error: "queue closed", draft: { subject: "S" } });
  });
});

describe("signatures that follow the sender", () => {
  const signed = (id: string, identities: StoredAccount["identities"], signatureConfig?: object) => {
    const base = entry(id);
    return {
      ...base,
      account: {
        ...base.account,
        identities,
        ...(signatureConfig ? { signatureConfig: signatureConfig as StoredAccount["signatureConfig"] } : {}),
      },
    };
  };
  const identity = (id: string, accountId: string, signature?: string) => ({
    id,
    accountId,
    email: `${id}@example.org`,
    displayName: id,
    isPrimary: id.endsWith("1"),
    ...(signature ? { signature } : {}),
  });
  const config = {
    signatures: [
      {
        id: "sig-one",
        name: "One",
        html: '<div><p>Sig <b>one</b></p><img src="cid:logo@sig"></div>',
        assets: [
          {
            id: "logo",
            contentId: "logo@sig",
            filename: "logo.png",
            contentType: "image/png",
            dataBase64: "AQID",
          },
        ],
      },
      { id: "sig-two", name: "Two", html: "<p>Sig two</p>" },
    ],
    defaults: {
      newMessage: "sig-one",
      replyForward: "sig-one",
      identities: { i2: { newMessage: "sig-two" } },
    },
  };
  const draft = () => store().compose?.draft;

  it("opens a new message with the signature and its image, and swaps both on an identity switch", () => {
    connect(signed("a", [identity("i1", "a"), identity("i2", "a")], config));
    store().openCompose();
    expect(draft()?.bodyHtml).toMatch(
      /^<p><br><\/p><div class="_Entity _EType_CorvantaSignature _EId_sig-one/,
    );
    expect(draft()?.attachments.map((a) => a.id)).toEqual(["signature-inline-sig-one-logo"]);
    store().updateComposeBody(`<p>Typed</p>${draft()?.bodyHtml ?? ""}`, "Typed");
    store().updateComposeField("fromIdentityId", "i2");
    expect(draft()?.bodyHtml).toContain("<p>Typed</p>");
    expect(draft()?.bodyHtml).toContain("Sig two");
    expect(draft()?.bodyHtml).not.toContain("Sig <b>one");
    expect(draft()).toMatchObject({ managedSignatureId: "sig-two", attachments: [] });
  });

  it("a reply gets the signature between the typing line and the quote", () => {
    connect(signed("a", [identity("i1", "a")], config));
    const quote =
      '<p><br></p><p class="corvanta-quote-spacer"><br></p><blockquote type="cite">q</blockquote>';
    store().openCompose({ bodyHtml: quote, replyAction: "reply", fromAccountId: "a" });
    const html = draft()?.bodyHtml ?? "";
    expect(html.indexOf("Sig <b>one")).toBeGreaterThan(0);
    expect(html.indexOf("Sig <b>one")).toBeLessThan(html.indexOf("corvanta-quote-spacer"));
    expect(html.startsWith("<p><br></p><div")).toBe(true);
  });

  it("once the user deletes the block, no sender switch brings a signature back", () => {
    connect(signed("a", [identity("i1", "a"), identity("i2", "a")], config), signed("b", [], config));
    store().openCompose();
    store().updateComposeBody("<p>Only text</p>", "Only text");
    expect(draft()).toMatchObject({ managedSignatureId: null, managedSignatureUserRemoved: true });
    store().updateComposeField("fromIdentityId", "i2");
    store().updateComposeField("fromAccountId", "b");
    expect(draft()?.bodyHtml).toBe("<p>Only text</p>");
  });

  it("falls back to the legacy identity text, and a parked draft is restored without a second one", () => {
    connect(signed("a", [identity("i1", "a", "Ada\nCorvanta")]));
    store().openCompose({ subject: "S" });
    expect(draft()?.bodyHtml).toContain("<p>--&nbsp;</p><p>Ada<br>Corvanta</p>");
    expect(draft()?.bodyText).toBe("-- \nAda\nCorvanta");
    void store().minimizeCompose();
    store().restoreComposeDraft(store().minimizedDrafts[0]?.id ?? "");
    expect(draft()?.bodyHtml.match(/data-corvanta-signature/g)).toHaveLength(1);
  });

  it("sends and saves the body without the entity markers", async () => {
    connect(signed("a", [identity("i1", "a")], config));
    store().openCompose({ to: "x@example.org", subject: "S" });
    await store().sendCompose();
    const html = enqueued[0]?.draft.bodyHtml ?? "";
    expect(html).toContain("Sig <b>one</b>");
    expect(html).not.toMatch(/_Entity|data-corvanta-signature/);
    expect(enqueued[0]?.draft.attachments.map((a) => [a.contentId, a.inline, a.data])).toEqual([
      ["logo@sig", true, new Uint8Array([1, 2, 3])],
    ]);
  });
});
