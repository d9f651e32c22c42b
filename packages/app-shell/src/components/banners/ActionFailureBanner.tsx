import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import {
  formatFailedActionSummary,
  formatFailedOutboxSummary,
  summarizeFailureCounts,
} from "../../hooks/failureBannerText";
import { useFailedActions, type FailedActionRow, type FailedOutboxRow } from "../../hooks/useFailedActions";
import { useConfirmRequestStore } from "../../screens/Inbox/triage/confirmRequest";
import { useInboxStore } from "../../stores/inboxStore";
import { BannerShell, useBannerButtonStyle } from "./BannerShell";

const quietly = (what: string, task: () => Promise<void>) => () =>
  void task().catch((error: unknown) => console.warn(`[action-failure-banner] ${what} failed:`, error));

/** A failed send's message exists only in the outbox, so discarding one asks first. */
function confirmDiscard(count: number, discard: () => void): void {
  useConfirmRequestStore.getState().ask({
    title: count === 1 ? "Discard this message?" : `Discard ${count} messages?`,
    body:
      count === 1
        ? "It was never sent, and no copy of it is kept anywhere else."
        : "They were never sent, and no copy of them is kept anywhere else.",
    confirmLabel: "Discard",
    onConfirm: discard,
  });
}

function useAccountLabel(): (accountId: string) => string {
  const accounts = useInboxStore((state) => state.accounts);
  return (accountId) => {
    const account = accounts.find((entry) => entry.account.id === accountId)?.account;
    return account?.displayName?.trim() || account?.email?.trim() || "Account";
  };
}

function FailureRow({
  text,
  error,
  onRetry,
  onDiscard,
}: {
  text: string;
  error: string | null;
  onRetry(): void;
  onDiscard(): void;
}) {
  const theme = useTheme();
  const button = useBannerButtonStyle();
  return (
    <li
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[10],
        padding: `${theme.spacing[4]}px 0`,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ overflowWrap: "anywhere" }}>{text}</div>
        {error ? (
          <div
            style={{
              color: theme.colors.textMuted,
              fontSize: theme.typography.sizes.msgMeta,
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
            }}
          >
            {error}
          </div>
        ) : null}
      </div>
      <button type="button" style={button} onClick={onRetry} aria-label={`Retry: ${text}`}>
        Retry
      </button>
      <button type="button" style={button} onClick={onDiscard} aria-label={`Discard: ${text}`}>
        Discard
      </button>
    </li>
  );
}

/** Queue actions and outgoing mail that gave up, with ways to try again or let go. */
export function ActionFailureBanner() {
  const theme = useTheme();
  const [expanded, setExpanded] = useState(false);
  const failures = useFailedActions();
  const accountLabel = useAccountLabel();
  const button = useBannerButtonStyle();
  const { failedActions, failedOutbox } = failures;
  const summary = summarizeFailureCounts(failedActions.length, failedOutbox.length);
  if (!summary) return null;

  const discardAll = () => {
    const all = quietly("discard all", failures.dismiss);
    if (failedOutbox.length > 0) confirmDiscard(failedOutbox.length, all);
    else all();
  };
  const actionRow = (row: FailedActionRow) => (
    <FailureRow
      key={`action-${row.id}`}
      text={formatFailedActionSummary(row, accountLabel(row.accountId))}
      error={row.lastError}
      onRetry={quietly("retry", () => failures.retryAction(row))}
      onDiscard={quietly("discard", () => failures.discardAction(row))}
    />
  );
  const outboxRow = (row: FailedOutboxRow) => (
    <FailureRow
      key={`outbox-${row.id}`}
      text={formatFailedOutboxSummary(row, accountLabel(row.accountId))}
      error={row.lastError}
      onRetry={quietly("retry", () => failures.retryOutbox(row))}
      onDiscard={() =>
        confirmDiscard(
          1,
          quietly("discard", () => failures.discardOutbox(row)),
        )
      }
    />
  );

  return (
    <BannerShell tone="danger" column label="Failed actions">
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[10] }}>
        <button
          type="button"
          aria-label={expanded ? "Collapse failure list" : "Expand failure list"}
          aria-expanded={expanded}
          onClick={() => setExpanded((open) => !open)}
          style={{
            border: "none",
            background: "transparent",
            cursor: "pointer",
            color: theme.colors.text2,
            padding: 0,
            width: 16,
          }}
        >
          {expanded ? "\u25be" : "\u25b8"}
        </button>
        <span style={{ flex: 1, fontWeight: theme.typography.weights.semibold }}>{summary}</span>
        <button type="button" style={button} onClick={quietly("retry all", failures.retry)}>
          Retry all
        </button>
        <button type="button" style={button} onClick={discardAll}>
          Discard all
        </button>
      </div>
      {expanded ? (
        <ul style={{ listStyle: "none", margin: 0, padding: `0 0 0 ${theme.spacing[24]}px` }}>
          {failedActions.map(actionRow)}
          {failedOutbox.map(outboxRow)}
        </ul>
      ) : null}
    </BannerShell>
  );
}
