import { useTheme } from "@corvanta/ui/theme";

export interface RecommendedBlockProps {
  onSignUp: () => void;
  onSignIn: () => void;
}

/** The invitation to a Corvanta account, shown to a signed-out first run. */
export function RecommendedBlock({ onSignUp, onSignIn }: RecommendedBlockProps) {
  const theme = useTheme();
  const link = {
    border: "none",
    background: "transparent",
    padding: 0,
    cursor: "pointer",
    color: theme.colors.accent,
    fontSize: theme.typography.sizes.body,
    fontWeight: theme.typography.weights.semibold,
  } as const;
  return (
    <div
      style={{
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        gap: theme.spacing[12],
        width: "100%",
      }}
    >
      <button
        type="button"
        aria-label="Use Corvanta everywhere"
        onClick={onSignUp}
        style={{
          display: "flex",
          alignItems: "center",
          gap: theme.spacing[12],
          width: "100%",
          textAlign: "left",
          padding: theme.spacing[16],
          borderRadius: theme.radius.lg,
          border: `1px solid ${theme.colors.accent}`,
          background: theme.colors.accentSoft,
          color: theme.colors.text,
          cursor: "pointer",
        }}
      >
        <span style={{ flex: 1, display: "flex", flexDirection: "column", gap: theme.spacing[4] }}>
          <span
            style={{
              color: theme.colors.accent,
              fontSize: theme.typography.sizes.label,
              fontWeight: theme.typography.weights.bold,
              letterSpacing: 1.2,
            }}
          >
            RECOMMENDED
          </span>
          <span
            style={{
              fontSize: theme.typography.sizes.listTitle,
              fontWeight: theme.typography.weights.semibold,
            }}
          >
            Use Corvanta everywhere
          </span>
          <span style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
            Sync your inboxes and settings across phone, desktop and web.
          </span>
        </span>
        <span
          aria-hidden="true"
          style={{ color: theme.colors.accent, fontSize: theme.typography.sizes.title }}
        >
          →
        </span>
      </button>
      <span style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
        Already have an account?{" "}
        <button type="button" onClick={onSignIn} style={link}>
          Sign in
        </button>
      </span>
      <div
        aria-hidden="true"
        style={{
          display: "flex",
          alignItems: "center",
          gap: theme.spacing[8],
          width: "100%",
          color: theme.colors.text3,
          fontSize: theme.typography.sizes.msgMeta,
        }}
      >
        <span style={{ flex: 1, borderTop: `1px solid ${theme.colors.borderSoft}` }} />
        or connect directly
        <span style={{ flex: 1, borderTop: `1px solid ${theme.colors.borderSoft}` }} />
      </div>
    </div>
  );
}
