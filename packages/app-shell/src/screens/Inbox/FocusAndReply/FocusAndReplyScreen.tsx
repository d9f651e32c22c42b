import { useState } from "react";

import type { EmailRow } from "@corvanta/core/models/emailRow";
import { FadeIn } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { useFlaggedThreadsAcrossAccounts } from "../../../hooks/useMailReads";
import { useInboxStore } from "../../../stores/inboxStore";
import { FullPaneHeader } from "../FlaggedDock/FullPaneHeader";
import { threadKey } from "../FlaggedDock/flaggedThreadModel";
import { FocusCardList } from "./FocusCardList";
import { computeRemainingThreads, isAllCaughtUp, sentEntryFor, type SentEntry } from "./focusAndReplyModel";
import { sendFocusReply } from "./focusReplySend";
import { SentBanner } from "./SentBanner";

export interface FocusAndReplyScreenProps {
  onClose(): void;
  onPromoteToFullCompose(row: EmailRow, typedText: string): void;
}

/** The Reply Later pile, one card and reply field per thread, with the replies sent meanwhile. */
export function FocusAndReplyScreen({ onClose, onPromoteToFullCompose }: FocusAndReplyScreenProps) {
  const theme = useTheme();
  const { rows } = useFlaggedThreadsAcrossAccounts("replyLater");
  const [sent, setSent] = useState<SentEntry[]>([]);
  // Typed text and send errors per thread, kept while a card is scrolled away.
  const [texts, setTexts] = useState<Record<string, string>>({});
  const [errors, setErrors] = useState<Record<string, string>>({});
  const remaining = computeRemainingThreads(rows, sent);
  const caughtUp = isAllCaughtUp(rows, sent);

  const setText = (key: string, text: string) => setTexts((all) => ({ ...all, [key]: text }));
  const send = async (row: EmailRow, text: string): Promise<boolean> => {
    const key = threadKey(row);
    const outcome = await sendFocusReply(row, text);
    if (!outcome.ok) {
      setErrors((all) => ({ ...all, [key]: outcome.error }));
      return false;
    }
    setErrors((all) => Object.fromEntries(Object.entries(all).filter(([other]) => other !== key)));
    setSent((all) => [sentEntryFor(row), ...all]);
    return true;
  };
  const undo = (entry: SentEntry) => {
    setSent((all) => all.filter((other) => other !== entry));
    void useInboxStore.getState().flagReplyLater([{ accountId: entry.accountId, threadId: entry.threadId }]);
  };

  return (
    <div
      data-testid="focus-and-reply-screen"
      style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", background: theme.colors.bg }}
    >
      <FocusCardList
        rows={remaining}
        texts={texts}
        errors={errors}
        onChangeText={setText}
        onSend={send}
        onPromote={onPromoteToFullCompose}
        top={
          <>
            <FullPaneHeader
              title="Focus & Reply"
              line="Reply to all the emails you’ve marked for Reply Later — without distraction."
              closeLabel="Close Focus & Reply"
              onClose={onClose}
            />
            {sent.length > 0 ? (
              <div
                style={{
                  display: "flex",
                  flexDirection: "column",
                  gap: theme.spacing[6],
                  marginBottom: theme.spacing[12],
                }}
              >
                {sent.map((entry) => (
                  <SentBanner key={threadKey(entry)} entry={entry} onUndo={() => undo(entry)} />
                ))}
              </div>
            ) : null}
            {caughtUp ? <AllCaughtUp onBack={onClose} /> : null}
          </>
        }
      />
    </div>
  );
}

function AllCaughtUp({ onBack }: { onBack(): void }) {
  const theme = useTheme();
  return (
    <FadeIn duration={320}>
      <div
        role="status"
        style={{
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          gap: theme.spacing[16],
          padding: theme.spacing[48],
        }}
      >
        <span aria-hidden style={{ fontSize: 40, color: theme.colors.success }}>
          ✓
        </span>
        <span
          style={{
            fontSize: theme.typography.sizes.title,
            fontWeight: theme.typography.weights.semibold,
            color: theme.colors.text,
          }}
        >
          All caught up.
        </span>
        <button
          type="button"
          onClick={onBack}
          style={{
            padding: `${theme.spacing[8]}px ${theme.spacing[16]}px`,
            borderRadius: theme.radius.md,
            border: "none",
            background: theme.colors.accent,
            color: theme.colors.onAccent,
            fontWeight: theme.typography.weights.semibold,
            cursor: "pointer",
          }}
        >
          Back to Inbox
        </button>
      </div>
    </FadeIn>
  );
}
