import { useTheme } from "@corvanta/ui/theme";

const HINTS = ["Search locally", "Reply from the right account", "Triage without switching apps"];

/** What the pane shows with nothing selected. */
export function ReadingPaneEmpty() {
  const theme = useTheme();
  const { colors, typography } = theme;
  return (
    <div
      role="region"
      aria-label="Reading pane"
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        justifyContent: "center",
        alignItems: "center",
        gap: 10,
        padding: 24,
        textAlign: "center",
      }}
    >
      <span
        style={{
          fontSize: typography.sizes.label,
          letterSpacing: 1.2,
          textTransform: "uppercase",
          color: colors.text3,
        }}
      >
        One inbox
      </span>
      <h2
        style={{
          margin: 0,
          fontSize: typography.sizes.hero,
          fontFamily: typography.families.serif,
          color: colors.text,
        }}
      >
        Choose a conversation
      </h2>
      <p style={{ margin: 0, maxWidth: 340, fontSize: typography.sizes.body, color: colors.text2 }}>
        The account, provider rules, and reply identity stay with the thread.
      </p>
      <ul
        style={{
          listStyle: "none",
          padding: 0,
          margin: "8px 0 0",
          display: "flex",
          gap: 8,
          flexWrap: "wrap",
          justifyContent: "center",
        }}
      >
        {HINTS.map((hint) => (
          <li
            key={hint}
            style={{
              fontSize: typography.sizes.caption,
              color: colors.text3,
              border: `1px solid ${colors.borderSoft}`,
              borderRadius: theme.radius.pill,
              padding: "4px 10px",
            }}
          >
            {hint}
          </li>
        ))}
      </ul>
    </div>
  );
}
