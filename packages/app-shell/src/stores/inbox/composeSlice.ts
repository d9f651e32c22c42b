import { parseAddressList } from "@corvanta/core/mail/addressList";
import type { Address } from "@corvanta/core/models/address";
import type { DraftEmail } from "@corvanta/core/models/draft";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { withSenderSignature } from "../../lib/signatures/composeSignature";
import { hasManagedSignatureBlock } from "../../lib/signatures/signatureBlock";
import { enqueueOutboxSend } from "../../outbox/outboxRegistry";
import { buildDraftEmailFromComposeDraft } from "../../screens/Inbox/Compose/draft/buildDraftEmail";
import {
  composeDraftHasContent,
  emptyComposeDraft,
  type ComposeDraft,
  type ComposeDraftAttachment,
} from "../../screens/Inbox/Compose/draft/composeDraft";
import type { ConnectedAccount } from "./accountTypes";
import type { InboxState } from "./inboxState";
import type { InboxSliceCreator } from "./sliceTypes";

export interface ComposeState {
  draft: ComposeDraft;
  sending: boolean;
  error: string | null;
  savedAt: Date | null;
  dirty: boolean;
  /** Changes with every open, so the pane starts a fresh editor for each draft it shows. */
  session?: number;
}

export interface MinimizedDraft {
  id: string;
  draft: ComposeDraft;
  savedAt: Date | null;
}

export type ComposeTextField = "to" | "cc" | "bcc" | "subject" | "fromAccountId" | "fromIdentityId";

export interface ComposeSlice {
  compose: ComposeState | null;
  minimizedDrafts: MinimizedDraft[];
  openCompose(initial?: Partial<ComposeDraft>, opts?: { applySignature?: boolean }): void;
  closeCompose(): void;
  saveAndCloseCompose(): Promise<void>;
  updateComposeField(field: ComposeTextField, value: string | null): void;
  updateComposeBody(bodyHtml: string, bodyText: string): void;
  addComposeAttachments(files: Omit<ComposeDraftAttachment, "id">[]): void;
  removeComposeAttachment(id: string): void;
  setComposeExpiration(preset: string | null): void;
  setComposeTrackingOverride(override: boolean | null): void;
  setComposeSecureSendPassword(password: string | null, hint?: string | null): void;
  setComposeScheduledSendAt(at: Date | null): void;
  sendCompose(): Promise<void>;
  saveCurrentDraft(): Promise<void>;
  minimizeCompose(): Promise<void>;
  restoreComposeDraft(id: string): void;
  dismissMinimizedDraft(id: string): void;
}

export const RECIPIENT_REQUIRED = "At least one recipient is required";
export const RECONNECT_BEFORE_SENDING =
  "This account needs to be reconnected — open its Reconnect prompt in the account list, then try again.";
export const UNLOCK_BEFORE_SENDING = "Account is locked — unlock it before sending.";
export const SECURE_SEND_EMPTY = "Enter a Secure Send password, or turn Secure Send off.";
export const SECURE_SEND_WEAK =
  "Choose a stronger Secure Send password (at least 8 characters, not easily guessed).";
const SAVE_LOCKED = "Couldn't save draft — the account is locked on this device.";
const RECOVER_TOAST_MS = 12_000;

export function validateComposeRecipients(...lists: readonly Address[][]): string | null {
  return lists.some((list) => list.length > 0) ? null : RECIPIENT_REQUIRED;
}

// Guessable at a glance: one repeated character, a run of the keyboard or digits, or a stock word.
const GUESSABLE = /^(.)\1*$|^(?:0?123456789?|abcdefgh?|qwertyu?i?o?p?|password\d*|passwort\d*)$/i;

/** Null when the secure-send setting may be sent; otherwise the message that blocks it. */
export function validateComposeSecureSend(password: string | null): string | null {
  if (password === null) return null;
  if (password === "") return SECURE_SEND_EMPTY;
  if (password.length < 8 || GUESSABLE.test(password)) return SECURE_SEND_WEAK;
  return null;
}

function randomBase36(length: number): string {
  let text = "";
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
}

const localId = (prefix: string, randomLength: number) =>
  `${prefix}-${Date.now().toString(36)}-${randomBase36(randomLength)}`;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function chooseSendingAccount(state: InboxState, explicit: string | null | undefined): string | null {
  if (explicit) return explicit;
  const mailCapable = (id: string | null | undefined): id is string =>
    !!id && state.accounts.some((entry) => entry.account.id === id && entry.capabilities.mail);
  const crossAccountView = state.focusedAccountIdOfMailbox === null;
  if (crossAccountView && mailCapable(state.defaultAccountId)) return state.defaultAccountId;
  if (mailCapable(state.account?.id)) return state.account?.id ?? null;
  if (mailCapable(state.defaultAccountId)) return state.defaultAccountId;
  return state.accounts.find((entry) => entry.capabilities.mail)?.account.id ?? null;
}

const entryOf = (state: InboxState, accountId: string | null): ConnectedAccount | undefined =>
  accountId ? state.accounts.find((entry) => entry.account.id === accountId) : undefined;

interface SavedIds {
  providerDraftId: string | null;
  protonDraftId: string | null;
}

/** Saves `draft` to its account's Drafts; null when the account or its adapter is not here. */
async function saveToProvider(state: InboxState, draft: ComposeDraft): Promise<SavedIds | null> {
  const accountId = draft.fromAccountId ?? state.account?.id ?? null;
  const adapter = entryOf(state, accountId)?.adapter;
  if (!accountId || !adapter) return null;
  const outgoing: DraftEmail = await buildDraftEmailFromComposeDraft({
    accountId,
    draft,
    adapter,
    forSaving: true,
  });
  const saved = await adapter.saveDraft(outgoing);
  return {
    providerDraftId: saved.providerDraftId ?? draft.providerDraftId ?? null,
    protonDraftId: saved.protonDraftId ?? draft.protonDraftId ?? null,
  };
}

let composeSessions = 0;

export const createComposeSlice: InboxSliceCreator<ComposeSlice> = (set, get) => {
  /** The draft sent as (account, identity), with that sender's signature in place of the old one. */
  const signedAs = (draft: ComposeDraft, accountId: string | null, identityId: string | null) => {
    const state = get();
    return withSenderSignature(draft, {
      accounts: state.accounts.map((entry) => entry.account),
      fallbackAccount: state.account,
      accountId,
      identityId,
    });
  };

  /** Applies `change` to the open draft and marks it dirty; nothing without a compose. */
  const editDraft = (change: (draft: ComposeDraft) => Partial<ComposeDraft>) => {
    const compose = get().compose;
    if (!compose) return;
    set({ compose: { ...compose, draft: { ...compose.draft, ...change(compose.draft) }, dirty: true } });
  };

  return {
    compose: null,
    minimizedDrafts: [],

    openCompose: (initial = {}, opts = {}) => {
      if (get().compose) void get().minimizeCompose();
      const state = get();
      const fromAccountId = chooseSendingAccount(state, initial.fromAccountId);
      const accountTracking = entryOf(state, fromAccountId)?.account.openTrackingEnabled;
      const trackingOverride =
        typeof initial.trackingOverride === "boolean"
          ? initial.trackingOverride
          : typeof accountTracking === "boolean"
            ? accountTracking
            : state.openTrackingEnabled;
      const opened: ComposeDraft = {
        ...emptyComposeDraft(),
        fromIdentityId: initial.fromIdentityId ?? null,
        ...initial,
        fromAccountId,
        // Only the picker or a drop gives a file: outside input never points a draft at one.
        attachments: (initial.attachments ?? []).filter((item) => !item.uri),
        bodyHtml: initial.bodyHtml ?? "",
        bodyText: initial.bodyText ?? "",
        trackingOverride,
      };
      // A parked draft's body already carries its signature.
      const draft =
        opts.applySignature === false
          ? opened
          : signedAs(opened, opened.fromAccountId, opened.fromIdentityId);
      composeSessions += 1;
      set({
        compose: {
          draft,
          sending: false,
          error: null,
          savedAt: null,
          dirty: false,
          session: composeSessions,
        },
      });
    },

    closeCompose: () => set({ compose: null }),

    saveAndCloseCompose: async () => {
      const compose = get().compose;
      if (!compose) return;
      set({ compose: null });
      if (!composeDraftHasContent(compose.draft) || !compose.dirty) return;
      const recover = () => {
        if (get().compose) void get().minimizeCompose();
        set({ compose: { ...compose, error: null } });
      };
      let message: string | null = null;
      try {
        if ((await saveToProvider(get(), compose.draft)) === null) message = SAVE_LOCKED;
      } catch (error) {
        message = `Couldn't save draft: ${errorText(error)}`;
      }
      if (message) {
        get().pushToast({
          message,
          kind: "error",
          durationMs: RECOVER_TOAST_MS,
          action: { label: "Recover", onPress: recover },
        });
      }
    },

    updateComposeField: (field, value) => {
      if (field === "fromAccountId") {
        // A draft saved in the old account must not be updated through the new one.
        editDraft((draft) => ({
          ...signedAs(draft, value, null),
          providerDraftId: null,
          protonDraftId: null,
        }));
      } else if (field === "fromIdentityId") {
        editDraft((draft) => signedAs(draft, draft.fromAccountId, value || null));
      } else {
        editDraft(() => ({ [field]: value ?? "" }));
      }
    },

    updateComposeBody: (bodyHtml, bodyText) => {
      const draft = get().compose?.draft;
      if (!draft || (draft.bodyHtml === bodyHtml && draft.bodyText === bodyText)) return;
      // Once the user deletes the signature block, no later sender change brings one back.
      const removed =
        draft.managedSignatureUserRemoved === true ||
        (!!draft.managedSignatureId && !hasManagedSignatureBlock(bodyHtml, draft.managedSignatureId));
      editDraft(() => ({
        bodyHtml,
        bodyText,
        ...(removed ? { managedSignatureId: null, managedSignatureUserRemoved: true } : {}),
      }));
    },

    addComposeAttachments: (files) =>
      editDraft((draft) => ({
        attachments: [...draft.attachments, ...files.map((file) => ({ ...file, id: localId("att", 6) }))],
      })),
    removeComposeAttachment: (id) =>
      editDraft((draft) => ({ attachments: draft.attachments.filter((item) => item.id !== id) })),
    setComposeExpiration: (expirationPreset) => editDraft(() => ({ expirationPreset })),
    setComposeTrackingOverride: (trackingOverride) => editDraft(() => ({ trackingOverride })),
    setComposeSecureSendPassword: (password, hint) =>
      editDraft((draft) => ({
        secureSendPassword: password,
        secureSendHint: password === null ? null : (hint ?? draft.secureSendHint),
      })),
    setComposeScheduledSendAt: (scheduledSendAt) => editDraft(() => ({ scheduledSendAt })),

    saveCurrentDraft: async () => {
      const compose = get().compose;
      if (!compose?.dirty) return;
      const saved = compose.draft;
      let ids: SavedIds | null;
      try {
        ids = await saveToProvider(get(), saved);
      } catch (error) {
        const current = get().compose;
        if (current) set({ compose: { ...current, error: errorText(error) } });
        return;
      }
      const current = get().compose;
      if (!ids || !current) return;
      const unchanged = current.draft === saved;
      set({
        compose: {
          ...current,
          savedAt: new Date(),
          dirty: unchanged ? false : current.dirty,
          draft: { ...current.draft, ...ids },
        },
      });
    },

    minimizeCompose: async () => {
      const compose = get().compose;
      if (!compose) return;
      if (!composeDraftHasContent(compose.draft)) {
        set({ compose: null });
        return;
      }
      const id = localId("min", 5);
      set((state) => ({
        compose: null,
        minimizedDrafts: [...state.minimizedDrafts, { id, draft: compose.draft, savedAt: compose.savedAt }],
      }));
      if (!compose.dirty) return;
      try {
        const ids = await saveToProvider(get(), compose.draft);
        if (!ids) return;
        set((state) => ({
          minimizedDrafts: state.minimizedDrafts.map((chip) =>
            chip.id === id ? { ...chip, savedAt: new Date(), draft: { ...chip.draft, ...ids } } : chip,
          ),
        }));
      } catch (error) {
        // The chip still holds the whole draft; the Drafts copy is only a background one.
        console.warn("[compose] saving a parked draft failed:", errorText(error));
      }
    },

    restoreComposeDraft: (id) => {
      const chip = get().minimizedDrafts.find((entry) => entry.id === id);
      if (!chip) return;
      set((state) => ({ minimizedDrafts: state.minimizedDrafts.filter((entry) => entry.id !== id) }));
      get().openCompose(chip.draft, { applySignature: false });
      const compose = get().compose;
      // A parked draft keeps its picked files and its save time.
      if (compose) set({ compose: { ...compose, draft: chip.draft, savedAt: chip.savedAt } });
    },

    dismissMinimizedDraft: (id) =>
      set((state) => ({ minimizedDrafts: state.minimizedDrafts.filter((entry) => entry.id !== id) })),

    sendCompose: async () => {
      const state = get();
      const compose = state.compose;
      if (!compose) return;
      const accountId = compose.draft.fromAccountId ?? state.account?.id ?? null;
      if (!accountId) return;
      const entry = entryOf(state, accountId);
      const fail = (error: string) => {
        const current = get().compose;
        if (current) set({ compose: { ...current, sending: false, error } });
      };
      if (!entry?.adapter) {
        fail(entry?.needsReconnect ? RECONNECT_BEFORE_SENDING : UNLOCK_BEFORE_SENDING);
        return;
      }
      const { draft } = compose;
      const problem =
        validateComposeRecipients(
          parseAddressList(draft.to),
          parseAddressList(draft.cc),
          parseAddressList(draft.bcc),
        ) ?? validateComposeSecureSend(draft.secureSendPassword);
      if (problem) {
        fail(problem);
        return;
      }
      set({ compose: { ...compose, sending: true, error: null } });
      try {
        const message = await buildDraftEmailFromComposeDraft({ accountId, draft, adapter: entry.adapter });
        await enqueueOutboxSend(accountId, message, draft.scheduledSendAt ?? null);
      } catch (error) {
        fail(errorText(error));
        return;
      }
      if (draft.inReplyTo) void clearReplyLaterFor(get(), accountId, draft.inReplyTo);
      set({ compose: null });
    },
  };
};

/** Answering a message takes its thread off the reply-later list; a failed lookup clears nothing. */
async function clearReplyLaterFor(state: InboxState, accountId: string, messageId: string): Promise<void> {
  if (!hasDatabase()) return;
  let rows: { thread_id: string }[] = [];
  try {
    rows = await getDatabase().driver.query<{ thread_id: string }>(
      "SELECT DISTINCT thread_id FROM emails WHERE account_id = ? AND message_id = ? AND reply_later = 1",
      [accountId, messageId],
    );
  } catch (error) {
    console.warn("[compose] reply-later lookup failed:", errorText(error));
  }
  if (rows.length === 0) return;
  void state.clearReplyLater(rows.map((row) => ({ accountId, threadId: row.thread_id })));
}
