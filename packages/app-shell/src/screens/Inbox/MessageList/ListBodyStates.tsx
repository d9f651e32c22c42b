import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { summarizeSyncError } from "../../../lib/summarizeSyncError";
import { bulkDeleteCaption, bulkDeleteFillPercent, type FolderListFooterState } from "./listStates";
import { ROW_HEIGHT } from "./rowStyle";

export const SKELETON_ROWS = 12;

export function ListSkeleton() {
  const theme = useTheme();
  return (
    <div aria-label="Loading messages" role="status" style={{ flex: 1, overflow: "hidden" }}>
      {Array.from({ length: SKELETON_ROWS }, (_, index) => (
        <div
          key={index}
          style={{
            height: ROW_HEIGHT,
            boxSizing: "border-box",
            padding: theme.spacing[12],
            borderBottom: `1px solid ${theme.colors.borderSoft}`,
            display: "flex",
            flexDirection: "column",
            gap: 8,
          }}
        >
          {["35%", "70%", "55%"].map((width) => (
            <div
              key={width}
              style={{ height: 8, width, borderRadius: 4, background: theme.colors.borderSoft }}
            />
          ))}
        </div>
      ))}
    </div>
  );
}

export function ListError({ error, onRetry }: { error: string; onRetry(): void }) {
  const theme = useTheme();
  const [showDetail, setShowDetail] = useState(false);
  const summary = summarizeSyncError(error);
  return (
    <div role="alert" style={{ padding: theme.spacing[24], color: theme.colors.text, textAlign: "center" }}>
      <div style={{ fontWeight: 600, marginBottom: theme.spacing[8] }}>{summary.title}</div>
      {showDetail ? (
        <pre style={{ whiteSpace: "pre-wrap", color: theme.colors.textMuted, fontSize: 12 }}>
          {summary.detail}
        </pre>
      ) : (
        <button
          type="button"
          onClick={() => setShowDetail(true)}
          style={{ border: "none", background: "none", color: theme.colors.accent, cursor: "pointer" }}
        >
          Show details
        </button>
      )}
      <div style={{ marginTop: theme.spacing[12] }}>
        <button type="button" onClick={onRetry}>
          Retry
        </button>
      </div>
    </div>
  );
}

export function ListEmpty() {
  const theme = useTheme();
  return (
    <div
      style={{
        flex: 1,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        color: theme.colors.textMuted,
      }}
    >
      Nothing here
    </div>
  );
}

export function ListFooter({ state }: { state: FolderListFooterState }) {
  const theme = useTheme();
  if (state === "none") return null;
  const rule = <div style={{ flex: 1, height: 1, background: theme.colors.borderSoft }} />;
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[10],
        padding: theme.spacing[16],
        color: theme.colors.textMuted,
        fontSize: theme.typography.sizes.caption,
      }}
    >
      {state === "end" ? (
        <>
          {rule}
          <span>End of messages</span>
          {rule}
        </>
      ) : (
        <span role="status">Loading more messages…</span>
      )}
    </div>
  );
}

/** The card shown while a folder's messages are deleted in bulk. */
export function BulkDeleteCard({
  label,
  completed,
  total,
}: {
  label: string;
  completed: number;
  total: number;
}) {
  const theme = useTheme();
  const percent = bulkDeleteFillPercent(completed, total);
  return (
    <div style={{ flex: 1, display: "flex", alignItems: "flex-start", justifyContent: "center" }}>
      <div
        role="status"
        aria-label={label}
        style={{
          marginTop: theme.spacing[40],
          width: "min(360px, 85%)",
          padding: theme.spacing[16],
          borderRadius: theme.radius.lg,
          border: `1px solid ${theme.colors.borderSoft}`,
          background: theme.colors.panelAlt,
          color: theme.colors.text,
          display: "flex",
          flexDirection: "column",
          gap: theme.spacing[10],
        }}
      >
        <div style={{ fontWeight: 600 }}>{label}</div>
        <div
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={total}
          aria-valuenow={completed}
          style={{ height: 6, borderRadius: 3, background: theme.colors.borderSoft, overflow: "hidden" }}
        >
          <div style={{ width: `${percent}%`, height: "100%", background: theme.colors.accent }} />
        </div>
        <div style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.caption }}>
          {bulkDeleteCaption(completed, total)}
        </div>
      </div>
    </div>
  );
}
