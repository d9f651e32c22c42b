import type { AccountIdentityRow, AccountSettingsJson, StoredAccountRow } from "../../models/accountRow";
import {
  canonicalProvider,
  type PersistedMetaAccount,
  type ProtonAccountState,
  type StoredAccount,
  type TutaAccountState,
} from "../../models/storedAccount";
import { isoTime, stripSecrets } from "./accountSecrets";

const NEW_ROW_SETTINGS: AccountSettingsJson = { windowSize: 250, autoLoadRemoteImages: true };
const EPOCH_ISO = new Date(0).toISOString();

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The compose fields kept in the row's settings JSON. */
const SETTINGS_FIELDS = ["senderName", "signature", "signatureConfig", "replyTo", "color"] as const;

/** A row read back as an account without secrets. */
export function rowToPersistedMeta(row: StoredAccountRow): PersistedMetaAccount {
  const meta: PersistedMetaAccount = {
    id: row.id,
    provider: canonicalProvider(row.provider),
    email: row.email,
    displayName: row.displayName,
    identities: row.identities.map((identity) => ({
      id: identity.id,
      accountId: row.id,
      email: identity.email,
      displayName: identity.displayName,
      isPrimary: identity.isPrimary,
      ...(identity.replyTo != null ? { replyTo: identity.replyTo } : {}),
      ...(identity.signature != null ? { signature: identity.signature } : {}),
      ...(identity.providerData != null ? { providerData: identity.providerData } : {}),
    })),
    tokens: {
      expiresAt: row.tokensMeta?.expiresAt ?? EPOCH_ISO,
      scope: row.tokensMeta?.scope ?? "",
      tokenType: row.tokensMeta?.tokenType ?? "Bearer",
      ...(row.tokensMeta?.source !== undefined ? { source: row.tokensMeta.source } : {}),
    },
    session: row.session ?? null,
  };
  if (row.imap) meta.imap = row.imap as PersistedMetaAccount["imap"];
  if (row.smtp) meta.smtp = row.smtp as PersistedMetaAccount["smtp"];
  if (row.gmailWatch != null) meta.gmailWatch = row.gmailWatch;
  if (row.proton) meta.proton = row.proton as ProtonAccountState;
  if (row.tuta) meta.tuta = row.tuta as TutaAccountState;
  if (row.icloudDav) meta.icloudDav = row.icloudDav;
  if (row.color !== null) meta.color = row.color;

  const { settings } = row;
  for (const field of ["senderName", "signature", "replyTo"] as const) {
    const value = settings[field];
    if (typeof value === "string") meta[field] = value;
  }
  if (isObject(settings.signatureConfig) && Array.isArray(settings.signatureConfig.signatures)) {
    meta.signatureConfig = settings.signatureConfig as PersistedMetaAccount["signatureConfig"];
  }
  if (typeof settings.mailboxConfirmed === "boolean") meta.mailboxConfirmed = settings.mailboxConfirmed;
  if (typeof settings.threadingEnabled === "boolean") meta.threadingEnabled = settings.threadingEnabled;
  return meta;
}

function settingsFor(account: PersistedMetaAccount, existing: StoredAccountRow | null): AccountSettingsJson {
  const settings: AccountSettingsJson = { ...(existing ? existing.settings : NEW_ROW_SETTINGS) };
  for (const field of SETTINGS_FIELDS) {
    if (account[field] !== undefined) settings[field] = account[field];
  }
  if (account.mailboxConfirmed !== undefined) settings.mailboxConfirmed = account.mailboxConfirmed;
  if (account.threadingEnabled !== undefined) settings.threadingEnabled = account.threadingEnabled;
  else delete settings.threadingEnabled;
  return settings;
}

function identityRow(identity: StoredAccount["identities"][number]): AccountIdentityRow {
  return {
    id: identity.id,
    email: identity.email,
    displayName: identity.displayName,
    replyTo: identity.replyTo ?? null,
    signature: identity.signature ?? null,
    isPrimary: identity.isPrimary,
    ...(identity.providerData !== undefined ? { providerData: identity.providerData } : {}),
  };
}

/**
 * The row for an account, over the row it replaces. Every writer of the row
 * goes through here, so a password or token never reaches the table.
 */
export function accountToRow(
  account: StoredAccount | PersistedMetaAccount,
  existing: StoredAccountRow | null,
  now: number,
): StoredAccountRow {
  const meta = stripSecrets(account);
  return {
    id: meta.id,
    provider: meta.provider,
    email: meta.email,
    displayName: meta.displayName,
    settings: settingsFor(meta, existing),
    identities: (meta.identities ?? []).map(identityRow),
    createdAt: existing?.createdAt ?? now,
    updatedAt: now,
    session: meta.session ?? null,
    imap: meta.imap ? { ...meta.imap } : null,
    smtp: meta.smtp ? { ...meta.smtp } : null,
    gmailWatch: meta.gmailWatch ?? null,
    proton: meta.proton ?? null,
    tuta: meta.tuta ?? null,
    icloudDav: meta.icloudDav ?? null,
    color: meta.color ?? null,
    tokensMeta: account.tokens ? { ...meta.tokens, expiresAt: isoTime(meta.tokens.expiresAt) } : null,
    fastmail: null,
  };
}

/** An account without identities sends as itself: one primary identity from its own fields. */
export function backfillIdentities(account: StoredAccount): StoredAccount {
  if (account.identities.length > 0) return account;
  return {
    ...account,
    identities: [
      {
        id: `${account.id}:primary`,
        accountId: account.id,
        email: account.email,
        displayName: account.senderName ?? account.displayName,
        isPrimary: true,
        ...(account.replyTo ? { replyTo: account.replyTo } : {}),
        ...(account.signature ? { signature: account.signature } : {}),
      },
    ],
  };
}

const CUSTOMIZATIONS = [
  "senderName",
  "signature",
  "signatureConfig",
  "replyTo",
  "color",
  "threadingEnabled",
  "openTrackingEnabled",
  "identities",
] as const;

/**
 * A fresh sign-in of a known account keeps what the user made of it (name,
 * signatures, colour, identities); tokens, session and adapter state stay fresh.
 */
export function preserveAccountCustomizations(fresh: StoredAccount, existing: StoredAccount): StoredAccount {
  const merged: StoredAccount = { ...fresh, id: existing.id, displayName: existing.displayName };
  for (const field of CUSTOMIZATIONS) {
    if (existing[field] !== undefined)
      (merged as unknown as Record<string, unknown>)[field] = existing[field];
  }
  return merged;
}
