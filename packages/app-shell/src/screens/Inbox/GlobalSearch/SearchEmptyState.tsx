import { useState, type CSSProperties } from "react";

import { cardShadow, useTheme } from "@corvanta/ui/theme";

import { useSearchStore } from "../../../stores/searchStore";
import { FILTER_CHIPS, OPERATOR_EXAMPLES, RECENT_SEARCHES_SHOWN } from "./searchTexts";
import { useSearchHistory } from "./useSearchHistory";

/** Keeps the search box focused while a choice in the panel is pressed. */
const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

/** The panel under the empty, focused search box: recent searches, filters and the operators. */
export function SearchEmptyState() {
  const theme = useTheme();
  const { history, replay } = useSearchHistory();
  const [operatorsOpen, setOperatorsOpen] = useState(false);
  const setQuery = useSearchStore((state) => state.setQuery);
  const recent = history.slice(0, RECENT_SEARCHES_SHOWN);

  const heading: CSSProperties = {
    fontSize: theme.typography.sizes.label,
    fontWeight: theme.typography.weights.bold,
    letterSpacing: 0.8,
    textTransform: "uppercase",
    color: theme.colors.textMuted,
    margin: `${theme.spacing[8]}px 0 ${theme.spacing[4]}px`,
  };
  const chip: CSSProperties = {
    border: `1px solid ${theme.colors.border}`,
    borderRadius: theme.radius.full,
    background: theme.colors.panelAlt,
    color: theme.colors.text,
    padding: `${theme.spacing[2]}px ${theme.spacing[10]}px`,
    fontSize: theme.typography.sizes.msgMeta,
    cursor: "pointer",
    maxWidth: "100%",
    overflow: "hidden",
    textOverflow: "ellipsis",
    whiteSpace: "nowrap",
  };

  return (
    <div
      role="dialog"
      aria-label="Search suggestions"
      onMouseDown={keepFocus}
      style={{
        position: "absolute",
        top: "calc(100% + 6px)",
        left: 0,
        width: 320,
        zIndex: 40,
        boxSizing: "border-box",
        padding: `${theme.spacing[4]}px ${theme.spacing[12]}px ${theme.spacing[12]}px`,
        borderRadius: theme.radius.md,
        border: `1px solid ${theme.colors.border}`,
        background: theme.colors.panel,
        color: theme.colors.text,
        ...cardShadow("medium"),
      }}
    >
      {recent.length > 0 ? (
        <>
          <div style={heading}>Recent searches</div>
          <div style={{ display: "flex", flexWrap: "wrap", gap: theme.spacing[6] }}>
            {recent.map((query) => (
              <button key={query} type="button" style={chip} onClick={() => replay(query)}>
                {query}
              </button>
            ))}
          </div>
        </>
      ) : null}
      <div style={heading}>Filters</div>
      <div style={{ display: "flex", flexWrap: "wrap", gap: theme.spacing[6] }}>
        {FILTER_CHIPS.map((filter) => (
          <button
            key={filter.query}
            type="button"
            aria-label={`${filter.label} (${filter.query})`}
            style={chip}
            onClick={() => setQuery(filter.query)}
          >
            {filter.label}
          </button>
        ))}
      </div>
      <button
        type="button"
        aria-expanded={operatorsOpen}
        onClick={() => setOperatorsOpen((open) => !open)}
        style={{
          ...heading,
          border: "none",
          background: "transparent",
          padding: 0,
          cursor: "pointer",
          marginTop: theme.spacing[12],
        }}
      >
        {operatorsOpen ? "\u25be Operators" : "\u25b8 Operators"}
      </button>
      {operatorsOpen ? (
        <dl
          style={{
            margin: 0,
            display: "grid",
            gridTemplateColumns: "auto 1fr",
            gap: `${theme.spacing[4]}px ${theme.spacing[12]}px`,
            fontSize: theme.typography.sizes.msgMeta,
          }}
        >
          {OPERATOR_EXAMPLES.map(({ example, description }) => (
            <div key={example} style={{ display: "contents" }}>
              <dt style={{ fontFamily: "monospace", color: theme.colors.text }}>{example}</dt>
              <dd style={{ margin: 0, color: theme.colors.textMuted }}>{description}</dd>
            </div>
          ))}
        </dl>
      ) : null}
    </div>
  );
}
