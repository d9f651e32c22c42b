import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { composeStyles } from "./composeStyles";

export interface InlineSpartanComposerProps {
  /**
   * Takes the body. Resolving to false means it was not taken: the field
   * keeps the text. The send button stays latched until it settles.
   */
  onSend: (body: string) => unknown;
  /** When given, a link hands the current body over to the full composer. */
  onPromoteToFullCompose?: (body: string) => void;
  /** The body held by the caller (kept while the field is off screen); uncontrolled without it. */
  value?: string;
  onChange?: (body: string) => void;
  /** Why the last send did not go, shown under the field. */
  error?: string | null;
}

/** The light reply field of the focus-and-reply view. */
export function InlineSpartanComposer({
  onSend,
  onPromoteToFullCompose,
  value,
  onChange,
  error,
}: InlineSpartanComposerProps) {
  const theme = useTheme();
  const styles = composeStyles(theme);
  const [ownBody, setOwnBody] = useState("");
  const [sending, setSending] = useState(false);
  const body = value ?? ownBody;
  const setBody = (next: string) => {
    if (value === undefined) setOwnBody(next);
    onChange?.(next);
  };
  const canSend = body.trim() !== "" && !sending;
  const settle = (taken: unknown) => {
    if (taken !== false) setBody("");
  };
  const send = () => {
    if (!canSend) return;
    const result = onSend(body);
    if (!(result instanceof Promise)) {
      settle(result);
      return;
    }
    setSending(true);
    void result.then(
      (taken: unknown) => {
        setSending(false);
        settle(taken);
      },
      () => setSending(false),
    );
  };
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 6, padding: 12 }}>
      <textarea
        aria-label="Reply body"
        placeholder="Reply here…"
        value={body}
        rows={3}
        onChange={(event) => setBody(event.target.value)}
        style={{ ...styles.field, ...styles.button, resize: "none", color: theme.colors.text }}
      />
      {error ? (
        <div role="alert" style={{ color: theme.colors.danger, fontSize: theme.typography.sizes.msgMeta }}>
          {error}
        </div>
      ) : null}
      <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
        {onPromoteToFullCompose && (
          <button
            type="button"
            aria-label="Switch to full composer"
            style={{ ...styles.quietButton, color: theme.colors.accent }}
            onClick={() => onPromoteToFullCompose(body)}
          >
            Full composer
          </button>
        )}
        <span style={{ flex: 1 }} />
        <button type="button" disabled={!canSend} aria-busy={sending} style={styles.send} onClick={send}>
          {sending ? "Sending…" : "Send"}
        </button>
      </div>
    </div>
  );
}
