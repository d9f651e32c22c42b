import { useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { MessageBody } from "../../../components/messageBody";
import { messageTime, recipientsLine, senderName } from "./messageFormat";
import type { SelectedEmail } from "../../../hooks/useSelectedThread";

/** One expanded message: its sender, time, recipients and body. */
export function MessageCard({ email, loading }: { email: SelectedEmail; loading: boolean }) {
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
      <header style={{ display: "flex", gap: 10, alignItems: "flex-start" }}>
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
            onClick={() => setAllRecipients((open) => !open)}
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
    </article>
  );
}
