import { useEffect, useRef } from "react";

import { Icon, type IconName } from "@corvanta/ui/icons";
import { useTheme } from "@corvanta/ui/theme";

import { useQuickFilterStore, type QuickFilterKey, type QuickFilterScopeKey } from "./quickFilterStore";

const TOGGLES: readonly { key: QuickFilterKey; icon: IconName; label: string }[] = [
  { key: "unread", icon: "dot", label: "Unread" },
  { key: "starred", icon: "star", label: "Starred" },
  { key: "inContacts", icon: "contact", label: "In Contacts" },
  { key: "tags", icon: "tag", label: "Has Tag" },
  { key: "attachments", icon: "paperclip", label: "Has Attachment" },
];

const SCOPES: readonly { key: QuickFilterScopeKey; label: string }[] = [
  { key: "sender", label: "Sender" },
  { key: "recipients", label: "Recipients" },
  { key: "subject", label: "Subject" },
  { key: "body", label: "Body" },
];

/** Narrows the list on screen by flags and text; renders nothing while hidden. */
export function QuickFilterBar() {
  const theme = useTheme();
  const state = useQuickFilterStore();
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (state.visible) field.current?.focus();
  }, [state.visible]);
  if (!state.visible) return null;

  const chip = (label: string, active: boolean, onPress: () => void, icon?: IconName, text = label) => (
    <button
      key={label}
      type="button"
      aria-label={label}
      aria-pressed={active}
      onClick={onPress}
      style={{
        border: `1px solid ${active ? theme.colors.accent : theme.colors.border}`,
        background: active ? theme.colors.accent : "transparent",
        color: active ? theme.colors.onAccent : theme.colors.text,
        borderRadius: theme.radius.pill,
        padding: `2px ${theme.spacing[8]}px`,
        fontSize: theme.typography.sizes.caption,
        cursor: "pointer",
        whiteSpace: "nowrap",
        display: "inline-flex",
        alignItems: "center",
        gap: theme.spacing[4],
      }}
    >
      {icon ? <Icon name={icon} size={12} filled={active && icon !== "paperclip"} /> : null}
      {text}
    </button>
  );

  return (
    <div
      role="toolbar"
      aria-label="Quick filter"
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        event.preventDefault();
        event.stopPropagation();
        useQuickFilterStore.getState().escapeRelax();
      }}
      style={{
        display: "flex",
        flexWrap: "wrap",
        alignItems: "center",
        gap: theme.spacing[6],
        padding: `${theme.spacing[6]}px ${theme.spacing[12]}px`,
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
        background: theme.colors.panelAlt,
      }}
    >
      {chip(
        state.sticky ? "Unpin filters" : "Pin filters",
        state.sticky,
        () => state.setSticky(!state.sticky),
        "pin",
        "",
      )}
      {TOGGLES.map((toggle) =>
        chip(toggle.label, state.filters[toggle.key], () => state.toggleFilter(toggle.key), toggle.icon),
      )}
      <input
        ref={field}
        type="search"
        value={state.text}
        placeholder="Filter messages…"
        aria-label="Quick filter query"
        onChange={(event) => state.setText(event.target.value)}
        style={{
          flex: 1,
          minWidth: 120,
          border: `1px solid ${theme.colors.border}`,
          borderRadius: theme.radius.sm,
          background: theme.colors.bg,
          color: theme.colors.text,
          padding: `3px ${theme.spacing[8]}px`,
        }}
      />
      {SCOPES.map((scope) =>
        chip(scope.label, state.textScope[scope.key], () => state.toggleScope(scope.key)),
      )}
    </div>
  );
}
