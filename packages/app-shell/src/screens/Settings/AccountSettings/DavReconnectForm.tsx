import { useState } from "react";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { useTheme } from "@corvanta/ui/theme";

import { CredentialField } from "../../../components/CredentialField";
import { DialogButton } from "../../../components/DialogButton";
import { Spinner } from "../../../components/FormControls";
import { applyDavPasswordAndKick } from "./applyDavPasswordAndKick";

const DEFAULT_APPLE_ACCOUNT_URL = "https://account.apple.com";

/** Apple's account site, a build setting. */
export const appleAccountUrl = (): string =>
  import.meta.env.VITE_CORVANTA_APPLE_ACCOUNT_URL?.trim() || DEFAULT_APPLE_ACCOUNT_URL;

const isIcloud = (account: StoredAccount) =>
  (account.dav as { serverProfile?: unknown } | undefined)?.serverProfile === "icloud";

export interface DavReconnectFormProps {
  account: StoredAccount;
  onDone: () => void;
  onCancel: () => void;
}

/** A new password for a CalDAV/CardDAV account whose password was refused. */
export function DavReconnectForm({ account, onDone, onCancel }: DavReconnectFormProps) {
  const theme = useTheme();
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const icloud = isIcloud(account);

  const save = async () => {
    if (saving) return;
    if (password.trim() === "") {
      setError("Password cannot be empty.");
      return;
    }
    setSaving(true);
    setError(null);
    try {
      await applyDavPasswordAndKick(account.id, password);
      onDone();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[12] }}>
      <h2
        style={{ margin: 0, fontSize: theme.typography.sizes.title }}
      >{`Reconnect ${account.displayName || account.email}`}</h2>
      <p style={{ margin: 0, color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
        Enter the current password for this account.
      </p>
      {icloud ? (
        <p style={{ margin: 0, color: theme.colors.text3, fontSize: theme.typography.sizes.msgMeta }}>
          Changing your Apple Account password revokes every app-specific password. Generate a new one at{" "}
          <a
            href={appleAccountUrl()}
            target="_blank"
            rel="noopener noreferrer"
            style={{ color: theme.colors.accent }}
          >
            {appleAccountUrl().replace(/^https?:\/\//, "")}
          </a>{" "}
          → Sign-In and Security → App-Specific Passwords, then paste it here.
        </p>
      ) : null}
      <CredentialField
        label="Password"
        purpose="password"
        placeholder={icloud ? "xxxx-xxxx-xxxx-xxxx" : "password"}
        value={password}
        onChangeText={setPassword}
        autoFocus
        error={error !== null}
        editable={!saving}
        onSubmitEditing={() => void save()}
      />
      {error ? (
        <p
          role="alert"
          style={{ margin: 0, color: theme.colors.danger, fontSize: theme.typography.sizes.msgMeta }}
        >
          {error}
        </p>
      ) : null}
      <div
        style={{ display: "flex", justifyContent: "flex-end", alignItems: "center", gap: theme.spacing[8] }}
      >
        <DialogButton label="Cancel" onPress={onCancel} disabled={saving} />
        {saving ? <Spinner color={theme.colors.accent} /> : null}
        <DialogButton label="Save" variant="primary" onPress={() => void save()} disabled={saving} />
      </div>
    </div>
  );
}
