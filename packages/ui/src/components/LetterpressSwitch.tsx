import { useTheme } from "../theme/ThemeProvider";

export interface LetterpressSwitchProps {
  value: boolean;
  onValueChange: (value: boolean) => void;
  disabled?: boolean;
  "aria-label": string;
}

const TRACK = { width: 52, height: 32 };
const KNOB = 24;
const TRAVEL = 20;

/** A 52 × 32 switch whose knob slides 20 px. */
export function LetterpressSwitch({
  value,
  onValueChange,
  disabled,
  "aria-label": label,
}: LetterpressSwitchProps) {
  const theme = useTheme();
  return (
    <button
      type="button"
      role="switch"
      aria-checked={value}
      aria-label={label}
      disabled={disabled}
      onClick={() => onValueChange(!value)}
      style={{
        ...TRACK,
        position: "relative",
        padding: 0,
        borderRadius: TRACK.height / 2,
        border: `1px solid ${value ? theme.colors.accent : theme.colors.border}`,
        background: value ? theme.colors.accent : theme.colors.panel,
        opacity: disabled ? 0.4 : 1,
        cursor: disabled ? "default" : "pointer",
        transition: `background ${theme.motion.durations.fast}ms`,
      }}
    >
      <span
        aria-hidden
        style={{
          position: "absolute",
          top: (TRACK.height - 2 - KNOB) / 2,
          left: 3,
          width: KNOB,
          height: KNOB,
          borderRadius: KNOB / 2,
          background: theme.colors.onAccent,
          transform: `translateX(${value ? TRAVEL : 0}px)`,
          transition: `transform ${theme.motion.durations.fast}ms ${theme.motion.easings.standard}`,
        }}
      />
    </button>
  );
}
