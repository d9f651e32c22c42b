import { useTheme } from "@corvanta/ui/theme";

import { ReportProblemLink } from "../../components";
import { mailProviderLabel, type PickerProviderId } from "./providers";

const GLYPHS: Readonly<Record<PickerProviderId, string>> = {
  gmail: "G",
  microsoft: "⊞",
  icloud: "☁",
  proton: "◈",
  fastmail: "✦",
  tuta: "◆",
  imap: "✉",
  jmap: "⇄",
};

export interface ProviderPickerProps {
  rows: readonly PickerProviderId[];
  busy: boolean;
  hostError: string | null;
  onPick: (id: PickerProviderId) => void;
  onReportProblem: () => void;
}

/** The provider rows, the busy and error lines under them, and the problem-report link. */
export function ProviderPicker({ rows, busy, hostError, onPick, onReportProblem }: ProviderPickerProps) {
  const theme = useTheme();
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[8], width: "100%" }}>
      {rows.map((id) => {
        const label = mailProviderLabel(id);
        return (
          <button
            key={id}
            type="button"
            aria-label={`Sign in with ${label}`}
            disabled={busy}
            onClick={() => onPick(id)}
            style={{
              display: "flex",
              alignItems: "center",
              gap: theme.spacing[12],
              padding: `${theme.spacing[12]}px ${theme.spacing[16]}px`,
              borderRadius: theme.radius.md,
              border: `1px solid ${theme.colors.borderSoft}`,
              background: theme.colors.panel,
              color: theme.colors.text,
              fontSize: theme.typography.sizes.msgSender,
              fontWeight: theme.typography.weights.medium,
              cursor: busy ? "default" : "pointer",
              opacity: busy ? 0.5 : 1,
              textAlign: "left",
            }}
          >
            <span aria-hidden="true" style={{ width: 20, textAlign: "center", color: theme.colors.accent }}>
              {GLYPHS[id]}
            </span>
            <span style={{ flex: 1 }}>{label}</span>
            <span aria-hidden="true" style={{ color: theme.colors.text3 }}>
              ›
            </span>
          </button>
        );
      })}
      {busy ? (
        <p style={{ margin: 0, color: theme.colors.text3, fontSize: theme.typography.sizes.msgMeta }}>
          Completing sign-in…
        </p>
      ) : null}
      {hostError ? (
        <p
          role="alert"
          style={{ margin: 0, color: theme.colors.danger, fontSize: theme.typography.sizes.msgMeta }}
        >
          {hostError}
        </p>
      ) : null}
      <div style={{ alignSelf: "center", marginTop: theme.spacing[8] }}>
        <ReportProblemLink onPress={onReportProblem} />
      </div>
    </div>
  );
}
