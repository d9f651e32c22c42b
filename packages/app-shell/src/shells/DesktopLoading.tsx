import { useTheme } from "@corvanta/ui/theme";

import { Spinner } from "../components/FormControls";

/** Start-up is still running and no account of the last session is in the store. */
export function DesktopLoading() {
  const theme = useTheme();
  return (
    <div
      role="status"
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
        background: theme.colors.bg,
      }}
    >
      <Spinner color={theme.colors.accent} size={24} />
      <span style={{ marginTop: theme.spacing[12], color: theme.colors.text3, fontSize: 13 }}>Loading…</span>
    </div>
  );
}
