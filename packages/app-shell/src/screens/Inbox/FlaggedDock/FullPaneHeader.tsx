import { useTheme } from "@corvanta/ui/theme";

/** The title, its line and the "×" of a full-pane flagged-thread screen. */
export function FullPaneHeader({
  title,
  line,
  closeLabel,
  onClose,
}: {
  title: string;
  line: string;
  closeLabel: string;
  onClose(): void;
}) {
  const theme = useTheme();
  return (
    <header
      style={{
        display: "flex",
        alignItems: "flex-start",
        gap: theme.spacing[12],
        padding: `${theme.spacing[24]}px 0 ${theme.spacing[16]}px`,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <h1
          style={{
            margin: 0,
            fontSize: theme.typography.sizes.hero,
            fontWeight: theme.typography.weights.bold,
            color: theme.colors.text,
          }}
        >
          {title}
        </h1>
        <p
          style={{
            margin: `${theme.spacing[4]}px 0 0`,
            fontSize: theme.typography.sizes.body,
            color: theme.colors.text3,
          }}
        >
          {line}
        </p>
      </div>
      <button
        type="button"
        aria-label={closeLabel}
        onClick={onClose}
        style={{
          width: 32,
          height: 32,
          borderRadius: theme.radius.full,
          border: "none",
          background: theme.colors.hover,
          color: theme.colors.text2,
          fontSize: theme.typography.sizes.title,
          lineHeight: 1,
          cursor: "pointer",
        }}
      >
        ×
      </button>
    </header>
  );
}
