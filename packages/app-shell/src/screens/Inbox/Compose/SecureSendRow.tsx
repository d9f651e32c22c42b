import { useId } from "react";

import {
  evaluateSecureSendStrength,
  type SecureSendStrength,
} from "@corvanta/core/features/secureSend/passwordStrength";
import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import type { ComposeStyles } from "./composeStyles";

const BADGE: Readonly<Record<SecureSendStrength, string>> = { weak: "Weak", ok: "OK", good: "Good" };

// Nothing of the password is offered to the platform's text helpers.
const NO_TEXT_HELP = {
  autoCapitalize: "off",
  autoCorrect: "off",
  autoComplete: "off",
  spellCheck: false,
} as const;

/** Compose's Secure Send toggle, and while on its password (with a strength badge) and hint. */
export function SecureSendRow({ styles }: { styles: ComposeStyles }) {
  const theme = useTheme();
  const password = useInboxStore((state) => state.compose?.draft.secureSendPassword ?? null);
  const hint = useInboxStore((state) => state.compose?.draft.secureSendHint ?? "");
  const setSecure = useInboxStore((state) => state.setComposeSecureSendPassword);
  const noteId = useId();
  const hintNoteId = useId();
  const on = password !== null;
  const strength = password ? evaluateSecureSendStrength(password) : null;
  const badgeColour =
    strength === "good"
      ? theme.colors.success
      : strength === "ok"
        ? theme.colors.warning
        : theme.colors.danger;
  const note = { color: theme.colors.text3, fontSize: 12, margin: 0 } as const;

  return (
    <div style={{ ...styles.row, flexDirection: "column", alignItems: "stretch" }}>
      <div>
        <button
          type="button"
          aria-pressed={on}
          style={
            on
              ? { ...styles.button, color: theme.colors.accent, borderColor: theme.colors.accent }
              : styles.button
          }
          onClick={() => setSecure(on ? null : "")}
        >
          {on ? "🔒 Secure Send on" : "🔒 Secure Send"}
        </button>
      </div>
      {on && (
        <>
          <label style={{ display: "flex", gap: 8, alignItems: "center" }}>
            <span style={styles.label}>Password</span>
            <input
              type="password"
              value={password}
              placeholder="The recipient types this to open the message"
              aria-describedby={noteId}
              {...NO_TEXT_HELP}
              style={styles.field}
              onChange={(event) => setSecure(event.target.value, hint)}
            />
            {strength && (
              <span
                role="status"
                aria-label={`Password strength: ${BADGE[strength]}`}
                style={{ color: badgeColour, fontWeight: 600, fontSize: 12 }}
              >
                {BADGE[strength]}
              </span>
            )}
          </label>
          <p id={noteId} style={note}>
            Share this password with the recipient another way (text, call) — never in this email.
          </p>
          <label style={{ display: "flex", gap: 8, alignItems: "center" }}>
            <span style={styles.label}>Hint (optional)</span>
            <input
              type="text"
              value={hint}
              placeholder="A reminder of the password — shown to the recipient"
              aria-describedby={hintNoteId}
              style={styles.field}
              onChange={(event) => setSecure(password, event.target.value)}
            />
          </label>
          <p id={hintNoteId} style={note}>
            Shown on the unlock page to jog their memory. Don&apos;t put the password itself here.
          </p>
        </>
      )}
    </div>
  );
}
