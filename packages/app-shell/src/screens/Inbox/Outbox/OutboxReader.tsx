import type { ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { StatusPill } from "../../../components/StatusPill";
import type { OutboxRow } from "../../../hooks/useOutboxRows";
import {
  attemptTime,
  draftView,
  enqueuedTime,
  outboxPill,
  recipientLabel,
  subjectOrPlaceholder,
} from "./outboxModel";

interface OutboxReaderProps {
  row: OutboxRow;
  hour12: boolean;
  onSendAgain(row: OutboxRow): void;
  onDelete(row: OutboxRow): void;
}

/** One waiting message in full, with what the last attempt said and the actions on it. */
export function OutboxReader({ row, hour12, onSendAgain, onDelete }: OutboxReaderProps) {
  const theme = useTheme();
  const view = draftView(row.draft);
  const pill = outboxPill(row.status);
  // The outbox is handing this one to the server: neither a second send nor a delete.
  const busy = row.status === "sending";
  const button = {
    padding: `${theme.spacing[6]}px ${theme.spacing[14]}px`,
    borderRadius: theme.radius.md,
    fontSize: theme.typography.sizes.body,
    fontWeight: theme.typography.weights.semibold,
    cursor: busy ? "default" : "pointer",
    opacity: busy ? 0.5 : 1,
  } as const;
  return (
    <section
      aria-label="Outbox message"
      style={{
        flex: 1,
        minWidth: 0,
        overflowY: "auto",
        background: theme.colors.readBg,
        padding: theme.spacing[20],
      }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[8] }}>
        <button
          type="button"
          disabled={busy}
          onClick={() => onSendAgain(row)}
          style={{ ...button, border: "none", background: theme.colors.accent, color: theme.colors.onAccent }}
        >
          Send Again
        </button>
        <button
          type="button"
          aria-label="Delete draft"
          disabled={busy}
          onClick={() => onDelete(row)}
          style={{
            ...button,
            border: `1px solid ${theme.colors.danger}`,
            background: "transparent",
            color: theme.colors.danger,
          }}
        >
          Delete
        </button>
        <StatusPill kind={pill.kind} label={pill.label} />
      </div>
      <h2
        style={{
          margin: `${theme.spacing[20]}px 0 ${theme.spacing[12]}px`,
          fontSize: theme.typography.sizes.subject,
          fontWeight: theme.typography.weights.bold,
          color: theme.colors.text,
          overflowWrap: "anywhere",
        }}
      >
        {subjectOrPlaceholder(view.subject)}
      </h2>
      <dl
        style={{
          margin: 0,
          display: "grid",
          gridTemplateColumns: "max-content 1fr",
          gap: `${theme.spacing[4]}px ${theme.spacing[12]}px`,
        }}
      >
        <Field label="To">{recipientLabel(view)}</Field>
        {view.recipient.name ? <Field label="Email">{view.recipient.email}</Field> : null}
        <Field label="Enqueued">{enqueuedTime(row.createdAt, { hour12 })}</Field>
        {row.lastAttemptAt !== null ? (
          <Field label="Last attempt">{attemptTime(row.lastAttemptAt, { hour12 })}</Field>
        ) : null}
        {row.attempts > 0 ? <Field label="Attempts">{String(row.attempts)}</Field> : null}
      </dl>
      {row.lastError ? (
        <div
          role="alert"
          aria-label="Last error"
          style={{
            marginTop: theme.spacing[16],
            padding: theme.spacing[12],
            borderRadius: theme.radius.md,
            border: `1px solid ${theme.colors.danger}`,
            color: theme.colors.danger,
            fontSize: theme.typography.sizes.body,
            overflowWrap: "anywhere",
          }}
        >
          <div style={{ fontWeight: theme.typography.weights.semibold, marginBottom: theme.spacing[4] }}>
            Last error
          </div>
          {row.lastError}
        </div>
      ) : null}
      <hr
        style={{
          border: "none",
          borderTop: `1px solid ${theme.colors.border}`,
          margin: `${theme.spacing[20]}px 0`,
        }}
      />
      <div
        style={{
          whiteSpace: "pre-wrap",
          overflowWrap: "anywhere",
          color: theme.colors.text,
          fontSize: theme.typography.sizes.body,
        }}
      >
        {view.bodyText}
      </div>
    </section>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  const theme = useTheme();
  return (
    <>
      <dt style={{ color: theme.colors.text3, fontSize: theme.typography.sizes.msgMeta }}>{label}</dt>
      <dd
        style={{
          margin: 0,
          color: theme.colors.text,
          fontSize: theme.typography.sizes.body,
          overflowWrap: "anywhere",
        }}
      >
        {children}
      </dd>
    </>
  );
}
