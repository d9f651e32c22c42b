import { useEffect, useMemo, useRef, useState } from "react";

import { cardShadow, useTheme } from "@corvanta/ui/theme";

import { scrimBlack } from "../../components/surfaces";
import { useAccountIds } from "../../hooks/useAccountIds";
import { useMailboxMap } from "../../hooks/useMailboxMap";
import { useShortcut, useShortcutScope } from "../../shortcuts/useCommand";
import { useInboxStore } from "../../stores/inboxStore";
import { buildPaletteEntries } from "./paletteEntries";
import { filterPaletteEntries, wrapHighlight, type PaletteEntry } from "./paletteFilter";

export const PALETTE_FOCUS_DELAY_MS = 30;

export interface CommandPaletteProps {
  visible: boolean;
  onDismiss: () => void;
}

function usePaletteEntries(): PaletteEntry[] {
  const accounts = useInboxStore((state) => state.accounts);
  const preset = useInboxStore((state) => state.shortcutPreset);
  const overrides = useInboxStore((state) => state.shortcutOverrides);
  const accountIds = useAccountIds();
  const { map } = useMailboxMap(accountIds);
  return useMemo(
    () =>
      buildPaletteEntries({
        accounts,
        mailboxesByAccount: map,
        preset,
        overrides,
        focus: (mailboxId, accountId) => useInboxStore.getState().setFocusedMailboxId(mailboxId, accountId),
        compose: () => useInboxStore.getState().openCompose(),
      }),
    [accounts, map, preset, overrides],
  );
}

function PaletteRow({
  entry,
  highlighted,
  onHover,
  onFire,
}: {
  entry: PaletteEntry;
  highlighted: boolean;
  onHover(): void;
  onFire(): void;
}) {
  const theme = useTheme();
  const row = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (highlighted) row.current?.scrollIntoView?.({ block: "nearest" });
  }, [highlighted]);
  return (
    <div
      ref={row}
      role="option"
      aria-selected={highlighted}
      aria-label={entry.label}
      onMouseEnter={onHover}
      onClick={onFire}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[12],
        padding: `${theme.spacing[8]}px ${theme.spacing[12]}px`,
        borderRadius: theme.radius.md,
        background: highlighted ? theme.colors.selected : "transparent",
        cursor: "pointer",
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: theme.typography.sizes.body, color: theme.colors.text }}>{entry.label}</div>
        {entry.hint ? (
          <div
            style={{
              fontSize: theme.typography.sizes.caption,
              color: theme.colors.text3,
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
            }}
          >
            {entry.hint}
          </div>
        ) : null}
      </div>
      {entry.keystroke ? (
        <kbd
          style={{
            fontFamily: "inherit",
            fontSize: theme.typography.sizes.caption,
            color: theme.colors.text2,
          }}
        >
          {entry.keystroke}
        </kbd>
      ) : null}
      <span
        style={{
          fontSize: theme.typography.sizes.label,
          color: theme.colors.text4,
          minWidth: 56,
          textAlign: "right",
        }}
      >
        {entry.category}
      </span>
    </div>
  );
}

/**
 * The keyboard-first overlay over every command, account and folder. Each
 * opening mounts it afresh, so it starts with an empty query.
 */
export function CommandPalette({ visible, onDismiss }: CommandPaletteProps) {
  return visible ? <OpenPalette onDismiss={onDismiss} /> : null;
}

function OpenPalette({ onDismiss }: { onDismiss: () => void }) {
  const theme = useTheme();
  const entries = usePaletteEntries();
  const [query, setQuery] = useState("");
  const [storedHighlight, setHighlight] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const shown = useMemo(() => filterPaletteEntries(entries, query), [entries, query]);
  // A list that shrank below the highlight starts again at the top.
  const highlight = storedHighlight < shown.length ? storedHighlight : 0;

  useShortcutScope("command-palette");
  useShortcutScope("modal");
  useShortcut("escape", onDismiss, { scope: "command-palette", allowInInputs: true });

  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), PALETTE_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const fire = (index: number) => {
    const entry = shown[index];
    if (!entry) return;
    onDismiss();
    // After the palette has closed and released its scopes, so a dispatched command is not suspended.
    setTimeout(entry.invoke, 0);
  };

  return (
    <div style={{ position: "fixed", inset: 0, zIndex: 1200, display: "flex", justifyContent: "center" }}>
      <div
        aria-hidden
        onClick={onDismiss}
        style={{ position: "absolute", inset: 0, background: scrimBlack(0.38) }}
      />
      <div
        role="dialog"
        aria-modal
        aria-label="Command palette"
        style={{
          position: "relative",
          marginTop: 110,
          width: 540,
          maxWidth: "calc(100% - 32px)",
          maxHeight: "70%",
          display: "flex",
          flexDirection: "column",
          background: theme.colors.readBg,
          border: `1px solid ${theme.colors.border}`,
          borderRadius: theme.radius.lg,
          overflow: "hidden",
          ...cardShadow("high"),
        }}
      >
        <form
          onSubmit={(event) => {
            event.preventDefault();
            fire(highlight);
          }}
        >
          <input
            ref={field}
            value={query}
            role="combobox"
            aria-expanded
            aria-controls="command-palette-list"
            aria-label="Command palette search"
            placeholder="Type a command, account, or folder…"
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
            }}
            onKeyDown={(event) => {
              if (event.key === "ArrowDown" || event.key === "ArrowUp") {
                event.preventDefault();
                setHighlight((current) =>
                  wrapHighlight(current, shown.length, event.key === "ArrowDown" ? 1 : -1),
                );
              }
            }}
            style={{
              width: "100%",
              boxSizing: "border-box",
              padding: `${theme.spacing[14]}px ${theme.spacing[16]}px`,
              border: "none",
              borderBottom: `1px solid ${theme.colors.borderSoft}`,
              background: "transparent",
              color: theme.colors.text,
              fontSize: theme.typography.sizes.listTitle,
              outline: "none",
            }}
          />
        </form>
        <div
          id="command-palette-list"
          role="listbox"
          aria-label="Results"
          style={{ overflowY: "auto", padding: theme.spacing[6] }}
        >
          {shown.length === 0 ? (
            <div
              style={{
                padding: theme.spacing[16],
                color: theme.colors.text3,
                fontSize: theme.typography.sizes.body,
              }}
            >
              No matches.
            </div>
          ) : (
            shown.map((entry, index) => (
              <PaletteRow
                key={entry.key}
                entry={entry}
                highlighted={index === highlight}
                onHover={() => setHighlight(index)}
                onFire={() => fire(index)}
              />
            ))
          )}
        </div>
      </div>
    </div>
  );
}

/** The palette in the inbox shell's slot, which names its close callback `onClose`. */
export function CommandPaletteSlot({ visible, onClose }: { visible: boolean; onClose: () => void }) {
  return <CommandPalette visible={visible} onDismiss={onClose} />;
}
