import { useTheme } from "@corvanta/ui/theme";

import { useSearchStore } from "../../../stores/searchStore";
import { quotedQuery, searchCountText } from "./searchTexts";
import { SearchScopeToggle } from "./SearchScopeToggle";

/** The line over the results: how many, for what, in which scope, and a way out. */
export function SearchResultsBanner() {
  const theme = useTheme();
  const query = useSearchStore((state) => state.query);
  const isSearching = useSearchStore((state) => state.isSearching);
  const count = useSearchStore((state) => state.results?.length ?? null);
  const clearSearch = useSearchStore((state) => state.clearSearch);
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        flexWrap: "wrap",
        gap: `${theme.spacing[6]}px ${theme.spacing[8]}px`,
        padding: `${theme.spacing[10]}px ${theme.spacing[14]}px`,
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
        fontSize: theme.typography.sizes.body,
      }}
    >
      <div
        role="status"
        style={{
          flex: "1 1 120px",
          minWidth: 0,
          display: "flex",
          gap: theme.spacing[4],
          whiteSpace: "nowrap",
        }}
      >
        <span
          style={{ flexShrink: 0, fontWeight: theme.typography.weights.semibold, color: theme.colors.text }}
        >
          {searchCountText(isSearching, count)}
        </span>
        {query.trim() ? (
          <span
            style={{
              color: theme.colors.textMuted,
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
            }}
          >
            for {quotedQuery(query.trim())}
          </span>
        ) : null}
      </div>
      <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[8], marginLeft: "auto" }}>
        <SearchScopeToggle />
        <button
          type="button"
          onClick={clearSearch}
          style={{
            border: "none",
            background: "transparent",
            cursor: "pointer",
            color: theme.colors.accent,
            fontSize: theme.typography.sizes.body,
            fontWeight: theme.typography.weights.semibold,
          }}
        >
          Clear
        </button>
      </div>
    </div>
  );
}
