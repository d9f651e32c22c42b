import { useTheme } from "@corvanta/ui/theme";

export interface FormButtonProps {
  label: string;
  onPress?: () => void;
  primary?: boolean;
  /** Submits the enclosing form instead of calling `onPress`. */
  submit?: boolean;
  disabled?: boolean;
  busy?: boolean;
}

/** A form's action button; a busy one shows a spinner beside its label. */
export function FormButton({ label, onPress, primary, submit, disabled, busy }: FormButtonProps) {
  const theme = useTheme();
  return (
    <button
      type={submit ? "submit" : "button"}
      onClick={submit ? undefined : onPress}
      disabled={disabled}
      aria-busy={busy || undefined}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: theme.spacing[8],
        borderRadius: theme.radius.md,
        padding: `${theme.spacing[8]}px ${theme.spacing[16]}px`,
        fontSize: theme.typography.sizes.body,
        fontWeight: theme.typography.weights.semibold,
        cursor: disabled ? "default" : "pointer",
        opacity: disabled && !busy ? 0.5 : 1,
        background: primary ? theme.colors.accent : "transparent",
        color: primary ? theme.colors.onAccent : theme.colors.text,
        border: `1px solid ${primary ? theme.colors.accent : theme.colors.border}`,
      }}
    >
      {busy ? <Spinner color={primary ? theme.colors.onAccent : theme.colors.accent} /> : null}
      {label}
    </button>
  );
}

/** A small spinning ring in the given colour. */
export function Spinner({ color, size = 14 }: { color: string; size?: number }) {
  return (
    <span
      aria-hidden="true"
      className="corvanta-spinner"
      style={{
        width: size,
        height: size,
        borderRadius: "50%",
        border: `2px solid ${color}`,
        borderRightColor: "transparent",
        display: "inline-block",
      }}
    />
  );
}

/** The "← Back" / "← Cancel" link at the top of a full-window screen. */
export function ScreenBackLink({
  label,
  accessibleName,
  onPress,
}: {
  label: string;
  accessibleName: string;
  onPress: () => void;
}) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={accessibleName}
      onClick={onPress}
      style={{
        alignSelf: "flex-start",
        border: "none",
        background: "transparent",
        padding: 0,
        cursor: "pointer",
        color: theme.colors.accent,
        fontSize: theme.typography.sizes.body,
        fontWeight: theme.typography.weights.semibold,
      }}
    >
      {label}
    </button>
  );
}
