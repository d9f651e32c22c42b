import { useEffect, useRef, useState, type KeyboardEvent } from "react";

import { useInboxStore } from "../../../stores/inboxStore";

const fieldStyle = { flex: 1, border: "none", background: "transparent", color: "inherit", font: "inherit" };
const rowStyle = { display: "flex", gap: 8, alignItems: "center", padding: "6px 12px" };

/** "Draft saved 14:05": the time of the last successful save in this session. */
const savedLabel = (savedAt: Date) =>
  `Draft saved ${savedAt.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" })}`;

/** Plain text of the body as HTML paragraphs split at line breaks, escaped. */
function textToHtml(text: string): string {
  const escaped = text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
  return escaped ? `<div>${escaped.split("\n").join("<br>")}</div>` : "";
}

/** The pane in the reading pane's place while a draft is open. */
export function ComposePane() {
  const compose = useInboxStore((state) => state.compose);
  const fromEmail = useInboxStore((state) => {
    const id = state.compose?.draft.fromAccountId;
    return state.accounts.find((entry) => entry.account.id === id)?.account.email ?? "";
  });
  const store = useInboxStore.getState;
  const [showCcBcc, setShowCcBcc] = useState(false);
  const toRef = useRef<HTMLInputElement>(null);

  // The caret starts in To, as for any new message.
  useEffect(() => toRef.current?.focus(), []);

  if (!compose) return null;
  const { draft, sending, error, savedAt } = compose;

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void store().sendCompose();
    } else if (event.key === "Escape") {
      event.preventDefault();
      void store().saveAndCloseCompose();
    }
  };

  return (
    <section
      aria-label="Compose"
      data-testid="compose-pane"
      onKeyDown={onKeyDown}
      style={{ display: "flex", flexDirection: "column", height: "100%" }}
    >
      <div style={rowStyle}>
        <span>From</span>
        <span aria-label="From">{fromEmail}</span>
        <span style={{ flex: 1 }} />
        <button type="button" aria-label="Close" onClick={() => void store().saveAndCloseCompose()}>
          ×
        </button>
      </div>
      <div style={rowStyle}>
        <input
          ref={toRef}
          aria-label="Recipients"
          placeholder="Recipients"
          value={draft.to}
          onChange={(event) => store().updateComposeField("to", event.target.value)}
          style={fieldStyle}
        />
        {!showCcBcc && (
          <button type="button" onClick={() => setShowCcBcc(true)}>
            Cc Bcc
          </button>
        )}
      </div>
      {showCcBcc &&
        (["cc", "bcc"] as const).map((field) => (
          <div key={field} style={rowStyle}>
            <input
              aria-label={field === "cc" ? "Cc" : "Bcc"}
              placeholder={field === "cc" ? "Cc" : "Bcc"}
              value={draft[field]}
              onChange={(event) => store().updateComposeField(field, event.target.value)}
              style={fieldStyle}
            />
          </div>
        ))}
      <div style={rowStyle}>
        <input
          aria-label="Add a subject"
          placeholder="Add a subject"
          value={draft.subject}
          onChange={(event) => store().updateComposeField("subject", event.target.value)}
          style={fieldStyle}
        />
      </div>
      <textarea
        aria-label="Write your message…"
        placeholder="Write your message…"
        value={draft.bodyText}
        onChange={(event) => store().updateComposeBody(textToHtml(event.target.value), event.target.value)}
        style={{ ...fieldStyle, padding: 12, resize: "none" }}
      />
      {error && (
        <div role="alert" style={{ padding: "6px 12px", color: "var(--color-danger, #c62828)" }}>
          {error}
        </div>
      )}
      <div style={rowStyle}>
        <button type="button" onClick={() => store().closeCompose()}>
          Discard
        </button>
        <button type="button" aria-label="Minimize draft" onClick={() => void store().minimizeCompose()}>
          –
        </button>
        {savedAt && <span>{savedLabel(savedAt)}</span>}
        <span style={{ flex: 1 }} />
        <button type="button" onClick={() => void store().saveCurrentDraft()}>
          Save draft
        </button>
        <button type="button" disabled={sending} onClick={() => void store().sendCompose()}>
          Send
        </button>
      </div>
    </section>
  );
}
