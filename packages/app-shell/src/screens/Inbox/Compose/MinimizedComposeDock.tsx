import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { cardShadow, useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import type { MinimizedDraft } from "../../../stores/inbox/composeSlice";

export interface MinimizedComposeDockProps {
  drafts: readonly MinimizedDraft[];
  accounts: readonly StoredAccount[];
  onRestore: (id: string) => void;
  onDismiss: (id: string) => void;
}

/** One chip per minimised draft at the bottom right, newest on top. */
export function MinimizedComposeDock({ drafts, accounts, onRestore, onDismiss }: MinimizedComposeDockProps) {
  const { colors } = useTheme();
  if (drafts.length === 0) return null;
  return (
    <ul
      aria-label="Minimized drafts"
      style={{
        position: "fixed",
        right: 16,
        bottom: 16,
        zIndex: 30,
        display: "flex",
        flexDirection: "column",
        gap: 8,
        listStyle: "none",
        margin: 0,
        padding: 0,
      }}
    >
      {[...drafts].reverse().map(({ id, draft }) => {
        const subject = draft.subject.trim() || "New message";
        const to = draft.to.trim() || "No recipient";
        const account = accounts.find((entry) => entry.id === draft.fromAccountId);
        return (
          <li
            key={id}
            style={{
              display: "flex",
              alignItems: "stretch",
              width: 260,
              background: colors.panel,
              color: colors.text,
              border: `1px solid ${colors.border}`,
              borderRadius: 8,
              overflow: "hidden",
              ...cardShadow(),
            }}
          >
            <span aria-hidden="true" style={{ width: 4, background: account?.color ?? colors.accent }} />
            <button
              type="button"
              aria-label={`Resume draft: ${subject}`}
              onClick={() => onRestore(id)}
              style={{
                flex: 1,
                minWidth: 0,
                textAlign: "left",
                border: "none",
                background: "transparent",
                color: "inherit",
                font: "inherit",
                padding: "8px 10px",
                cursor: "pointer",
              }}
            >
              <div
                style={{
                  fontWeight: 600,
                  overflow: "hidden",
                  textOverflow: "ellipsis",
                  whiteSpace: "nowrap",
                }}
              >
                {subject}
              </div>
              <div
                style={{
                  color: colors.text3,
                  overflow: "hidden",
                  textOverflow: "ellipsis",
                  whiteSpace: "nowrap",
                }}
              >
                {to}
              </div>
            </button>
            <button
              type="button"
              aria-label="Close draft (kept in Drafts)"
              onClick={() => onDismiss(id)}
              style={{
                border: "none",
                background: "transparent",
                color: colors.text3,
                padding: "0 10px",
                cursor: "pointer",
              }}
            >
              ×
            </button>
          </li>
        );
      })}
    </ul>
  );
}

/** The dock bound to the store, for the shell's slot. */
export function ComposeDockSlot() {
  const drafts = useInboxStore((state) => state.minimizedDrafts);
  const accounts = useInboxStore((state) => state.accounts);
  return (
    <MinimizedComposeDock
      drafts={drafts}
      accounts={accounts.map((entry) => entry.account)}
      onRestore={(id) => useInboxStore.getState().restoreComposeDraft(id)}
      onDismiss={(id) => useInboxStore.getState().dismissMinimizedDraft(id)}
    />
  );
}
