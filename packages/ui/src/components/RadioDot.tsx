import { useTheme } from "../theme/ThemeProvider";

export interface RadioDotProps {
  selected: boolean;
  size?: number;
}

/** The round mark of a choice row; the row itself carries the radio role and name. */
export function RadioDot({ selected, size = 16 }: RadioDotProps) {
  const theme = useTheme();
  return (
    <span
      aria-hidden
      style={{
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        boxSizing: "border-box",
        width: size,
        height: size,
        borderRadius: theme.radius.full,
        border: `1.5px solid ${selected ? theme.colors.accent : theme.colors.border}`,
      }}
    >
      {selected ? (
        <span
          style={{
            width: size / 2,
            height: size / 2,
            borderRadius: theme.radius.full,
            background: theme.colors.accent,
          }}
        />
      ) : null}
    </span>
  );
}
