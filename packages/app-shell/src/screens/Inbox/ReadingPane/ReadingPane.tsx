import { useRef } from "react";

import { Pill } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { MessageBodyProvider } from "../../../components/messageBody";
import { useCommand, useShortcutScope } from "../../../shortcuts/useCommand";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../../../stores/inboxStore";
import { useAutoMarkRead } from "./autoMarkRead";
import { MessageCard } from "./MessageCard";
import { folderLabel, subjectLine } from "./messageFormat";
import { ReadingPaneEmpty } from "./ReadingPaneEmpty";
import { ReadingPaneToolbar } from "./ReadingPaneToolbar";
import {
  useMessageMailboxes,
  useSelectedEmailAccount,
  useSelectedEmailContent,
  useSelectedThread,
} from "../../../hooks/useSelectedThread";

const SCROLL_STEP_PX = 60;

/** Scrolls the pane by a step while it can scroll. */
function scrollBy(node: HTMLElement | null, delta: number): void {
  if (!node || node.scrollHeight <= node.clientHeight) return;
  node.scrollBy({ top: delta, behavior: "smooth" });
}

/** The selected message: its toolbar, subject, folder and body, marked read after the set delay. */
export function ReadingPane() {
  const theme = useTheme();
  const { colors, typography } = theme;
  const scroller = useRef<HTMLDivElement>(null);
  const selectedEmailId = useInboxStore((state) => state.selectedEmailId);
  const accountId = useSelectedEmailAccount();
  useSelectedEmailContent(accountId, selectedEmailId);
  const { selectedEmail, loading } = useSelectedThread(accountId);
  const mailboxes = useMessageMailboxes(selectedEmail?.accountId ?? null, selectedEmail?.id ?? null);
  const accountName = useInboxStore((state) =>
    selectedEmail ? (findEntry(state.accounts, selectedEmail.accountId)?.account.displayName ?? "") : "",
  );
  const seconds = useInboxStore((state) => state.autoMarkReadSeconds);
  const activePane = useInboxStore((state) => state.activePane);
  const setActivePane = useInboxStore((state) => state.setActivePane);

  // Counts down only for the message the user picked, and only while it is unread.
  const current = selectedEmail && selectedEmail.id === selectedEmailId ? selectedEmail : null;
  const markKey = current && !current.isRead ? `${current.accountId}|${current.id}` : null;
  useAutoMarkRead(markKey, seconds, () => {
    if (current) void useInboxStore.getState().markEmailRead(current.id, true, current.accountId);
  });

  useShortcutScope("pane.reading", activePane === "reading");
  useCommand("reading.scrollDown", () => scrollBy(scroller.current, SCROLL_STEP_PX));
  useCommand("reading.scrollUp", () => scrollBy(scroller.current, -SCROLL_STEP_PX));

  const enter = () => setActivePane("reading");
  if (!selectedEmail) {
    return (
      <div onMouseEnter={enter} style={{ display: "flex", flex: 1, minHeight: 0, background: colors.readBg }}>
        <ReadingPaneEmpty />
      </div>
    );
  }
  const inSpam = mailboxes.some((mailbox) => mailbox.role === "spam");
  return (
    <section
      aria-label="Reading pane"
      onMouseEnter={enter}
      onFocus={enter}
      style={{
        display: "flex",
        flexDirection: "column",
        flex: 1,
        minHeight: 0,
        minWidth: 0,
        background: colors.readBg,
      }}
    >
      <ReadingPaneToolbar email={selectedEmail} bodyLoading={loading} inSpam={inSpam} />
      <div
        ref={scroller}
        style={{
          flex: 1,
          overflowY: "auto",
          padding: "16px 20px",
          display: "flex",
          flexDirection: "column",
          gap: 14,
        }}
      >
        <div style={{ display: "flex", gap: 10, alignItems: "flex-start" }}>
          <h1
            style={{
              margin: 0,
              flex: 1,
              minWidth: 0,
              fontSize: typography.sizes.subject,
              lineHeight: 1.25,
              fontFamily: typography.families.serif,
              color: colors.text,
              display: "-webkit-box",
              WebkitLineClamp: 3,
              WebkitBoxOrient: "vertical",
              overflow: "hidden",
              overflowWrap: "anywhere",
            }}
          >
            {subjectLine(selectedEmail.subject)}
          </h1>
          <Pill style={{ flexShrink: 0 }}>{folderLabel(mailboxes[0]?.name ?? null, accountName)}</Pill>
        </div>
        <MessageBodyProvider>
          <MessageCard email={selectedEmail} loading={loading} />
        </MessageBodyProvider>
      </div>
    </section>
  );
}
