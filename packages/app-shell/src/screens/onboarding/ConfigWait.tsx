import { hexAlpha, useTheme } from "@corvanta/ui/theme";

import { Spinner } from "../../components/FormControls";

/** Over the whole screen while sign-up waits for the backend's public configuration. */
export function ConfigWait() {
  const theme = useTheme();
  return (
    <div
      role="status"
      aria-label="Loading"
      style={{
        position: "fixed",
        inset: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        background: hexAlpha(theme.colors.text, 0.35),
      }}
    >
      <Spinner color={theme.colors.accent} size={24} />
    </div>
  );
}
