import { useEffect, useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import {
  ERROR_SETTLE_MS,
  nextStateOnHoverChange,
  nextStateOnSaveError,
  nextStateOnSaveStart,
  nextStateOnSaveSuccess,
  resolveSaveTarget,
  SAVED_SETTLE_MS,
  shouldShowChevron,
  type SaveSenderState,
  type SaveTarget,
  type SaveTargetAccount,
} from "../../../lib/saveSender";
import { getSenderContacts } from "../../../services/senderContacts";
import { useInboxStore } from "../../../stores/inboxStore";

export interface SaveSenderButtonProps {
  receivingAccountId: string;
  from: { email: string; displayName: string | null };
  isHoverActive: boolean;
}

function useContactAccounts(): SaveTargetAccount[] {
  const accounts = useInboxStore((state) => state.accounts);
  return accounts.map((entry) => ({
    id: entry.account.id,
    provider: entry.account.provider,
    email: entry.account.email,
    displayName: entry.account.displayName,
    canStoreContacts: entry.capabilities.contacts,
  }));
}

/** Whether the sender is a contact of the target; a failed lookup counts as not found. */
function useKnownContact(accountId: string | null, address: string): boolean {
  const [known, setKnown] = useState<{ key: string; known: boolean } | null>(null);
  const lower = address.toLowerCase();
  const key = `${accountId ?? ""}|${lower}`;
  useEffect(() => {
    const contacts = getSenderContacts();
    if (!accountId || !contacts) return undefined;
    let cancelled = false;
    contacts.exists(accountId, lower).then(
      (found) => !cancelled && setKnown({ key, known: found }),
      () => !cancelled && setKnown({ key, known: false }),
    );
    return () => {
      cancelled = true;
    };
  }, [accountId, lower, key]);
  return known?.key === key && known.known;
}

/** "+" on the avatar of an open card: saves the sender as a contact where contacts can be stored. */
export function SaveSenderButton({ receivingAccountId, from, isHoverActive }: SaveSenderButtonProps) {
  const theme = useTheme();
  const accounts = useContactAccounts();
  const [target, setTarget] = useState<SaveTarget | null>(null);
  const resolved = target ?? resolveSaveTarget(receivingAccountId, accounts);
  const contacts = getSenderContacts();
  const known = useKnownContact(contacts ? (resolved?.accountId ?? null) : null, from.email);
  const [state, setState] = useState<SaveSenderState>({ kind: "hidden" });
  const [hovered, setHovered] = useState(isHoverActive);
  if (hovered !== isHoverActive) {
    setHovered(isHoverActive);
    setState(nextStateOnHoverChange(state, isHoverActive, known));
  }
  useEffect(() => {
    if (state.kind !== "saved" && state.kind !== "error") return undefined;
    const settle = state.kind === "saved" ? { kind: "hidden" as const } : { kind: "available" as const };
    const timer = setTimeout(
      () => setState(settle),
      state.kind === "saved" ? SAVED_SETTLE_MS : ERROR_SETTLE_MS,
    );
    return () => clearTimeout(timer);
  }, [state]);
  if (!resolved || !contacts || state.kind === "hidden") return null;

  const saveTo = (chosen: SaveTarget) => {
    setState(nextStateOnSaveStart(state));
    contacts.save(chosen, from).then(
      () => setState(nextStateOnSaveSuccess()),
      (error: unknown) =>
        setState(nextStateOnSaveError(error instanceof Error ? error.message : String(error))),
    );
  };
  const writable = accounts.filter((account) => account.canStoreContacts);
  const look = {
    available: { glyph: "+", label: "Save sender as contact" },
    pending: { glyph: "…", label: "Saving contact" },
    saved: { glyph: "✓", label: "Saved to contacts" },
    error: { glyph: "!", label: `Retry saving contact: ${state.kind === "error" ? state.message : ""}` },
  }[state.kind];
  return (
    <span style={{ position: "absolute", right: -4, bottom: -4, display: "flex", gap: 2 }}>
      <button
        type="button"
        aria-label={look.label}
        disabled={state.kind === "pending" || state.kind === "saved"}
        onClick={(event) => {
          event.stopPropagation();
          saveTo(resolved);
        }}
        style={{
          width: 18,
          height: 18,
          padding: 0,
          borderRadius: 9,
          border: `1px solid ${theme.colors.border}`,
          background: state.kind === "error" ? theme.colors.danger : theme.colors.panel,
          color: state.kind === "error" ? theme.colors.onAccent : theme.colors.text,
          fontSize: theme.typography.sizes.caption,
          lineHeight: 1,
          cursor: "pointer",
        }}
      >
        {look.glyph}
      </button>
      {shouldShowChevron(state, writable.length) && (
        <select
          aria-label="Choose account to save contact to"
          value=""
          onClick={(event) => event.stopPropagation()}
          onChange={(event) => {
            const chosen = resolveSaveTarget(event.target.value, writable);
            if (!chosen) return;
            setTarget(chosen);
            saveTo(chosen);
          }}
          style={{ width: 18, height: 18, fontSize: theme.typography.sizes.caption }}
        >
          <option value="" disabled>
            ▾
          </option>
          {writable.map((account) => (
            <option key={account.id} value={account.id}>
              {`Save to ${account.displayName} (${account.email})`}
            </option>
          ))}
        </select>
      )}
    </span>
  );
}
