import type { ImageProxyClient } from "@corvanta/core/features/imageProxy/imageProxyClient";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";

/** Google's read-only scope for "other contacts": without it photos of non-contacts cannot be found. */
export const OTHER_CONTACTS_SCOPE = "https://www.googleapis.com/auth/contacts.other.readonly";

const firstLetter = (word: string | undefined) => [...(word ?? "")][0] ?? "";
const words = (text: string) => text.trim().split(/\s+/).filter(Boolean);

function upperOrUnknown(text: string): string {
  const upper = text.toUpperCase();
  return upper || "?";
}

/** The first letters of the local part's first two pieces (split on ".", "_", "-"), else its first two characters. */
export function initialsFromAddress(address: string): string {
  const local = address.split("@")[0] ?? "";
  const parts = local.split(/[._-]/).filter(Boolean);
  const text =
    parts.length >= 2 ? firstLetter(parts[0]) + firstLetter(parts[1]) : [...local].slice(0, 2).join("");
  return upperOrUnknown(text);
}

/** First and last word's initials, or the first two characters of a single word. */
export function initialsFromName(name: string): string {
  const parts = words(name);
  if (parts.length === 0) return "";
  const text =
    parts.length >= 2
      ? firstLetter(parts[0]) + firstLetter(parts.at(-1))
      : [...(parts[0] ?? "")].slice(0, 2).join("");
  return text.toUpperCase();
}

export interface BackendUser {
  firstName: string | null;
  lastName: string | null;
  email: string;
}

/** The "me" button's letters: the signed-in user's name, else a guessed name, else the first account's address. */
export function userAvatarInitials(user: BackendUser | null, accounts: readonly AccountNameSource[]): string {
  if (user) {
    const first = user.firstName?.trim() ?? "";
    const last = user.lastName?.trim() ?? "";
    if (first && last) return (firstLetter(first) + firstLetter(last)).toUpperCase();
    const one = first || last;
    if (one) return [...one].slice(0, 2).join("").toUpperCase();
    return initialsFromAddress(user.email);
  }
  const guessed = initialsFromName(guessUserAvatarDisplayName(accounts));
  if (guessed) return guessed;
  return accounts[0] ? initialsFromAddress(accounts[0].email) : "?";
}

export type AccountNameSource = Pick<
  StoredAccount,
  "provider" | "email" | "displayName" | "identities" | "senderName"
>;

interface Candidate {
  name: string;
  local: string;
  rank: number;
}

const PROVIDER_RANK: Readonly<Record<string, number>> = { google: 2, microsoft: 1 };
const NAME_WORD = /^[\p{L}'-]+$/u;

function localPart(address: string): string {
  return (address.split("@")[0] ?? "").toLowerCase();
}

function counts(name: string, local: string): boolean {
  const parts = words(name);
  if (parts.length < 2 || !parts.every((word) => NAME_WORD.test(word))) return false;
  if (name.toLowerCase() === local) return false;
  if (/^[A-Z]{2,4}$/.test(name.replace(/\s+/g, "")) || name.replace(/\s+/g, "").length <= 2) return false;
  return true;
}

function score(name: string, local: string): number {
  const tokens = local.split(/[._+-]/).filter((token) => token.length >= 2);
  const parts = words(name).map((word) => word.toLowerCase());
  let total = 0;
  for (const word of parts) {
    if (word.length < 2) continue;
    if (tokens.includes(word)) total += 10;
    else if (word.length >= 3 && local.includes(word)) total += 8;
    else if (
      word.length >= 3 &&
      tokens.some((token) => token.length >= 3 && (token.includes(word) || word.includes(token)))
    )
      total += 5;
  }
  const first = parts[0]?.[0];
  const last = parts.at(-1)?.[0];
  if (local.length >= 6 && first && last) {
    const at = local.indexOf(first);
    if (at >= 0 && local.indexOf(last, at + 1) > at) total += 7;
  }
  return total;
}

function candidatesOf(account: AccountNameSource): Candidate[] {
  const rank = PROVIDER_RANK[account.provider] ?? 0;
  const seen = new Set<string>();
  const out: Candidate[] = [];
  const add = (name: string | undefined, address: string) => {
    const trimmed = name?.trim();
    if (!trimmed || seen.has(trimmed)) return;
    seen.add(trimmed);
    out.push({ name: trimmed, local: localPart(address), rank });
  };
  add(account.displayName, account.email);
  add(account.senderName, account.email);
  for (const identity of account.identities) add(identity.displayName, identity.email);
  return out;
}

function nameFromAddresses(accounts: readonly AccountNameSource[]): string | null {
  let best: { name: string; score: number } | null = null;
  for (const account of accounts) {
    const parts = localPart(account.email)
      .replace(/[0-9]/g, "")
      .split(/[^a-z]+/)
      .filter((part) => part.length >= 2);
    if (parts.length === 0) continue;
    const value = parts.length * 100 + parts.join("").length;
    if (!best || value > best.score) {
      const name = parts.map((part) => part[0]?.toUpperCase() + part.slice(1)).join(" ");
      best = { name, score: value };
    }
  }
  return best?.name ?? null;
}

/** The name the user most likely goes by, guessed from every account's names and addresses. */
export function guessUserAvatarDisplayName(accounts: readonly AccountNameSource[]): string {
  let best: (Candidate & { score: number }) | null = null;
  for (const candidate of accounts.flatMap(candidatesOf)) {
    if (!counts(candidate.name, candidate.local)) continue;
    const value = score(candidate.name, candidate.local);
    if (value <= 0) continue;
    const better =
      !best ||
      value > best.score ||
      (value === best.score &&
        (candidate.rank > best.rank ||
          (candidate.rank === best.rank && candidate.name.length > best.name.length)));
    if (better) best = { ...candidate, score: value };
  }
  if (best) return best.name;
  return nameFromAddresses(accounts) ?? (accounts[0]?.displayName.trim() || accounts[0]?.email || "");
}

/** Whether to invite a Google account to reconnect so photos of people outside its contacts can be found. */
export function shouldShowSenderAvatarsScopeBanner(
  account: Pick<StoredAccount, "id" | "provider" | "tokens">,
  dismissed: Readonly<Record<string, true>>,
): boolean {
  if (account.provider !== "google" || dismissed[account.id]) return false;
  return !account.tokens.scope.split(/\s+/).includes(OTHER_CONTACTS_SCOPE);
}

/**
 * The picture to show for a Google profile photo URL: through the image
 * proxy when one is registered (a failed or partial signing shows no picture,
 * never the raw URL), as it is otherwise.
 */
export async function userPictureUri(
  picture: string,
  proxy: ImageProxyClient | null,
): Promise<string | null> {
  if (!proxy) return picture;
  const signed = await proxy.signUrls([picture]);
  return signed?.signed[picture] ?? null;
}
