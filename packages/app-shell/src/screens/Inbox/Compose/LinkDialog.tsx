import { useEffect, useRef, useState } from "react";

import { useModalEscape } from "../../../shortcuts";
import type { ComposeStyles } from "./composeStyles";

export interface LinkDialogProps {
  styles: ComposeStyles;
  mode: "link" | "image";
  initialUrl?: string;
  initialText?: string;
  /** The trimmed URL and text, or null when cancelled or left blank. */
  onSubmit: (result: { url: string; text: string } | null) => void;
}

/** "Insert Link" or "Insert Image": a URL (and for links the text to show). */
export function LinkDialog({ styles, mode, initialUrl, initialText, onSubmit }: LinkDialogProps) {
  const [url, setUrl] = useState(initialUrl ?? "https://");
  const [text, setText] = useState(initialText ?? "");
  const urlField = useRef<HTMLInputElement>(null);
  useEffect(() => urlField.current?.focus(), []);
  useModalEscape(true, () => onSubmit(null));
  const title = mode === "link" ? "Insert Link" : "Insert Image";
  const submit = () => {
    const trimmed = url.trim();
    onSubmit(trimmed ? { url: trimmed, text: text.trim() } : null);
  };
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label={title}
      style={{
        ...styles.card,
        top: "20%",
        left: "50%",
        transform: "translateX(-50%)",
        width: 360,
        padding: 16,
      }}
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
        style={{ display: "flex", flexDirection: "column", gap: 8 }}
      >
        <strong>{title}</strong>
        <label style={{ display: "flex", flexDirection: "column", gap: 4 }}>
          URL
          <input
            ref={urlField}
            value={url}
            onChange={(event) => setUrl(event.target.value)}
            style={styles.button}
          />
        </label>
        {mode === "link" && (
          <label style={{ display: "flex", flexDirection: "column", gap: 4 }}>
            Display text (optional)
            <input
              value={text}
              placeholder="Same as URL"
              onChange={(event) => setText(event.target.value)}
              style={styles.button}
            />
          </label>
        )}
        <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
          <button type="button" style={styles.button} onClick={() => onSubmit(null)}>
            Cancel
          </button>
          <button type="submit" style={styles.send}>
            {mode === "link" ? "Add link" : "Insert"}
          </button>
        </div>
      </form>
    </div>
  );
}
