import { useLayoutEffect, useRef, useState, type CSSProperties } from "react";

import { parseUnsubscribeHeaders } from "@corvanta/core/mail/unsubscribe";

import { LetterpressWell } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { openReplyCompose } from "../../../lib/reply/openReply";
import { useCommandChord } from "../../../shortcuts/useCommand";
import { anchorOf, type AnchorBox } from "./AnchoredPopover";
import { ToolbarPopover, type ToolbarPopoverKind } from "./ToolbarPopover";
import {
  archive,
  spam,
  toggleRead,
  toggleStar,
  toggleThreadFlag,
  trash,
  type ToolbarEmail,
} from "./toolbarActions";
import { ToolbarCaption } from "./ToolbarCaption";
import { groupsInFirstRow, TOOLBAR_GROUP_GAP } from "./toolbarLayout";
import { unsubscribe } from "./unsubscribeAction";

export interface ReadingPaneToolbarProps {
  email: ToolbarEmail & { isDraft: boolean; headers: Record<string, string> };
  bodyLoading: boolean;
  inSpam: boolean;
  /** The mailboxes holding the shown message. */
  mailboxIds: readonly string[];
  /** Whether the account edits labels (its adapter has the label model). */
  labelModel: boolean;
  onViewSource?: () => void;
}

interface WellSpec {
  caption: string;
  label: string;
  glyph: string;
  command?: string;
  /** Receives the well's box, for the popovers that open under it. */
  onPress?: (anchor: AnchorBox) => void;
  active?: boolean;
}

function ToolbarWell({ spec }: { spec: WellSpec }) {
  const theme = useTheme();
  const box = useRef<HTMLDivElement>(null);
  const chord = useCommandChord(spec.command ?? "");
  const hint = spec.command ? chord : null;
  const caption: CSSProperties = {
    fontSize: theme.typography.sizes.label,
    color: spec.onPress ? theme.colors.text3 : theme.colors.textMuted,
    // Two short lines at most, so long captions never run into the next well.
    width: 44,
    textAlign: "center",
    lineHeight: 1.1,
  };
  return (
    <div
      ref={box}
      style={{ display: "flex", flexDirection: "column", alignItems: "center", width: 38, gap: 2 }}
    >
      <LetterpressWell
        size={38}
        caption={hint ? `${spec.caption} (${hint})` : spec.caption}
        aria-label={spec.label}
        disabled={!spec.onPress}
        activeStamp={spec.active ? theme.colors.accent : null}
        {...(spec.onPress
          ? {
              onPress: () => {
                if (box.current) spec.onPress?.(anchorOf(box.current));
              },
            }
          : {})}
      >
        <span aria-hidden="true">{spec.glyph}</span>
      </LetterpressWell>
      <ToolbarCaption text={spec.caption} style={caption} />
    </div>
  );
}

function groupsFor(
  { email, inSpam, labelModel, onViewSource }: ReadingPaneToolbarProps,
  open: (kind: ToolbarPopoverKind, anchor: AnchorBox) => void,
): WellSpec[][] {
  const triage: WellSpec[] = [
    {
      caption: "Archive",
      label: "Archive",
      glyph: "⊟",
      command: "mail.archive",
      onPress: () => archive(email),
    },
    {
      caption: "Delete",
      label: "Delete",
      glyph: "✕",
      command: "mail.trash",
      onPress: () => trash(email, email.isDraft),
    },
    inSpam
      ? { caption: "Not spam", label: "Mark as not spam", glyph: "✓", onPress: () => spam(email, true) }
      : { caption: "Spam", label: "Mark as spam", glyph: "⚠", onPress: () => spam(email, false) },
    email.isStarred
      ? {
          caption: "Starred",
          label: "Unstar",
          glyph: "★",
          command: "mail.toggleStar",
          active: true,
          onPress: () => toggleStar(email),
        }
      : {
          caption: "Star",
          label: "Star",
          glyph: "☆",
          command: "mail.toggleStar",
          onPress: () => toggleStar(email),
        },
    email.isRead
      ? {
          caption: "Mark unread",
          label: "Mark as unread",
          glyph: "●",
          command: "mail.toggleRead",
          onPress: () => toggleRead(email),
        }
      : {
          caption: "Unread",
          label: "Mark as read",
          glyph: "○",
          command: "mail.toggleRead",
          active: true,
          onPress: () => toggleRead(email),
        },
  ];
  const answer = (mode: "reply" | "replyAll" | "forward") => () =>
    void openReplyCompose(email.id, email.accountId, mode);
  const reply: WellSpec[] = [
    { caption: "Reply", label: "Reply", glyph: "↩", command: "mail.reply", onPress: answer("reply") },
    {
      caption: "Reply all",
      label: "Reply all",
      glyph: "⇇",
      command: "mail.replyAll",
      onPress: answer("replyAll"),
    },
    { caption: "Forward", label: "Forward", glyph: "↪", command: "mail.forward", onPress: answer("forward") },
    email.replyLater
      ? {
          caption: "Replying later",
          label: "Clear Reply Later",
          glyph: "◷",
          command: "mail.toggleReplyLater",
          active: true,
          onPress: () => toggleThreadFlag(email, "replyLater"),
        }
      : {
          caption: "Reply later",
          label: "Mark Reply Later",
          glyph: "◷",
          command: "mail.toggleReplyLater",
          onPress: () => toggleThreadFlag(email, "replyLater"),
        },
    email.pinned
      ? {
          caption: "Pinned",
          label: "Unpin thread",
          glyph: "⚑",
          command: "mail.togglePinned",
          active: true,
          onPress: () => toggleThreadFlag(email, "pinned"),
        }
      : {
          caption: "Pin",
          label: "Pin thread",
          glyph: "⚑",
          command: "mail.togglePinned",
          onPress: () => toggleThreadFlag(email, "pinned"),
        },
  ];
  const unsubscribeIntent = parseUnsubscribeHeaders(email.headers);
  const organize: WellSpec[] = [
    { caption: "Snooze", label: "Snooze", glyph: "☾", onPress: (anchor) => open("snooze", anchor) },
    {
      caption: "Source",
      label: "Source",
      glyph: "</>",
      command: "mail.viewSource",
      ...(onViewSource ? { onPress: onViewSource } : {}),
    },
    { caption: "Move", label: "Move", glyph: "⇥", onPress: (anchor) => open("move", anchor) },
    ...(labelModel
      ? [
          {
            caption: "Labels",
            label: "Edit labels",
            glyph: "⌗",
            onPress: (anchor: AnchorBox) => open("labels", anchor),
          },
        ]
      : []),
    ...(unsubscribeIntent
      ? [
          {
            caption: "Unsubscribe",
            label: "Unsubscribe from this list",
            glyph: "⊘",
            onPress: () => void unsubscribe(unsubscribeIntent),
          },
        ]
      : []),
    { caption: "Actions", label: "More actions", glyph: "⋯", onPress: (anchor) => open("overflow", anchor) },
  ];
  return [triage, reply, organize];
}

function useMeasuredWidth() {
  const node = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const element = node.current;
    if (!element) return undefined;
    const measure = () => setWidth(element.getBoundingClientRect().width);
    measure();
    if (typeof ResizeObserver === "undefined") return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { node, width };
}

/** The triage and reply actions over the shown message; groups that do not fit wrap behind a chevron. */
export function ReadingPaneToolbar(props: ReadingPaneToolbarProps) {
  const theme = useTheme();
  const [popover, setPopover] = useState<{ kind: ToolbarPopoverKind; anchor: AnchorBox } | null>(null);
  const groups = groupsFor(props, (kind, anchor) => setPopover({ kind, anchor }));
  const { node, width } = useMeasuredWidth();
  const [expanded, setExpanded] = useState(false);
  const kept =
    width === null
      ? groups.length
      : groupsInFirstRow(
          groups.map((group) => group.length),
          width,
        );
  const wraps = kept < groups.length;
  const row = (items: WellSpec[][]) =>
    items.map((group) => (
      <div key={group[0]?.caption} role="group" style={{ display: "flex", gap: 6 }}>
        {group.map((spec) => (
          <ToolbarWell key={spec.label} spec={spec} />
        ))}
      </div>
    ));
  const rowStyle: CSSProperties = { display: "flex", gap: TOOLBAR_GROUP_GAP, alignItems: "flex-start" };
  return (
    <div
      ref={node}
      role="toolbar"
      aria-label="Message actions"
      style={{
        padding: 8,
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
        display: "flex",
        flexDirection: "column",
        gap: 8,
      }}
    >
      <div style={rowStyle}>
        {row(groups.slice(0, kept))}
        {wraps && (
          <ToolbarWell
            spec={{
              caption: expanded ? "Fewer actions" : "More actions",
              label: expanded ? "Hide extra actions" : "Show more actions",
              glyph: expanded ? "▴" : "▾",
              onPress: () => setExpanded((open) => !open),
            }}
          />
        )}
      </div>
      {wraps && expanded && <div style={rowStyle}>{row(groups.slice(kept))}</div>}
      {popover && (
        <ToolbarPopover
          kind={popover.kind}
          anchor={popover.anchor}
          email={props.email}
          mailboxIds={props.mailboxIds}
          onViewSource={props.onViewSource}
          onClose={() => setPopover(null)}
        />
      )}
    </div>
  );
}
