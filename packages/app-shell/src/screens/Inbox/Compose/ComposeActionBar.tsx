import { useCallback, useEffect, useRef, useState } from "react";

import { isSecureSendPasswordAcceptable } from "@corvanta/core/features/secureSend/passwordStrength";

import { useInboxStore } from "../../../stores/inboxStore";
import type { ComposeStyles } from "./composeStyles";
import { scheduledLabel, sendLaterPresets } from "./sendLater";

/** "Draft saved 14:05": the time of the last successful save in this session. */
const savedLabel = (savedAt: Date) =>
  `Draft saved ${savedAt.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" })}`;

const MENU_WIDTH = 264;

interface ComposeActionBarProps {
  styles: ComposeStyles;
  onDiscard: () => void;
  onMinimize: () => void;
  onSave: () => void;
  onSend: () => void;
}

function SendLaterMenu({ styles, onClose }: { styles: ComposeStyles; onClose: () => void }) {
  const scheduled = useInboxStore((state) => state.compose?.draft.scheduledSendAt ?? null);
  const menu = useRef<HTMLDivElement>(null);
  const now = new Date();
  const choose = (at: Date | null) => {
    useInboxStore.getState().setComposeScheduledSendAt(at);
    onClose();
  };
  useEffect(() => {
    menu.current?.querySelector<HTMLButtonElement>("button")?.focus();
    const onPointer = (event: PointerEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener("pointerdown", onPointer, true);
    return () => document.removeEventListener("pointerdown", onPointer, true);
  }, [onClose]);
  const item = { ...styles.quietButton, display: "flex", justifyContent: "space-between", width: "100%" };
  return (
    <div
      ref={menu}
      role="menu"
      aria-label="Send later"
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }
      }}
      style={{ ...styles.card, top: "100%", right: 0, width: MENU_WIDTH, maxWidth: "calc(100vw - 16px)" }}
    >
      {scheduled && (
        <button type="button" role="menuitem" style={item} onClick={() => choose(null)}>
          Cancel scheduled send
        </button>
      )}
      {sendLaterPresets(now).map((preset) => (
        <button
          key={preset.label}
          type="button"
          role="menuitem"
          style={item}
          onClick={() => choose(preset.at)}
        >
          <span>{preset.label}</span>
          <span style={{ opacity: 0.7 }}>{scheduledLabel(preset.at, now)}</span>
        </button>
      ))}
    </div>
  );
}

/** Discard, minimise, the save state, save, send later and send, left to right. */
export function ComposeActionBar({ styles, onDiscard, onMinimize, onSave, onSend }: ComposeActionBarProps) {
  const sending = useInboxStore((state) => state.compose?.sending ?? false);
  const savedAt = useInboxStore((state) => state.compose?.savedAt ?? null);
  const scheduled = useInboxStore((state) => state.compose?.draft.scheduledSendAt ?? null);
  // A Secure Send password that would be refused keeps Send off until it is strong enough or Secure Send is off.
  const securePassword = useInboxStore((state) => state.compose?.draft.secureSendPassword ?? null);
  const secureBlocked = securePassword !== null && !isSecureSendPasswordAcceptable(securePassword);
  const [menuOpen, setMenuOpen] = useState(false);
  const closeMenu = useCallback(() => setMenuOpen(false), []);
  const status = sending ? "Sending…" : savedAt ? savedLabel(savedAt) : "";
  const sendText = sending
    ? "Sending…"
    : scheduled
      ? `Schedule for ${scheduledLabel(scheduled, new Date())}`
      : "Send";
  return (
    <div style={styles.row}>
      <button type="button" style={styles.button} onClick={onDiscard}>
        Discard
      </button>
      <button
        type="button"
        aria-label="Minimize draft"
        title="Minimize"
        style={styles.button}
        onClick={onMinimize}
      >
        –
      </button>
      <span
        aria-live="polite"
        style={{ opacity: 0.7, whiteSpace: "nowrap", overflow: "hidden", textOverflow: "ellipsis" }}
      >
        {status}
      </span>
      <span style={{ flex: 1 }} />
      <button type="button" disabled={sending} style={styles.button} onClick={onSave}>
        Save draft
      </button>
      <div style={{ position: "relative" }}>
        <button
          type="button"
          aria-label="Send later"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          style={styles.button}
          onClick={() => setMenuOpen((open) => !open)}
        >
          ◷
        </button>
        {menuOpen && <SendLaterMenu styles={styles} onClose={closeMenu} />}
      </div>
      <button
        type="button"
        disabled={sending || secureBlocked}
        style={secureBlocked ? { ...styles.send, opacity: 0.5, cursor: "not-allowed" } : styles.send}
        onClick={onSend}
      >
        {sendText}
      </button>
    </div>
  );
}
