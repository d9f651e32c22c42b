import { useState } from "react";

import { providerCanPurge } from "@corvanta/core/mail/providers";
import { Pill } from "@corvanta/ui/components";

import { HeadersModal } from "../../../components/messageBody/HeadersModal";
import { emailRowToEmail } from "../../../hooks/mailRows";
import { useTheme } from "@corvanta/ui/theme";

import { MessageBodyProvider } from "../../../components/messageBody";
import { useCommand, useShortcutScope } from "../../../shortcuts/useCommand";
import { effectiveThreadingEnabled } from "../../../lib/threadGrouping";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../../../stores/inboxStore";
import { useAutoMarkRead } from "./autoMarkRead";
import { PaneScrollTracker } from "./autoScroll";
import { folderLabel, subjectLine } from "./messageFormat";
import { ReadingPaneEmpty } from "./ReadingPaneEmpty";
import { ReadingPaneToolbar } from "./ReadingPaneToolbar";
import { ThreadItem, type SenderMenuAction } from "./ThreadItem";
import { ThreadView } from "./ThreadView";
import { ViewSourceModal } from "./ViewSourceModal";
import { OverlayScrollbar } from "./OverlayScrollbar";
import { LabelChips } from "./LabelChips";
import { useThreadRows } from "../../../hooks/useThreadData";
import { getAdapter } from "../../../startup/adapterRegistry";
import {
  useMessageMailboxes,
  useSelectedEmailAccount,
  useSelectedEmailContent,
  useSelectedThread,
  type SelectedEmail,
} from "../../../hooks/useSelectedThread";

const SCROLL_STEP_PX = 60;
const NOTHING = () => undefined;

/** The thread the pane shows as a conversation: one is selected and its account threads its lists. */
function useThreadMode(accountId: string | null): string | null {
  return useInboxStore((state) => {
    if (!state.selectedThreadId || !accountId) return null;
    if (state.selectedThreadAccountId && state.selectedThreadAccountId !== accountId) return null;
    const account = findEntry(state.accounts, accountId)?.account;
    return effectiveThreadingEnabled(account, state.threadingEnabled) ? state.selectedThreadId : null;
  });
}

/** The selected message: its toolbar, subject, folder and body, marked read after the set delay. */
export function ReadingPane() {
  const theme = useTheme();
  const { colors, typography } = theme;
  const [scroll] = useState(() => new PaneScrollTracker());
  const [scrollNode, setScrollNode] = useState<HTMLDivElement | null>(null);
  const selectedEmailId = useInboxStore((state) => state.selectedEmailId);
  const accountId = useSelectedEmailAccount();
  useSelectedEmailContent(accountId, selectedEmailId);
  const { selectedEmail, loading } = useSelectedThread(accountId);
  const mailboxes = useMessageMailboxes(selectedEmail?.accountId ?? null, selectedEmail?.id ?? null);
  const accountName = useInboxStore((state) =>
    selectedEmail ? (findEntry(state.accounts, selectedEmail.accountId)?.account.displayName ?? "") : "",
  );
  const canPurge = useInboxStore((state) => {
    const provider = selectedEmail
      ? findEntry(state.accounts, selectedEmail.accountId)?.account.provider
      : undefined;
    return provider !== undefined && providerCanPurge(provider);
  });
  const accountEmail = useInboxStore((state) =>
    selectedEmail ? (findEntry(state.accounts, selectedEmail.accountId)?.account.email ?? null) : null,
  );
  const seconds = useInboxStore((state) => state.autoMarkReadSeconds);
  const activePane = useInboxStore((state) => state.activePane);
  const setActivePane = useInboxStore((state) => state.setActivePane);

  const threadId = useThreadMode(selectedEmail?.accountId ?? null);
  const { rows: threadRows } = useThreadRows(selectedEmail?.accountId ?? "", threadId ?? "");
  const [dialog, setDialog] = useState<{ action: SenderMenuAction; email: SelectedEmail } | null>(null);

  // Counts down only for the message the user picked, and only while it is unread;
  // in a conversation the thread view counts down for its open messages.
  const current = selectedEmail && selectedEmail.id === selectedEmailId ? selectedEmail : null;
  const markKey = current && !current.isRead && !threadId ? `${current.accountId}|${current.id}` : null;
  useAutoMarkRead(markKey, seconds, () => {
    if (current) void useInboxStore.getState().markEmailRead(current.id, true, current.accountId);
  });

  const openSource = () => {
    if (selectedEmail) setDialog({ action: "view-raw", email: selectedEmail });
  };
  useShortcutScope("pane.reading", activePane === "reading");
  useCommand("reading.scrollDown", () => scroll.scrollBy(SCROLL_STEP_PX));
  useCommand("reading.scrollUp", () => scroll.scrollBy(-SCROLL_STEP_PX));
  useCommand("mail.viewSource", openSource);

  const enter = () => setActivePane("reading");
  if (!selectedEmail) {
    return (
      <div onMouseEnter={enter} style={{ display: "flex", flex: 1, minHeight: 0, background: colors.readBg }}>
        <ReadingPaneEmpty />
      </div>
    );
  }
  const labelModel = !!getAdapter(selectedEmail.accountId)?.modifyMailboxMemberships;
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
      <ReadingPaneToolbar
        email={selectedEmail}
        bodyLoading={loading}
        inSpam={inSpam}
        mailboxIds={mailboxes.map((mailbox) => mailbox.id)}
        labelModel={labelModel}
        onViewSource={openSource}
      />
      <div style={{ position: "relative", flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
        <div
          ref={(node) => {
            scroll.attach(node);
            setScrollNode(node);
          }}
          onScroll={() => {
            scroll.noteScrollEvent();
          }}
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
          {labelModel && (
            <LabelChips
              accountId={selectedEmail.accountId}
              emailIds={
                threadId && threadRows.length > 0 ? threadRows.map((row) => row.id) : [selectedEmail.id]
              }
            />
          )}
          <MessageBodyProvider>
            {threadId ? (
              <ThreadView
                accountId={selectedEmail.accountId}
                threadId={threadId}
                initialFocusEmailId={selectedEmailId}
                selectedEmail={current}
                bodyLoading={loading}
                scroll={scroll}
                onSenderMenuAction={(action, email) => setDialog({ action, email })}
              />
            ) : (
              <ThreadItem
                email={selectedEmail}
                bodyLoading={loading}
                mode="expanded"
                onExpand={NOTHING}
                folderLabel={null}
                isFocused={false}
                onSenderMenuAction={(action, email) => setDialog({ action, email })}
                inTrash={mailboxes.some((mailbox) => mailbox.role === "trash")}
                canPurge={canPurge}
              />
            )}
          </MessageBodyProvider>
        </div>
        <OverlayScrollbar container={scrollNode} />
      </div>
      {dialog?.action === "view-raw" && (
        <ViewSourceModal
          accountId={dialog.email.accountId}
          emailId={dialog.email.id}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.action === "check-headers" && (
        <HeadersModal
          email={emailRowToEmail(dialog.email)}
          receivingAccount={accountEmail}
          onClose={() => setDialog(null)}
        />
      )}
    </section>
  );
}
