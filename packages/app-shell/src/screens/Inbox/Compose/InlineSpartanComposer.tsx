import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { composeStyles } from "./composeStyles";

export interface InlineSpartanComposerProps {
  onSend: (body: string) => void;
  /** When given, a link hands the current body over to the full composer. */
  onPromoteToFullCompose?: (body: string) => void;
}

/** The light reply field of the focus-and-reply view. */
export function InlineSpartanComposer({ onSend, onPromoteToFullCompose }: InlineSpartanComposerProps) {
  const theme = useTheme();
  const styles = composeStyles(theme);
  const [body, setBody] = useState("");
  const canSend = body.trim() !== "";
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 6, padding: 12 }}>
      <textarea
        aria-label="Reply body"
        placeholder="Reply here…"
        value={body}
        rows={3}
        onChange={(event) => setBody(event.target.value)}
        style={{ ...styles.field, ...styles.button, resize: "vertical", color: theme.colors.text }}
      />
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
        <button
          type="button"
          disabled={!canSend}
          style={styles.send}
          onClick={() => {
            onSend(body);
            setBody("");
          }}
        >
          Send
        </button>
      </div>
    </div>
  );
}
