import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";

export type DiagnosticPhase = "pre-prewarm" | "post-prewarm" | "post-vault" | "post-vault-unlock";

const STALE_MARGIN_MS = 300_000;

/**
 * One line per Fastmail and Proton account with what start-up knows of its
 * credentials: where they come from and whether they are there, never the
 * secrets themselves.
 */
export function logAccountDiagnostics(accounts: readonly StoredAccount[], phase: DiagnosticPhase): void {
  const now = Date.now();
  const entries = useInboxStore.getState().accounts;
  for (const account of accounts) {
    const label =
      account.provider === "fastmail" ? "Fastmail" : account.provider === "proton" ? "Proton" : null;
    if (!label) continue;
    const entry = entries.find((candidate) => candidate.account.id === account.id);
    const expiresAt = account.tokens.expiresAt instanceof Date ? account.tokens.expiresAt.getTime() : NaN;
    console.info(`[bootstrapWindows] ${label} diagnostic`, {
      phase,
      accountId: account.id,
      tokenSource: account.tokens.source ?? "local",
      accessTokenStale: !(expiresAt - now > STALE_MARGIN_MS),
      expiresAt: Number.isFinite(expiresAt) ? new Date(expiresAt).toISOString() : null,
      hasSession: account.session !== null,
      hasAdapter: Boolean(entry?.adapter),
      locked: entry?.locked === true,
      needsReconnect: entry?.needsReconnect === true,
      ...(label === "Proton" ? { hasProtonState: Boolean(account.proton) } : {}),
    });
  }
}
