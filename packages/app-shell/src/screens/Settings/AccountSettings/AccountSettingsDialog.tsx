import { useEffect, useRef, useState, type ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { DialogButton } from "../../../components/DialogButton";
import { DialogCard, DialogHost } from "../../../components/DialogHost";
import { AVATAR_PALETTE, avatarColorFor, avatarLetterFor } from "../../../lib/accountAppearance";
import { useInboxStore } from "../../../stores/inboxStore";
import { isReplyToValid } from "../sections/reportProblemRules";
import { accountDialogProviderLabel } from "../shared/accountLabels";
import { fieldsOfAccount, seedKey, type AccountSettingsFields } from "./accountSettingsForm";
import { fetchServerProfileName } from "./fetchServerProfileName";

const EMPTY_FIELDS: AccountSettingsFields = {
  displayName: "",
  senderName: "",
  replyTo: "",
  signature: "",
  color: "",
};

const close = () => useInboxStore.getState().closeAccountSettings();

function Field({ label, hint, children }: { label: string; hint: string; children: ReactNode }) {
  const theme = useTheme();
  return (
    <label
      style={{
        display: "flex",
        flexDirection: "column",
        gap: theme.spacing[4],
        marginTop: theme.spacing[14],
      }}
    >
      <span
        style={{
          fontSize: theme.typography.sizes.msgMeta,
          fontWeight: theme.typography.weights.semibold,
          color: theme.colors.text2,
        }}
      >
        {label}
      </span>
      {children}
      <span style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}>{hint}</span>
    </label>
  );
}

function ColorChoices({
  accountId,
  color,
  onChange,
}: {
  accountId: string;
  color: string;
  onChange: (color: string) => void;
}) {
  const theme = useTheme();
  const chosen = color.trim().toLowerCase();
  const chip = (selected: boolean) => ({
    width: 24,
    height: 24,
    borderRadius: theme.radius.full,
    cursor: "pointer",
    boxSizing: "border-box" as const,
    border: selected ? `2px solid ${theme.colors.text}` : `1px solid ${theme.colors.border}`,
  });
  return (
    <div
      role="group"
      aria-label="Avatar color"
      style={{ display: "flex", flexWrap: "wrap", gap: theme.spacing[6], marginTop: theme.spacing[10] }}
    >
      <button
        type="button"
        aria-pressed={chosen === ""}
        onClick={() => onChange("")}
        style={{
          ...chip(chosen === ""),
          width: "auto",
          padding: `0 ${theme.spacing[8]}px`,
          background: avatarColorFor(accountId),
          color: theme.colors.onAccent,
          fontSize: theme.typography.sizes.caption,
        }}
      >
        Auto
      </button>
      {AVATAR_PALETTE.map((swatch) => (
        <button
          key={swatch}
          type="button"
          aria-label={`Color ${swatch}`}
          aria-pressed={chosen === swatch.toLowerCase()}
          onClick={() => onChange(swatch)}
          style={{ ...chip(chosen === swatch.toLowerCase()), background: swatch }}
        />
      ))}
    </div>
  );
}

/** The account's local presentation and identity: colour, name, sender name, Reply-To and signature. */
export function AccountSettingsDialog() {
  const theme = useTheme();
  const accountId = useInboxStore((state) => state.accountSettings?.accountId ?? "");
  const entry = useInboxStore((state) =>
    state.accounts.find((candidate) => candidate.account.id === accountId),
  );
  const account = entry?.account;
  const stored = account ? fieldsOfAccount(account) : null;
  const key = stored ? seedKey(accountId, stored) : "";
  const [fields, setFields] = useState<AccountSettingsFields>(() => stored ?? EMPTY_FIELDS);
  const askedFor = useRef<string | null>(null);

  const [seededFrom, setSeededFrom] = useState(key);
  if (stored && key !== seededFrom) {
    setSeededFrom(key);
    setFields(stored);
  }

  useEffect(() => {
    if (!account || account.senderName || !entry?.capabilities.mail) return undefined;
    const asked = account.id;
    askedFor.current = asked;
    let live = true;
    void fetchServerProfileName(account).then((name) => {
      // Only for the account it was asked for, and only into an empty field.
      if (!live || !name || askedFor.current !== asked) return;
      setFields((current) => (current.senderName.trim() === "" ? { ...current, senderName: name } : current));
    });
    return () => {
      live = false;
    };
    // One lookup per account opened, not per record update.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [account?.id]);

  if (!account || !entry) return null;
  const mail = entry.capabilities.mail;
  const set = (field: keyof AccountSettingsFields) => (value: string) =>
    setFields((current) => ({ ...current, [field]: value }));
  const replyToOk = isReplyToValid(fields.replyTo);
  const input = {
    padding: theme.spacing[8],
    borderRadius: theme.radius.md,
    border: `1px solid ${theme.colors.border}`,
    background: theme.colors.bg,
    color: theme.colors.text,
    fontSize: theme.typography.sizes.body,
    fontFamily: "inherit",
  };
  const save = () => {
    if (!replyToOk) return;
    void useInboxStore.getState().updateAccountSettings(account.id, {
      displayName: fields.displayName,
      senderName: fields.senderName,
      replyTo: fields.replyTo,
      signature: fields.signature,
      color: fields.color,
    });
    close();
  };

  return (
    <DialogHost visible onDismiss={close} zIndex={1050} aria-label="Account Settings">
      <DialogCard maxWidth={520} maxHeight="90vh">
        <h2
          style={{
            margin: 0,
            fontSize: theme.typography.sizes.title,
            fontFamily: theme.typography.families.serif,
          }}
        >
          Account Settings
        </h2>
        <p
          style={{
            margin: `${theme.spacing[4]}px 0 0`,
            color: theme.colors.text3,
            fontSize: theme.typography.sizes.msgMeta,
          }}
        >
          {`${account.email} · ${accountDialogProviderLabel(account.provider)}`}
        </p>
        <div
          style={{
            display: "flex",
            alignItems: "center",
            gap: theme.spacing[12],
            marginTop: theme.spacing[16],
          }}
        >
          <span
            aria-hidden
            data-testid="account-avatar-preview"
            style={{
              width: 40,
              height: 40,
              borderRadius: 8,
              display: "inline-flex",
              alignItems: "center",
              justifyContent: "center",
              background: avatarColorFor(account.id, fields.color),
              color: theme.colors.onAccent,
              fontWeight: theme.typography.weights.bold,
              fontSize: theme.typography.sizes.listTitle,
            }}
          >
            {avatarLetterFor(fields.displayName, account.email)}
          </span>
          <span style={{ display: "flex", flexDirection: "column" }}>
            <span style={{ fontWeight: theme.typography.weights.semibold }}>Avatar color</span>
            <span style={{ fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>
              Shown next to the account name in the sidebar.
            </span>
          </span>
        </div>
        <ColorChoices accountId={account.id} color={fields.color} onChange={set("color")} />
        <Field label="Account name" hint="Shown in the sidebar.">
          <input
            aria-label="Account name"
            value={fields.displayName}
            onChange={(event) => set("displayName")(event.target.value)}
            style={input}
          />
        </Field>
        {mail ? (
          <>
            <Field
              label="Sender name"
              hint="Used in outgoing From: headers. Leave blank to use the display name."
            >
              <input
                aria-label="Sender name"
                placeholder={fields.displayName}
                value={fields.senderName}
                onChange={(event) => set("senderName")(event.target.value)}
                style={input}
              />
            </Field>
            <Field
              label="Reply-To address"
              hint="Optional. If set, replies go here instead of your account address."
            >
              <input
                aria-label="Reply-To address"
                type="email"
                placeholder="optional"
                value={fields.replyTo}
                aria-invalid={!replyToOk || undefined}
                onChange={(event) => set("replyTo")(event.target.value)}
                style={{ ...input, borderColor: replyToOk ? theme.colors.border : theme.colors.danger }}
              />
            </Field>
            <Field label="Signature" hint="Plaintext block appended at the bottom of new messages.">
              <textarea
                aria-label="Signature"
                rows={4}
                value={fields.signature}
                onChange={(event) => set("signature")(event.target.value)}
                style={{ ...input, resize: "vertical" }}
              />
            </Field>
          </>
        ) : null}
        <div
          style={{
            display: "flex",
            justifyContent: "flex-end",
            gap: theme.spacing[8],
            marginTop: theme.spacing[20],
          }}
        >
          <DialogButton label="Cancel" onPress={close} />
          <DialogButton label="Save" variant="primary" disabled={!replyToOk} onPress={save} />
        </div>
      </DialogCard>
    </DialogHost>
  );
}
