import { useEffect, useRef, useState } from "react";

import { unlockVaultFromKeychain } from "@corvanta/core/platform/vault/vaultSignin";
import { isVaultUnlocked } from "@corvanta/core/platform/vault/vaultCrypto";
import { useTheme } from "@corvanta/ui/theme";

import { DialogButton } from "../../components/DialogButton";
import { HeroLogo } from "../../components/HeroLogo";
import type { ShellSlotProps } from "../../shells/shellSlots";
import { useAuthStore } from "../../stores/authStore";
import { unlockFromPrompt } from "../../vault/promptUnlock";

/** Shown while signed in with the vault locked: the backend password opens it again. */
export function VaultUnlockPrompt({ logoSymbol, logoWordmark }: ShellSlotProps["vaultUnlockPrompt"]) {
  const theme = useTheme();
  const email = useAuthStore((state) => state.user?.email ?? null);
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [focused, setFocused] = useState(false);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => field.current?.focus(), []);

  const canSubmit = !busy && password !== "";
  const submit = () => {
    if (!canSubmit) return;
    setBusy(true);
    setError(null);
    const auth = useAuthStore.getState();
    void unlockFromPrompt(password, {
      email: auth.user?.email ?? null,
      lockReason: auth.vaultLockReason,
      signIn: auth.signIn,
      unlockFromKeychain: (typed) => unlockVaultFromKeychain(typed),
      isUnlocked: isVaultUnlocked,
    }).then((failure) => {
      setBusy(false);
      if (failure === null) {
        setPassword("");
        useAuthStore.getState().setVaultLockReason(null);
        return;
      }
      setError(failure);
      field.current?.focus();
    });
  };

  return (
    <main
      aria-label="Unlock your accounts"
      style={{
        flex: 1,
        width: "100%",
        height: "100%",
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: theme.spacing[24],
        background: theme.colors.bg,
        color: theme.colors.text,
      }}
    >
      {logoSymbol && logoWordmark ? <HeroLogo symbol={logoSymbol} wordmark={logoWordmark} /> : null}
      <form
        name="vault-unlock"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
        style={{
          width: 360,
          display: "flex",
          flexDirection: "column",
          gap: theme.spacing[12],
          padding: theme.spacing[24],
          borderRadius: theme.radius.lg,
          background: theme.colors.panelAlt,
          border: `1px solid ${theme.colors.borderSoft}`,
        }}
      >
        <h1 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>
          Welcome back
          {email ? (
            <>
              , <em>{email}</em>
            </>
          ) : null}
        </h1>
        <p style={{ margin: 0, color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
          Enter your Corvanta password to unlock your accounts.
        </p>
        {/* For password managers: which account this password belongs to. */}
        <input
          type="text"
          name="username"
          autoComplete="username"
          value={email ?? ""}
          readOnly
          hidden
          tabIndex={-1}
        />
        <input
          ref={field}
          type="password"
          name="password"
          autoComplete="current-password"
          aria-label="Password"
          placeholder="Password"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          onFocus={() => setFocused(true)}
          onBlur={() => setFocused(false)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            }
          }}
          style={{
            padding: `${theme.spacing[8]}px ${theme.spacing[12]}px`,
            borderRadius: theme.radius.md,
            outline: "none",
            border: `1px solid ${error ? theme.colors.danger : focused ? theme.colors.accent : theme.colors.border}`,
            background: theme.colors.readBg,
            color: theme.colors.text,
            fontSize: theme.typography.sizes.body,
          }}
        />
        {error ? (
          <p
            role="alert"
            style={{ margin: 0, color: theme.colors.danger, fontSize: theme.typography.sizes.caption }}
          >
            {error}
          </p>
        ) : null}
        <DialogButton
          label="Unlock"
          accessibilityLabel="Unlock vault"
          variant="primary"
          onPress={submit}
          disabled={!canSubmit}
        />
        <p style={{ margin: 0, color: theme.colors.text3, fontSize: theme.typography.sizes.caption }}>
          Not you?{" "}
          <button
            type="button"
            onClick={() => void useAuthStore.getState().signOut()}
            style={{
              border: "none",
              background: "transparent",
              padding: 0,
              color: theme.colors.accent,
              fontSize: theme.typography.sizes.caption,
              cursor: "pointer",
            }}
          >
            Sign out
          </button>
        </p>
      </form>
    </main>
  );
}
