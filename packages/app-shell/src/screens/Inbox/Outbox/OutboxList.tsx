import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { StatusPill } from "../../../components/StatusPill";
import type { OutboxRow } from "../../../hooks/useOutboxRows";
import {
  attemptsLabel,
  draftView,
  firstBodyLine,
  listTime,
  messageCountLabel,
  outboxPill,
  recipientColor,
  recipientInitial,
  recipientLabel,
  subjectOrPlaceholder,
} from "./outboxModel";

export const OUTBOX_LIST_WIDTH = 320;

interface OutboxListProps {
  rows: readonly OutboxRow[];
  selectedId: number | null;
  hour12: boolean;
  onSelect(id: number): void;
}

/** The waiting messages, oldest first, each with its recipient, time, subject and state. */
export function OutboxList({ rows, selectedId, hour12, onSelect }: OutboxListProps) {
  const theme = useTheme();
  // "Today" as of opening the screen.
  const [now] = useState(() => Date.now());
  return (
    <section
      aria-label="Outbox list"
      style={{
        width: OUTBOX_LIST_WIDTH,
        flexShrink: 0,
        display: "flex",
        flexDirection: "column",
        borderRight: `1px solid ${theme.colors.border}`,
        background: theme.colors.panel,
        minHeight: 0,
      }}
    >
      <header style={{ padding: `${theme.spacing[16]}px ${theme.spacing[16]}px ${theme.spacing[8]}px` }}>
        <h2
          style={{
            margin: 0,
            fontSize: theme.typography.sizes.listTitle,
            fontWeight: theme.typography.weights.bold,
            color: theme.colors.text,
          }}
        >
          Outbox
        </h2>
        <div style={{ fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>
          {messageCountLabel(rows.length)}
        </div>
      </header>
      {rows.length === 0 ? (
        <div role="status" style={{ padding: theme.spacing[16], color: theme.colors.text3 }}>
          Outbox is empty.
        </div>
      ) : (
        <div role="listbox" aria-label="Outbox messages" style={{ overflowY: "auto", flex: 1 }}>
          {rows.map((row) => (
            <OutboxListRow
              key={row.id}
              row={row}
              now={now}
              hour12={hour12}
              selected={row.id === selectedId}
              onSelect={onSelect}
            />
          ))}
        </div>
      )}
    </section>
  );
}

function OutboxListRow({
  row,
  now,
  hour12,
  selected,
  onSelect,
}: {
  row: OutboxRow;
  now: number;
  hour12: boolean;
  selected: boolean;
  onSelect(id: number): void;
}) {
  const theme = useTheme();
  const view = draftView(row.draft);
  const pill = outboxPill(row.status);
  const attempts = attemptsLabel(row.attempts);
  const subject = subjectOrPlaceholder(view.subject);
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-label={`To ${recipientLabel(view)}: ${subject}, ${pill.label}`}
      tabIndex={0}
      onClick={() => onSelect(row.id)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onSelect(row.id);
        }
      }}
      style={{
        display: "flex",
        gap: theme.spacing[10],
        padding: `${theme.spacing[10]}px ${theme.spacing[12]}px`,
        borderLeft: `3px solid ${selected ? theme.colors.accent : "transparent"}`,
        background: selected ? theme.colors.listSelectedBg : "transparent",
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
        cursor: "pointer",
      }}
    >
      <div
        aria-hidden
        style={{
          width: 32,
          height: 32,
          borderRadius: 16,
          flexShrink: 0,
          display: "flex",
          alignItems: "center",
          justifyContent: "center",
          background: recipientColor(view),
          color: theme.colors.onAccent,
          fontWeight: theme.typography.weights.bold,
          fontSize: theme.typography.sizes.msgSubj,
        }}
      >
        {recipientInitial(view)}
      </div>
      <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: 2 }}>
        <div style={{ display: "flex", gap: theme.spacing[6], alignItems: "baseline" }}>
          <span
            style={{
              ...oneLine,
              flex: 1,
              fontWeight: theme.typography.weights.semibold,
              color: theme.colors.text,
            }}
          >
            To {recipientLabel(view)}
          </span>
          <span
            style={{ fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3, flexShrink: 0 }}
          >
            {listTime(row.createdAt, { now, hour12 })}
          </span>
        </div>
        <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgSubj, color: theme.colors.text2 }}>
          {subject}
        </span>
        <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>
          {firstBodyLine(view.bodyText)}
        </span>
        <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[8], marginTop: 2 }}>
          <StatusPill kind={pill.kind} label={pill.label} />
          {attempts ? (
            <span style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}>
              {attempts}
            </span>
          ) : null}
        </div>
      </div>
    </div>
  );
}

const oneLine = { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" } as const;
