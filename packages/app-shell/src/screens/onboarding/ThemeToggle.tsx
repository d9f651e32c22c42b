import { useTheme } from "@corvanta/ui/theme";

import { nextThemeChoice, pickThemeChoice, THEME_CHOICES } from "../../lib/themeChoices";
import { applyThemeChoiceToStore } from "../../lib/useThemeChoice";
import { useInboxStore } from "../../stores/inboxStore";

const GLYPHS: Readonly<Record<string, string>> = {
  system: "◐",
  parchment: "❦",
  porcelainAir: "○",
  clayPaper: "◒",
  midnight: "☾",
  letterpress: "✷",
};

/** Steps through the theme choices; shows and names the current one. */
export function ThemeToggle() {
  const theme = useTheme();
  const variant = useInboxStore((state) => state.themeVariant);
  const mode = useInboxStore((state) => state.themeMode);
  const current = pickThemeChoice(variant, mode);
  const label = THEME_CHOICES.find((choice) => choice.id === current)?.label ?? "Match system";
  const advance = () => {
    applyThemeChoiceToStore(nextThemeChoice(current).id);
  };
  return (
    <button
      type="button"
      aria-label={`Theme: ${label}`}
      title={`Theme: ${label}`}
      onClick={advance}
      style={{
        width: 32,
        height: 32,
        borderRadius: theme.radius.md,
        border: `1px solid ${theme.colors.borderSoft}`,
        background: theme.colors.panel,
        color: theme.colors.text2,
        fontSize: theme.typography.sizes.listTitle,
        cursor: "pointer",
      }}
    >
      <span aria-hidden="true">{GLYPHS[current]}</span>
    </button>
  );
}
