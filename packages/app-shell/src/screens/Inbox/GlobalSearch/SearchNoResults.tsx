import { useTheme } from "@corvanta/ui/theme";

import { useSearchStore } from "../../../stores/searchStore";
import { quotedQuery } from "./searchTexts";

/** The body of a search that settled with nothing. */
export function SearchNoResults() {
  const theme = useTheme();
  const query = useSearchStore((state) => state.query.trim());
  return (
    <div
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        gap: theme.spacing[8],
        padding: theme.spacing[24],
        textAlign: "center",
      }}
    >
      <div style={{ fontSize: theme.typography.sizes.listTitle, fontWeight: 600, color: theme.colors.text }}>
        No matches
      </div>
      <div
        style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body, wordBreak: "break-word" }}
      >
        Nothing in your local cache matches {quotedQuery(query)}.
      </div>
      <div style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta, maxWidth: 340 }}>
        Try a shorter term or a different operator. Older mail may not yet be indexed — the backfill runs
        while the app is idle.
      </div>
    </div>
  );
}
