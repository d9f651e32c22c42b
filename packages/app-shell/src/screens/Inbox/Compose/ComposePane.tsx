import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { useAttachmentCheck } from "./draft/useAttachmentCheck";
import { reminderCopy } from "./draft/attachmentCheck";

const fieldStyle: CSSProperties = {
  flex: 1,
  border: "none",
  background: "transparent",
  color: "inherit",
  font: "inherit",
};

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
  const [reminderIgnored, setReminderIgnored] = useState(false);
  const toRef = useRef<HTMLInputElement>(null);
  const { colors, typography } = useTheme();
  const reminder = useAttachmentCheck({
    plainBody: compose?.draft.bodyText ?? "",
    locale: navigator.language,
    hasAttachments: (compose?.draft.attachments.length ?? 0) > 0,
  });

  // The caret starts in To, as for any new message.
  useEffect(() => toRef.current?.focus(), []);

  if (!compose) return null;
  const { draft, sending, error, savedAt } = compose;
  const rowStyle: CSSProperties = {
    display: "flex",
    gap: 8,
    alignItems: "center",
    padding: "6px 12px",
    borderBottom: `1px solid ${colors.borderSoft}`,
  };
  const buttonStyle: CSSProperties = {
    font: "inherit",
    color: colors.text2,
    background: colors.panelAlt,
    border: `1px solid ${colors.border}`,
    borderRadius: 6,
    padding: "4px 10px",
  };
  const sendStyle: CSSProperties = {
    ...buttonStyle,
    color: colors.onAccent,
    background: colors.sendAction,
    borderColor: colors.sendAction,
  };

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
      style={{
        display: "flex",
        flexDirection: "column",
        height: "100%",
        background: colors.readBg,
        color: colors.text,
        fontFamily: `${typography.families.sans}, sans-serif`,
      }}
    >
      <div style={rowStyle}>
        <span style={{ color: colors.text3 }}>From</span>
        <span aria-label="From">{fromEmail}</span>
        <span style={{ flex: 1 }} />
        <button
          type="button"
          aria-label="Close"
          style={buttonStyle}
          onClick={() => void store().saveAndCloseCompose()}
        >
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
          <button type="button" style={buttonStyle} onClick={() => setShowCcBcc(true)}>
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
      {reminder.shouldRemind && !reminderIgnored && (
        <div role="status" style={{ ...rowStyle, color: colors.text2, background: colors.accentSoft }}>
          <span style={{ flex: 1 }}>{reminderCopy(reminder.matches)}</span>
          <button type="button" style={buttonStyle} onClick={() => setReminderIgnored(true)}>
            Ignore
          </button>
        </div>
      )}
      {error && (
        <div role="alert" style={{ padding: "6px 12px", color: colors.danger }}>
          {error}
        </div>
      )}
      <div style={rowStyle}>
        <button type="button" style={buttonStyle} onClick={() => store().closeCompose()}>
          Discard
        </button>
        <button
          type="button"
          aria-label="Minimize draft"
          style={buttonStyle}
          onClick={() => void store().minimizeCompose()}
        >
          –
        </button>
        {savedAt && <span style={{ color: colors.text3 }}>{savedLabel(savedAt)}</span>}
        <span style={{ flex: 1 }} />
        <button type="button" style={buttonStyle} onClick={() => void store().saveCurrentDraft()}>
          Save draft
        </button>
        <button type="button" disabled={sending} style={sendStyle} onClick={() => void store().sendCompose()}>
          Send
        </button>
      </div>
    </section>
  );
}
