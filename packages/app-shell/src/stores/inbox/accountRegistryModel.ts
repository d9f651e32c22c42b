import type { StoredAccount, StoredIdentity } from "@corvanta/core/models/storedAccount";

import { samePairwise } from "./cacheEquality";
import type { AccountSettingsPatch, ConnectedAccount, SendAsAlias } from "./accountTypes";

export const BOOTSTRAP_ERROR_MAX_CHARS = 240;

export interface DerivedAccountSelectors {
  googleAccountsForAvatar: readonly { accountId: string }[];
  owaAccountsByDomain: Readonly<Record<string, string>>;
}

function domainOf(address: string): string | null {
  const at = address.indexOf("@");
  if (at < 0 || at === address.length - 1) return null;
  return address.slice(at + 1).toLowerCase();
}

/** The selectors recomputed with every change of the account list. */
export function deriveAccountSelectors(accounts: readonly ConnectedAccount[]): DerivedAccountSelectors {
  const googleAccountsForAvatar: { accountId: string }[] = [];
  const owaAccountsByDomain: Record<string, string> = {};
  for (const entry of accounts) {
    if (!entry.adapter) continue;
    if (entry.account.provider === "google") googleAccountsForAvatar.push({ accountId: entry.account.id });
    if (entry.account.provider === "microsoft") {
      const domain = domainOf(entry.account.email);
      if (domain !== null) owaAccountsByDomain[domain] = entry.account.id;
    }
  }
  return { googleAccountsForAvatar, owaAccountsByDomain };
}

export function findEntry(accounts: readonly ConnectedAccount[], id: string): ConnectedAccount | undefined {
  return accounts.find((entry) => entry.account.id === id);
}

export function sameAddressAndProvider(a: StoredAccount, b: StoredAccount): boolean {
  return a.email === b.email && a.provider === b.provider;
}

/** The list with the entry of `id` replaced by `next(entry)`; the same list when nothing changed. */
export function replaceEntry(
  accounts: readonly ConnectedAccount[],
  id: string,
  next: (entry: ConnectedAccount) => ConnectedAccount,
): readonly ConnectedAccount[] {
  let changed = false;
  const list = accounts.map((entry) => {
    if (entry.account.id !== id) return entry;
    const replaced = next(entry);
    if (replaced !== entry) changed = true;
    return replaced;
  });
  return changed ? list : accounts;
}

export function withAppended(order: readonly string[], id: string): readonly string[] {
  return order.includes(id) ? order : [...order, id];
}

/** The sidebar's order: the user's order of present accounts, then the rest in list order. */
export function canonicalAccountOrder(
  order: readonly string[],
  accounts: readonly ConnectedAccount[],
): string[] {
  const present = new Set(accounts.map((entry) => entry.account.id));
  const ordered = order.filter((id, index) => present.has(id) && order.indexOf(id) === index);
  const placed = new Set(ordered);
  for (const entry of accounts) if (!placed.has(entry.account.id)) ordered.push(entry.account.id);
  return ordered;
}

/**
 * The order after dropping `id` at insertion index `toIndex` (counted before
 * the removal); null when nothing moves.
 */
export function reorderedAccountIds(
  canonical: readonly string[],
  id: string,
  toIndex: number,
): string[] | null {
  const from = canonical.indexOf(id);
  if (from < 0) return null;
  let to = Math.min(Math.max(Math.trunc(toIndex), 0), canonical.length);
  if (to > from) to -= 1;
  if (to === from) return null;
  const next = canonical.filter((other) => other !== id);
  next.splice(to, 0, id);
  return next;
}

/** A failure message as the bootstrap error keeps it. */
export function bootstrapErrorMessage(error: unknown, limit = BOOTSTRAP_ERROR_MAX_CHARS): string {
  const message = error instanceof Error ? error.message : String(error);
  return message.slice(0, limit);
}

function trimmedOrRemoved(record: Record<string, unknown>, key: string, value: string | undefined): void {
  if (value === undefined) return;
  const trimmed = value.trim();
  if (trimmed) record[key] = trimmed;
  else Reflect.deleteProperty(record, key);
}

/** The account record after a settings edit. */
export function applySettingsPatch(account: StoredAccount, patch: AccountSettingsPatch): StoredAccount {
  const next: Record<string, unknown> = { ...account };
  if (patch.displayName !== undefined && patch.displayName.trim())
    next.displayName = patch.displayName.trim();
  trimmedOrRemoved(next, "senderName", patch.senderName);
  trimmedOrRemoved(next, "replyTo", patch.replyTo);
  trimmedOrRemoved(next, "color", patch.color);
  // An emptied signature stays "" rather than absent: the vault carries the clear to the other devices.
  if (patch.signature !== undefined) next.signature = patch.signature;
  if (patch.signatureConfig !== undefined) next.signatureConfig = patch.signatureConfig;
  if (patch.openTrackingEnabled === null) delete next.openTrackingEnabled;
  else if (patch.openTrackingEnabled !== undefined) next.openTrackingEnabled = patch.openTrackingEnabled;
  return next as unknown as StoredAccount;
}

function primaryIdentityOf(account: StoredAccount): StoredIdentity {
  return (
    account.identities.find((identity) => identity.isPrimary) ?? {
      id: `${account.id}:primary`,
      accountId: account.id,
      email: account.imap?.user || account.email,
      displayName: account.senderName || account.displayName,
      isPrimary: true,
    }
  );
}

/**
 * The identities after the account's sender name, Reply-To or plain signature
 * changed: the primary one (made when the account had none) signs with the
 * sender name, else the account name, and carries the Reply-To and the
 * signature; the others stay as they are.
 */
export function identitiesWithSenderFields(account: StoredAccount): StoredIdentity[] {
  const primary: StoredIdentity = {
    ...primaryIdentityOf(account),
    displayName: account.senderName || account.displayName,
  };
  if (account.replyTo) primary.replyTo = account.replyTo;
  else delete primary.replyTo;
  if (account.signature) primary.signature = account.signature;
  else delete primary.signature;
  return account.identities.some((identity) => identity.isPrimary)
    ? account.identities.map((identity) => (identity.isPrimary ? primary : identity))
    : [primary, ...account.identities];
}

/** The identities of send-as aliases: the primary first, then one stable id per distinct alias address. */
export function sendAsIdentities(account: StoredAccount, aliases: readonly SendAsAlias[]): StoredIdentity[] {
  const primary = primaryIdentityOf(account);
  const seen = new Set([primary.email.toLowerCase()]);
  const kept: StoredIdentity[] = [];
  for (const alias of aliases) {
    const email = alias.email.trim();
    const key = email.toLowerCase();
    if (!email || seen.has(key)) continue;
    seen.add(key);
    kept.push({
      id: `${account.id}:alias:${key}`,
      accountId: account.id,
      email,
      displayName: alias.displayName?.trim() || email,
      isPrimary: false,
    });
  }
  return [primary, ...kept];
}

const same = (a: string | undefined, b: string | undefined) => (a ?? "") === (b ?? "");

/** Identity lists equal for the fields the user sees. */
export function sameIdentities(a: readonly StoredIdentity[], b: readonly StoredIdentity[]): boolean {
  return samePairwise(
    a,
    b,
    (x, y) =>
      x.id === y.id &&
      x.email === y.email &&
      x.displayName === y.displayName &&
      x.isPrimary === y.isPrimary &&
      same(x.replyTo, y.replyTo) &&
      same(x.signature, y.signature),
  );
}
