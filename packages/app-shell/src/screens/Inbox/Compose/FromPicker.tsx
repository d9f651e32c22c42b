import { useEffect, useRef } from "react";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";

import type { ComposeStyles } from "./composeStyles";

export interface FromPickerProps {
  styles: ComposeStyles;
  /** Accounts offered: empty when the draft is locked to its account or only one can send. */
  accounts: readonly StoredAccount[];
  /** The account whose identities are offered. */
  identityAccount: StoredAccount | null;
  currentAccountId: string | null;
  currentIdentityId: string | null;
  onPickAccount: (accountId: string) => void;
  onPickIdentity: (identityId: string) => void;
  onClose: () => void;
}

/** The floating card of sending accounts and identities; a press outside closes it. */
export function FromPickerOverlay(props: FromPickerProps) {
  const { styles, accounts, identityAccount, onClose } = props;
  const card = useRef<HTMLDivElement>(null);
  useEffect(() => {
    card.current?.querySelector<HTMLButtonElement>("button")?.focus();
    const onPointer = (event: PointerEvent) => {
      if (!card.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener("pointerdown", onPointer, true);
    return () => document.removeEventListener("pointerdown", onPointer, true);
  }, [onClose]);
  const identities =
    identityAccount && identityAccount.identities.length > 1 ? identityAccount.identities : [];
  const row = { ...styles.quietButton, display: "flex", gap: 8, width: "100%", textAlign: "left" as const };
  const mark = (current: boolean) => (current ? "✓ " : "  ");
  return (
    <div
      ref={card}
      role="menu"
      aria-label="From"
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }
      }}
      style={{ ...styles.card, top: "100%", left: 0, minWidth: 280 }}
    >
      {accounts.map((account) => (
        <button
          key={account.id}
          type="button"
          role="menuitemradio"
          aria-checked={account.id === props.currentAccountId}
          style={row}
          onClick={() => props.onPickAccount(account.id)}
        >
          <span style={{ whiteSpace: "pre" }}>{mark(account.id === props.currentAccountId)}</span>
          <span>{account.displayName || account.email}</span>
          <span style={{ opacity: 0.7 }}>{account.email}</span>
        </button>
      ))}
      {identities.length > 0 && identityAccount && (
        <>
          {accounts.length > 0 && (
            <hr style={{ border: "none", borderTop: "1px solid currentColor", opacity: 0.2 }} />
          )}
          <div role="presentation" style={{ padding: "4px 10px", opacity: 0.7 }}>
            {`Identities from ${identityAccount.displayName || identityAccount.email}`}
          </div>
          {identities.map((identity) => (
            <button
              key={identity.id}
              type="button"
              role="menuitemradio"
              aria-checked={identity.id === props.currentIdentityId}
              style={row}
              onClick={() => props.onPickIdentity(identity.id)}
            >
              <span style={{ whiteSpace: "pre" }}>{mark(identity.id === props.currentIdentityId)}</span>
              <span>{identity.displayName}</span>
              <span style={{ opacity: 0.7 }}>{identity.email}</span>
            </button>
          ))}
        </>
      )}
    </div>
  );
}
