import type { BootstrappedAccount, BootstrapSelectionSettings } from "./bootstrapTypes";
import { isMailReady } from "./accountRouting";

export const PRIMARY_MAIL_PROVIDERS: ReadonlySet<string> = new Set([
  "gmail",
  "microsoft",
  "jmap",
  "fastmail",
  "imap",
]);

/** Entries in `accountOrder`'s order; the unlisted follow, keeping their own order. */
function inAccountOrder(
  entries: readonly BootstrappedAccount[],
  order: readonly string[] | null | undefined,
): BootstrappedAccount[] {
  const rank = new Map((order ?? []).map((id, index) => [id, index]));
  return entries
    .map((entry, index) => ({ entry, index, rank: rank.get(entry.account.id) ?? Infinity }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map(({ entry }) => entry);
}

const withId = (entries: readonly BootstrappedAccount[], id: string | null | undefined) =>
  id ? entries.filter((entry) => entry.account.id === id) : [];

/** The account the first screen opens on. */
export function selectBootstrapDefaultEntry(
  entries: readonly BootstrappedAccount[],
  settings: BootstrapSelectionSettings,
): BootstrappedAccount | undefined {
  const ordered = inAccountOrder(entries, settings.accountOrder);
  const mailReady = ordered.filter(isMailReady);
  const unified = settings.defaultToUnifiedInbox === true;

  if (!unified && settings.rememberLastActiveAccount !== false) {
    const remembered =
      withId(mailReady, settings.focusedAccountIdOfMailbox)[0] ??
      withId(mailReady, settings.lastActiveAccountId)[0];
    if (remembered) return remembered;
  }
  if (!unified) {
    const chosen =
      withId(mailReady, settings.defaultAccountId)[0] ?? withId(ordered, settings.defaultAccountId)[0];
    if (chosen) return chosen;
  }
  return (
    mailReady.find((entry) => PRIMARY_MAIL_PROVIDERS.has(entry.account.provider)) ??
    mailReady[0] ??
    ordered.find((entry) => entry.kind === "ready" && entry.adapter !== null)
  );
}
