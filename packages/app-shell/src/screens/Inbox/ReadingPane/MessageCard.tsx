import { useState, type ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { MessageBody } from "../../../components/messageBody";
import { messageTime, recipientsLine, senderName } from "./messageFormat";
import type { SelectedEmail } from "../../../hooks/useSelectedThread";

export interface MessageCardProps {
  email: SelectedEmail;
  loading: boolean;
  /** Drawn in place of the letter avatar (the thread card's avatar with its save control). */
  avatar?: ReactNode;
  /** Drawn at the end of the header: the folder pill and the card's actions. */
  headerActions?: ReactNode;
  /** Pressing the header collapses a thread card; absent, the header is not pressable. */
  onHeaderPress?: () => void;
  /** Drawn under the body: attachments and the reply footer. */
  children?: ReactNode;
}

/** One expanded message: its sender, time, recipients and body. */
export function MessageCard({
  email,
  loading,
  avatar,
  headerActions,
  onHeaderPress,
  children,
}: MessageCardProps) {
  const theme = useTheme();
  const { colors, typography } = theme;
  const timeFormat = useInboxStore((state) => state.timeFormat);
  const [allRecipients, setAllRecipients] = useState(false);
  const name = senderName(email.from);
  const hasName = !!email.from.displayName?.trim();
  return (
    <article
      aria-label={`Message from ${name}`}
      style={{ display: "flex", flexDirection: "column", gap: 12 }}
    >
      <header
        onClick={onHeaderPress}
        style={{
          display: "flex",
          gap: 10,
          alignItems: "flex-start",
          cursor: onHeaderPress ? "pointer" : undefined,
        }}
      >
        {avatar ?? (
          <div
            aria-hidden="true"
            style={{
              width: 36,
              height: 36,
              borderRadius: 18,
              background: colors.accentSoft,
              color: colors.accentDeep,
              display: "flex",
              alignItems: "center",
              justifyContent: "center",
              fontWeight: 600,
              flexShrink: 0,
            }}
          >
            {name.slice(0, 1).toUpperCase()}
          </div>
        )}
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ display: "flex", gap: 8, alignItems: "baseline", flexWrap: "wrap" }}>
            <span style={{ fontSize: typography.sizes.msgSender, fontWeight: 600, color: colors.text }}>
              {name}
            </span>
            {hasName && (
              <span style={{ fontSize: typography.sizes.msgMeta, color: colors.text3 }}>
                &lt;{email.from.address}&gt;
              </span>
            )}
            <span style={{ marginLeft: "auto", fontSize: typography.sizes.msgMeta, color: colors.text3 }}>
              {messageTime(email.sentAt || email.receivedAt, timeFormat)}
            </span>
          </div>
          <button
            type="button"
            onClick={(event) => {
              event.stopPropagation();
              setAllRecipients((open) => !open);
            }}
            aria-label={allRecipients ? "Hide full recipient list" : "Show full recipient list"}
            aria-expanded={allRecipients}
            style={{
              background: "none",
              border: "none",
              padding: 0,
              cursor: "pointer",
              textAlign: "left",
              fontSize: typography.sizes.msgMeta,
              color: colors.text2,
            }}
          >
            {allRecipients ? (
              <>
                <div>{recipientsLine(email.to)}</div>
                {email.cc.length > 0 && <div>{`cc ${email.cc.map(senderName).join(", ")}`}</div>}
              </>
            ) : (
              recipientsLine(email.to)
            )}
          </button>
        </div>
        {headerActions && (
          // The actions are their own controls: pressing them never collapses the card.
          <div
            onClick={(event) => event.stopPropagation()}
            style={{ display: "flex", gap: 6, alignItems: "center", flexShrink: 0 }}
          >
            {headerActions}
          </div>
        )}
      </header>
      {email.body ? (
        <MessageBody email={email} loading={loading} />
      ) : (
        <div
          role="status"
          aria-busy={loading}
          style={{ fontSize: typography.sizes.body, color: colors.text3 }}
        >
          Loading message…
        </div>
      )}
      {children}
    </article>
  );
}
