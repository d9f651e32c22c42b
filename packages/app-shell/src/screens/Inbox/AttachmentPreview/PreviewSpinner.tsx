import { useTheme } from "@corvanta/ui/theme";

export function PreviewSpinner() {
  const theme = useTheme();
  return (
    <div
      role="progressbar"
      aria-label="Loading"
      style={{
        padding: 24,
        textAlign: "center",
        color: theme.colors.text3,
        fontSize: theme.typography.sizes.body,
      }}
    >
      Loading…
    </div>
  );
}
