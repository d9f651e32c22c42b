import type { ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { DialogCard, DialogHost } from "./DialogHost";
import { scrimBlack } from "./surfaces";

export interface ReportProblemOverlayProps {
  visible: boolean;
  onClose: () => void;
  /** The problem report form. */
  children?: ReactNode;
}

/** The problem report form over the window, closed by "✕", the scrim or Escape. */
export function ReportProblemOverlay({ visible, onClose, children }: ReportProblemOverlayProps) {
  const theme = useTheme();
  return (
    <DialogHost
      visible={visible}
      onDismiss={onClose}
      scrimColor={scrimBlack(0.5)}
      aria-label="Report a problem"
    >
      <DialogCard maxWidth={460} maxHeight="88vh">
        <div style={{ display: "flex", justifyContent: "flex-end" }}>
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            style={{
              border: "none",
              background: "transparent",
              color: theme.colors.text3,
              fontSize: theme.typography.sizes.listTitle,
              cursor: "pointer",
            }}
          >
            ✕
          </button>
        </div>
        {children}
      </DialogCard>
    </DialogHost>
  );
}

export interface ReportProblemLinkProps {
  onPress: () => void;
  label?: string;
}

/** The quiet "Trouble connecting? Report a problem" line of the sign-in forms. */
export function ReportProblemLink({ onPress, label = "Report a problem" }: ReportProblemLinkProps) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={`Trouble connecting? ${label}`}
      onClick={onPress}
      style={{
        border: "none",
        background: "transparent",
        padding: 0,
        cursor: "pointer",
        color: theme.colors.text3,
        fontSize: theme.typography.sizes.msgMeta,
      }}
    >
      Trouble connecting?{" "}
      <span style={{ color: theme.colors.accent, fontWeight: theme.typography.weights.semibold }}>
        {label}
      </span>
    </button>
  );
}
