import { useRef, useState } from "react";

import { noFocusRingStyle, useTheme } from "@corvanta/ui/theme";

import { NOT_A_DRAG_REGION } from "../../../lib/dragRegion";
import { useCommand, useCommandChord, useShortcutScope } from "../../../shortcuts";
import { useInboxStore } from "../../../stores/inboxStore";
import { useSearchStore, type SearchScope } from "../../../stores/searchStore";
import { SearchEmptyState } from "./SearchEmptyState";
import { useSearchQuery } from "./useSearchQuery";

const search = () => useSearchStore.getState();

/** The scope a fresh search starts in: the focused mailbox's account, else every account. */
export function scopeOnFocus(focusedAccountId: string | null): SearchScope {
  return focusedAccountId ? { accountId: focusedAccountId } : "all";
}

export const searchPlaceholder = (scope: SearchScope) =>
  scope === "all" ? "Search all mail" : "Search this account";

function SearchGlyph({ color }: { color: string }) {
  return (
    <svg width="14" height="14" viewBox="0 0 16 16" aria-hidden fill="none" stroke={color} strokeWidth="1.6">
      <circle cx="7" cy="7" r="4.75" />
      <path d="M10.5 10.5 14 14" strokeLinecap="round" />
    </svg>
  );
}

/** The top bar's search field; it runs the search as one types. Mounted once. */
export function GlobalSearchPill() {
  const theme = useTheme();
  useSearchQuery();
  const input = useRef<HTMLInputElement>(null);
  const [focused, setFocused] = useState(false);
  const query = useSearchStore((state) => state.query);
  const scope = useSearchStore((state) => state.scope);
  const chord = useCommandChord("search.focus");

  useShortcutScope("search", focused || query !== "");
  useCommand("search.focus", () => input.current?.focus());
  useCommand(
    "search.clear",
    () => {
      if (search().query !== "") search().clearSearch();
      input.current?.blur();
    },
    { allowInInputs: true },
  );
  useCommand("search.toggleScope", () => {
    const owner = useInboxStore.getState().focusedAccountIdOfMailbox;
    search().setScope(search().scope === "all" && owner ? { accountId: owner } : "all");
  });

  const onFocus = () => {
    setFocused(true);
    if (search().query === "")
      search().setScope(scopeOnFocus(useInboxStore.getState().focusedAccountIdOfMailbox));
  };

  return (
    <div style={{ position: "relative", width: "100%" }} {...NOT_A_DRAG_REGION}>
      <div
        style={{
          boxSizing: "border-box",
          height: 32,
          display: "flex",
          alignItems: "center",
          gap: theme.spacing[6],
          padding: `0 ${theme.spacing[6]}px 0 ${theme.spacing[10]}px`,
          borderRadius: theme.radius.md,
          border: `1px solid ${focused ? theme.colors.accent : theme.colors.border}`,
          background: focused ? theme.colors.panel : theme.colors.panelAlt,
        }}
        onMouseDown={(event) => {
          if (event.target !== input.current) {
            event.preventDefault();
            input.current?.focus();
          }
        }}
      >
        <SearchGlyph color={theme.colors.textMuted} />
        <input
          ref={input}
          type="text"
          role="searchbox"
          aria-label="Search mail"
          placeholder={searchPlaceholder(scope)}
          value={query}
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => search().setQuery(event.target.value)}
          onFocus={onFocus}
          onBlur={() => setFocused(false)}
          style={{
            ...noFocusRingStyle,
            flex: 1,
            minWidth: 0,
            border: "none",
            background: "transparent",
            color: theme.colors.text,
            fontSize: theme.typography.sizes.body,
            fontFamily: "inherit",
            padding: 0,
            appearance: "none",
          }}
        />
        {query !== "" ? (
          <button
            type="button"
            aria-label="Clear search"
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => {
              search().clearSearch();
              input.current?.focus();
            }}
            style={{
              width: 18,
              height: 18,
              flexShrink: 0,
              borderRadius: theme.radius.full,
              border: "none",
              background: theme.colors.hover,
              color: theme.colors.text2,
              cursor: "pointer",
              fontSize: 12,
              lineHeight: "18px",
              padding: 0,
            }}
          >
            ×
          </button>
        ) : chord ? (
          <kbd
            aria-label={`Shortcut ${chord}`}
            style={{
              flexShrink: 0,
              fontFamily: "inherit",
              fontSize: theme.typography.sizes.label,
              color: theme.colors.textMuted,
              border: `1px solid ${theme.colors.border}`,
              borderRadius: theme.radius.sm,
              padding: `1px ${theme.spacing[4]}px`,
            }}
          >
            {chord}
          </kbd>
        ) : null}
      </div>
      {focused && query === "" ? <SearchEmptyState /> : null}
    </div>
  );
}
