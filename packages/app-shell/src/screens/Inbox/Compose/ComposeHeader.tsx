import { forwardRef, useCallback, useImperativeHandle, useRef, useState } from "react";

import { useInboxStore } from "../../../stores/inboxStore";
import type { ComposeStyles } from "./composeStyles";
import { FromPickerOverlay } from "./FromPicker";
import { pickActiveIdentity } from "./identityChoice";
import { RecipientField, type RecipientFieldHandle } from "./RecipientField";

export interface ComposeHeaderHandle {
  focusTo(): void;
}

interface ComposeHeaderProps {
  styles: ComposeStyles;
  onClose: () => void;
  /** Runs a sender change once the editor's body is in the store, then refreshes the editor. */
  onSenderChange: (change: () => void) => Promise<void>;
}

/** From, To, Cc and Bcc, and the subject, each row led by its label. */
export const ComposeHeader = forwardRef<ComposeHeaderHandle, ComposeHeaderProps>(function ComposeHeader(
  { styles, onClose, onSenderChange },
  ref,
) {
  const draft = useInboxStore((state) => state.compose?.draft);
  const accounts = useInboxStore((state) => state.accounts);
  const toField = useRef<RecipientFieldHandle>(null);
  const [showCcBcc, setShowCcBcc] = useState(() => Boolean(draft?.cc || draft?.bcc));
  const [pickerOpen, setPickerOpen] = useState(false);
  const closePicker = useCallback(() => setPickerOpen(false), []);
  useImperativeHandle(ref, () => ({ focusTo: () => toField.current?.focus() }), []);
  if (!draft) return null;
  const store = useInboxStore.getState;

  const senders = accounts.filter((entry) => entry.capabilities.mail).map((entry) => entry.account);
  const account = senders.find((entry) => entry.id === draft.fromAccountId) ?? null;
  const identity = account
    ? pickActiveIdentity(account.identities, draft.fromIdentityId, account.email)
    : null;
  const offeredAccounts = !draft.lockedToAccount && senders.length > 1 ? senders : [];
  const identityAccount = account ?? senders[0] ?? null;
  const canPick = offeredAccounts.length > 0 || (identityAccount?.identities.length ?? 0) > 1;
  const name = identity?.displayName || account?.displayName || "—";
  const address = identity?.email ?? account?.email ?? "";
  const fromText = `${name}  ${address}`;

  const field = (key: "to" | "cc" | "bcc" | "subject", label: string, placeholder: string) => (
    <div style={styles.row}>
      <span style={styles.label}>{label}</span>
      {key === "subject" ? (
        <input
          aria-label={placeholder}
          placeholder={placeholder}
          value={draft[key]}
          onChange={(event) => store().updateComposeField(key, event.target.value)}
          style={styles.field}
        />
      ) : (
        <RecipientField
          ref={key === "to" ? toField : undefined}
          styles={styles}
          label={placeholder}
          value={draft[key]}
          onChange={(value) => store().updateComposeField(key, value)}
        />
      )}
      {key === "to" && !showCcBcc && (
        <button type="button" style={styles.quietButton} onClick={() => setShowCcBcc(true)}>
          Cc Bcc
        </button>
      )}
    </div>
  );

  return (
    <div>
      <div style={{ ...styles.row, position: "relative" }}>
        <span style={styles.label}>From</span>
        {canPick ? (
          <button
            type="button"
            aria-label={`From: ${fromText}`}
            aria-haspopup="menu"
            aria-expanded={pickerOpen}
            style={{ ...styles.quietButton, padding: 0, whiteSpace: "pre", textAlign: "left" }}
            onClick={() => setPickerOpen((open) => !open)}
          >
            {fromText} ▾
          </button>
        ) : (
          <span aria-label="From" style={{ whiteSpace: "pre" }}>
            {fromText}
          </span>
        )}
        <span style={{ flex: 1 }} />
        <button type="button" aria-label="Close" style={styles.quietButton} onClick={onClose}>
          ×
        </button>
        {pickerOpen && (
          <FromPickerOverlay
            styles={styles}
            accounts={offeredAccounts}
            identityAccount={identityAccount}
            currentAccountId={draft.fromAccountId}
            currentIdentityId={identity?.id ?? null}
            onClose={closePicker}
            onPickAccount={(accountId) => {
              closePicker();
              if (accountId === draft.fromAccountId) return;
              void onSenderChange(() => {
                store().updateComposeField("fromAccountId", accountId);
                store().updateComposeField("fromIdentityId", null);
              });
            }}
            onPickIdentity={(identityId) => {
              closePicker();
              void onSenderChange(() => store().updateComposeField("fromIdentityId", identityId));
            }}
          />
        )}
      </div>
      {field("to", "To", "Recipients")}
      {showCcBcc && field("cc", "Cc", "Cc")}
      {showCcBcc && field("bcc", "Bcc", "Bcc")}
      {field("subject", "Subject", "Add a subject")}
    </div>
  );
});
