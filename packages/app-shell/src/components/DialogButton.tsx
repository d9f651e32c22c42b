import { useTheme } from "@corvanta/ui/theme";

export type DialogButtonVariant = "default" | "primary" | "destructive";

export interface DialogButtonProps {
  label: string;
  variant?: DialogButtonVariant;
  onPress: () => void;
  disabled?: boolean;
  /** The accessible name when it differs from the label. */
  accessibilityLabel?: string;
}

/** A button of a dialog's button row: outlined, or filled with the accent or danger colour. */
export function DialogButton({
  label,
  variant = "default",
  onPress,
  disabled,
  accessibilityLabel,
}: DialogButtonProps) {
  const theme = useTheme();
  const fill =
    variant === "destructive" ? theme.colors.danger : variant === "primary" ? theme.colors.accent : null;
  return (
    <button
      type="button"
      onClick={onPress}
      disabled={disabled}
      aria-label={accessibilityLabel}
      style={{
        borderRadius: theme.radius.md,
        padding: `${theme.spacing[8]}px ${theme.spacing[16]}px`,
        fontSize: theme.typography.sizes.body,
        fontWeight: theme.typography.weights.semibold,
        cursor: disabled ? "default" : "pointer",
        opacity: disabled ? 0.5 : 1,
        background: fill ?? "transparent",
        color: fill ? theme.colors.onAccent : theme.colors.text,
        border: `1px solid ${fill ?? theme.colors.border}`,
      }}
    >
      {label}
    </button>
  );
}
