import { useTheme } from "@corvanta/ui/theme";

import { useThreadLabels } from "../../../hooks/useThreadLabels";

/** One chip per label the messages carry, showing its full path. */
export function LabelChips({
  accountId,
  emailIds,
  onPress,
}: {
  accountId: string;
  emailIds: readonly string[];
  onPress?: (mailboxId: string) => void;
}) {
  const theme = useTheme();
  const { labels, pathById } = useThreadLabels(accountId, emailIds);
  if (labels.length === 0) return null;
  return (
    <ul
      aria-label="Labels"
      style={{ listStyle: "none", margin: 0, padding: 0, display: "flex", flexWrap: "wrap", gap: 6 }}
    >
      {labels.map((label) => {
        const path = pathById.get(label.id) ?? label.name;
        return (
          <li key={label.id}>
            <button
              type="button"
              aria-label={`Label: ${path}`}
              disabled={!onPress}
              onClick={() => onPress?.(label.id)}
              style={{
                maxWidth: 220,
                overflow: "hidden",
                textOverflow: "ellipsis",
                whiteSpace: "nowrap",
                padding: "2px 10px",
                borderRadius: theme.radius.pill,
                border: `1px solid ${theme.colors.borderSoft}`,
                background: theme.colors.accentSoft,
                color: theme.colors.accentDeep,
                fontSize: theme.typography.sizes.caption,
                cursor: onPress ? "pointer" : "default",
              }}
            >
              {path}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
